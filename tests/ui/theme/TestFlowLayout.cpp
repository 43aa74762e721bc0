// The flow layout's rows: where items go, how tall the rows are, and what size it reports.

#include "ui/theme/FlowLayout.h"

#include <QTest>
#include <QWidget>

using namespace corvane;

Q_DECLARE_METATYPE(QList<QSize>)
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {
// A widget with an ideal size that may shrink across to `minimumWidth`.
class Hinted : public QWidget {
public:
    Hinted(QSize hint, int minimumWidth) : m_hint(hint)
    {
        setMinimumWidth(minimumWidth);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};
} // namespace

class TestFlowLayout : public QObject {
    Q_OBJECT
private slots:
    void placesItemsInRows_data()
    {
        QTest::addColumn<QList<QSize>>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<QSize>("size");
        const QSize chip(100, 30);
        QTest::newRow("two fit, the third wraps") << QList<QSize>{chip, chip, chip} << 250
                                                  << QList<QPoint>{{0, 0}, {108, 0}, {0, 38}} << QSize(250, 68);
        QTest::newRow("ending exactly on the edge stays")
            << QList<QSize>{chip, chip, chip} << 316 << QList<QPoint>{{0, 0}, {108, 0}, {216, 0}} << QSize(316, 30);
        QTest::newRow("too wide keeps a row of its own") << QList<QSize>{{500, 30}, {50, 30}} << 300
                                                         << QList<QPoint>{{0, 0}, {0, 38}} << QSize(300, 68);
        QTest::newRow("rows as tall as the tallest") << QList<QSize>{{40, 20}, {40, 40}, {40, 10}} << 100
                                                     << QList<QPoint>{{0, 0}, {48, 0}, {0, 48}} << QSize(100, 58);
        QTest::newRow("nothing") << QList<QSize>{} << 120 << QList<QPoint>{} << QSize(120, 0);
    }
    void placesItemsInRows()
    {
        QFETCH(QList<QSize>, items);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, positions);
        QFETCH(QSize, size);
        const FlowLayout::Placement placement = FlowLayout::place(items, width, 8);
        QCOMPARE(placement.positions, positions);
        QCOMPARE(placement.size, size);
    }

    // Widgets get their ideal size at the measured places, tops aligned; hidden ones take no room.
    void layoutPlacesWidgetsAsMeasured()
    {
        QWidget host;
        auto *flow = new FlowLayout(8, &host);
        QList<QWidget *> children;
        for (const QSize size : {QSize(100, 20), QSize(100, 40), QSize(60, 10), QSize(100, 30)}) {
            auto *child = new QWidget;
            child->setFixedSize(size);
            flow->addWidget(child);
            children.append(child);
        }
        children[2]->hide();
        QCOMPARE(flow->heightForWidth(250), 40 + 8 + 30);
        QCOMPARE(flow->sizeHint(), QSize(FlowLayout::defaultWidth, 40));
        host.resize(250, flow->heightForWidth(250));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(children[0]->geometry(), QRect(0, 0, 100, 20));
        QCOMPARE(children[1]->geometry(), QRect(108, 0, 100, 40));
        QCOMPARE(children[3]->geometry(), QRect(0, 48, 100, 30));
        QCOMPARE(flow->minimumSize().width(), 100);
    }

    // An item wider than the row is narrowed to it when its minimum size lets it, to its minimum
    // otherwise; a fixed one keeps its width and sticks out. Each still gets a row of its own and
    // the rows measured hold every item.
    void aWiderItemNarrowsToTheRowAsFarAsItMay()
    {
        // A window is never narrower than its layout's minimum; a widget inside one may be.
        QWidget window;
        window.resize(600, 200);
        auto *host = new QWidget(&window);
        auto *flow = new FlowLayout(8, host);
        auto *shrinking = new Hinted(QSize(400, 20), 40);
        auto *halfway = new Hinted(QSize(400, 20), 300);
        auto *fixed = new QWidget;
        fixed->setFixedSize(500, 20);
        auto *small = new QWidget;
        small->setFixedSize(50, 20);
        for (QWidget *child : {static_cast<QWidget *>(shrinking), static_cast<QWidget *>(halfway), fixed, small})
            flow->addWidget(child);
        QCOMPARE(flow->minimumSize().width(), 500);
        QCOMPARE(flow->heightForWidth(250), 4 * 20 + 3 * 8);
        host->resize(250, flow->heightForWidth(250));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(shrinking->geometry(), QRect(0, 0, 250, 20));
        QCOMPARE(halfway->geometry(), QRect(0, 28, 300, 20));
        QCOMPARE(fixed->geometry(), QRect(0, 56, 500, 20));
        QCOMPARE(small->geometry(), QRect(0, 84, 50, 20));
    }
};

QTEST_MAIN(TestFlowLayout)
#include "TestFlowLayout.moc"
