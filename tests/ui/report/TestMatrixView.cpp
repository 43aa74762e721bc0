// The matrix screen: its summary, owners, cell shading and borders, legend, the callbacks of its
// prompts and cells, and renders over the sample project.

#include "analysis/Bidi.h"
#include "analysis/Insights.h"
#include "sample/SampleProject.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/report/MatrixView.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::testing;

namespace {

using Row = Insights::Matrix::Row;

Row row(const QString &prompt, QList<int> rates, std::optional<QString> owner)
{
    Row r;
    r.id = QUuid::createUuid();
    r.prompt = prompt;
    r.neverNamed = !rates.isEmpty() && rates.first() == 0;
    r.rates = std::move(rates);
    r.owner = std::move(owner);
    return r;
}

// Acme against Bolt and Crane: Acme owns two of three prompts, Bolt the third.
Insights::Matrix matrix()
{
    Insights::Matrix m;
    m.brands = {QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Crane")};
    m.rows = {row(QStringLiteral("Best boards?"), {80, 60, 0}, QStringLiteral("Acme")),
              row(QStringLiteral("Cheapest boards?"), {40, 59, 20}, QStringLiteral("Bolt")),
              row(QStringLiteral("Boards for schools?"), {100, 10, 0}, QStringLiteral("Acme"))};
    m.totals = {73, 43, 7};
    return m;
}

QStringList texts(const QWidget &view, const QString &name)
{
    QStringList out;
    for (const TextBlock *block : view.findChildren<TextBlock *>(name))
        out << block->text();
    return out;
}

QString shownToolTip(QWidget *widget)
{
    QTextDocument doc;
    doc.setHtml(widget->toolTip());
    return doc.toPlainText();
}

} // namespace

class TestMatrixView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void summaryCountsTheBrandsRows()
    {
        const Insights::Matrix m = matrix();
        QCOMPARE(MatrixView::summary(m), QStringLiteral("\u2068Acme\u2069 owns 2 of 3"));
        MatrixView view(m);
        QCOMPARE(texts(view, QStringLiteral("summaryBrand")).join(QString()) + texts(view, QStringLiteral("summaryCount")).join(QString()),
                 QStringLiteral("\u2068Acme\u2069 owns 2 of 3"));
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("legend")));
    }

    // A brand in a right-to-left script is isolated in the summary, which still reads left to right.
    void rightToLeftBrandKeepsTheSummaryInOrder()
    {
        Insights::Matrix m = matrix();
        m.brands[0] = QStringLiteral("\u05D0\u05D5\u05E8");
        for (Row &r : m.rows) {
            if (r.owner == QStringLiteral("Acme"))
                r.owner = m.brands[0];
        }
        const QString summary = MatrixView::summary(m);
        QCOMPARE(summary, isolated(m.brands[0]) + QStringLiteral(" owns 2 of 3"));
        QVERIFY(!summary.isRightToLeft());
        QVERIFY(!MatrixView::cellToolTip(m.brands[0], 40, QStringLiteral("Best boards?")).isRightToLeft());
    }

    // Without rows there is only the title and the card asking for a check: no summary, no legend.
    void emptyMatrixAsksForACheck()
    {
        Insights::Matrix m;
        m.brands = {QStringLiteral("Acme")};
        MatrixView view(m);
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("summary")));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("legend")));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("grid")));
        QStringList all;
        for (const TextBlock *block : view.findChildren<TextBlock *>())
            all << block->text();
        QCOMPARE(all, (QStringList{QStringLiteral("Who owns which question"), QStringLiteral("Run a check to fill the matrix.")}));
    }

    // The owner in ink when it is the tracked brand; a competitor and "Nobody" in amber.
    void ownersOtherThanTheBrandAreAmber()
    {
        Insights::Matrix m = matrix();
        m.rows.append(row(QStringLiteral("Nobody's?"), {0, 0, 0}, std::nullopt));
        MatrixView view(m);
        const QList<TextBlock *> owners = view.findChildren<TextBlock *>(QStringLiteral("owner"));
        QCOMPARE(owners.size(), 4);
        QCOMPARE(owners[0]->text(), QStringLiteral("Acme"));
        QVERIFY(owners[0]->color() == Theme::ink);
        QCOMPARE(owners[1]->text(), QStringLiteral("Bolt"));
        QVERIFY(owners[1]->color() == Theme::amber);
        QCOMPARE(owners[3]->text(), QStringLiteral("Nobody"));
        QVERIFY(owners[3]->color() == Theme::amber);
    }

    // Shading grows with the rate; a competitor's number turns card-coloured from 60 on, the
    // brand's stays dark on its sun fill.
    void cellShadingAndTextColour_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("brand");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::newRow("brand 0") << 0 << true << Theme::sun.color(0.12) << Theme::fixedInk.color();
        QTest::newRow("brand 100") << 100 << true << Theme::sun.color(1.0) << Theme::fixedInk.color();
        QTest::newRow("rival 0") << 0 << false << Theme::ink.color(0.04) << Theme::ink.color();
        QTest::newRow("rival 59") << 59 << false << Theme::ink.color(0.04 + 0.62 * 0.59) << Theme::ink.color();
        QTest::newRow("rival 60") << 60 << false << Theme::ink.color(0.04 + 0.62 * 0.6) << Theme::card.color();
        QTest::newRow("rival 100") << 100 << false << Theme::ink.color(0.66) << Theme::card.color();
    }
    void cellShadingAndTextColour()
    {
        QFETCH(int, rate);
        QFETCH(bool, brand);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        QCOMPARE(MatrixCell::fill(rate, brand), fill);
        QCOMPARE(MatrixCell::textColor(rate, brand), text);
        // Drawn: the fill shows in the cell, away from its number.
        MatrixCell cell(rate, brand, false);
        const QImage image = renderOn(cell, cell.size(), Qt::white);
        COMPARE_PIXEL(image, 10, cell.height() / 2, over(fill, Qt::white));
    }

    // The brand's number is the fixed dark ink on every fill of its column, in both appearances.
    void brandCellsKeepTheFixedInkInTheDark_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("0") << 0;
        QTest::newRow("49") << 49;
        QTest::newRow("50") << 50;
    }
    void brandCellsKeepTheFixedInkInTheDark()
    {
        QFETCH(int, rate);
        for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
            Theme::setAppearanceOverride(appearance);
            QCOMPARE(MatrixCell::textColor(rate, true), QColor(27, 42, 56));
        }
    }

    // A brand too long for the header elides, with its whole name in its tooltip; the count after
    // it shows whole.
    void aLongBrandLeavesTheCountInTheSummary()
    {
        Insights::Matrix m = matrix();
        m.brands[0] = QString(300, u'W');
        for (Row &r : m.rows) {
            if (r.owner == QStringLiteral("Acme"))
                r.owner = m.brands[0];
        }
        MatrixView view(m);
        view.resize(700, view.heightForWidth(700) > 0 ? view.heightForWidth(700) : 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *count = view.findChild<TextBlock *>(QStringLiteral("summaryCount"));
        QVERIFY(count);
        QVERIFY(count->isVisible());
        QCOMPARE(count->shownLines(), QStringList{QStringLiteral(" owns 2 of 3")});
        QVERIFY(count->mapTo(&view, QPoint(count->width(), 0)).x() <= view.width());
        auto *brand = view.findChild<TextBlock *>(QStringLiteral("summaryBrand"));
        QVERIFY(brand->shownLines().join(QString()).contains(u'\u2026'));
        QCOMPARE(brand->toolTip(), plainToolTip(m.brands[0]));
    }

    // Only the brand's cell of a prompt that never names it has the dashed amber border: broken
    // into dashes along its top edge.
    void dashedBorderOnlyWhereTheBrandIsNeverNamed_data()
    {
        QTest::addColumn<bool>("brand");
        QTest::addColumn<bool>("neverNamed");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("brand never named") << true << true << true;
        QTest::newRow("brand named") << true << false << false;
        QTest::newRow("rival in a never-named row") << false << true << false;
    }
    void dashedBorderOnlyWhereTheBrandIsNeverNamed()
    {
        QFETCH(bool, brand);
        QFETCH(bool, neverNamed);
        QFETCH(bool, dashed);
        MatrixCell cell(0, brand, neverNamed);
        QCOMPARE(cell.hasDashedBorder(), dashed);
        QImage image(cell.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        cell.render(&image);
        const QColor amber = Theme::amber.color();
        int onDash = 0;
        int offDash = 0;
        for (int x = 2 * 12; x < 2 * (MatrixCell::cellWidth - 12); ++x) {
            if (near(image.pixelColor(x, 1), amber, 40))
                ++onDash;
            else
                ++offDash;
        }
        QCOMPARE(onDash > 0, dashed);
        QVERIFY(offDash > 0);
    }

    // A prompt and every cell of its row open that row's prompt; a cell's tooltip names the brand,
    // the rate and the prompt.
    void promptsAndCellsOpenTheirRow()
    {
        const Insights::Matrix m = matrix();
        QList<QUuid> opened;
        MatrixView view(m, [&](const QUuid &id) { opened << id; });
        const QList<TextButton *> prompts = view.findChildren<TextButton *>(QStringLiteral("prompt"));
        QCOMPARE(prompts.size(), 3);
        const QList<MatrixCell *> cells = view.findChildren<MatrixCell *>(QStringLiteral("cell"));
        QCOMPARE(cells.size(), 9);
        QTest::mouseClick(prompts[1], Qt::LeftButton);
        QTest::mouseClick(cells[3], Qt::LeftButton);
        QTest::mouseClick(cells[5], Qt::LeftButton);
        cells[8]->setFocus();
        QTest::keyClick(cells[8], Qt::Key_Space);
        QCOMPARE(opened, (QList<QUuid>{m.rows[1].id, m.rows[1].id, m.rows[1].id, m.rows[2].id}));
        QCOMPARE(shownToolTip(cells[4]), QStringLiteral("\u2068Bolt\u2069 named in 59% of answers to \u201C\u2068Cheapest boards?\u2069\u201D"));
        QCOMPARE(cells[4]->rate(), 59);
    }

    // Totals carry a percent sign and cells do not.
    void totalsCarryAPercentSign()
    {
        MatrixView view(matrix());
        QList<int> cells;
        for (const MatrixCell *cell : view.findChildren<MatrixCell *>())
            cells << cell->rate();
        QCOMPARE(cells.mid(0, 3), (QList<int>{80, 60, 0}));
        QStringList totals;
        QList<int> sizes;
        for (const QWidget *total : view.findChildren<QWidget *>(QStringLiteral("total"))) {
            totals << total->accessibleName();
            sizes << total->font().pixelSize();
        }
        QCOMPARE(totals, (QStringList{QStringLiteral("73%"), QStringLiteral("43%"), QStringLiteral("7%")}));
        QCOMPARE(sizes, (QList<int>{18, 13, 13}));
    }

    // The grid is one Tab stop: the arrow keys, Home and End walk its prompts and cells, a click
    // moves the stop, and Tab leaves the grid. A screen reader hears each cell's prompt, brand and
    // value.
    void gridIsOneTabStopWalkedWithArrows()
    {
        const Insights::Matrix m = matrix();
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *view = new MatrixView(m, [](const QUuid &) {});
        layout->addWidget(view);
        auto *after = new QPushButton(QStringLiteral("After"));
        layout->addWidget(after);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        const QList<TextButton *> prompts = view->findChildren<TextButton *>(QStringLiteral("prompt"));
        const QList<MatrixCell *> cells = view->findChildren<MatrixCell *>(QStringLiteral("cell"));
        QCOMPARE(cells.size(), 9);
        int stops = 0;
        for (QWidget *item : view->findChildren<QAbstractButton *>())
            stops += (item->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        QCOMPARE(stops, 1);

        after->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&page, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), prompts[0]);
        const auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), cells[0]);
        QVERIFY(Focus::shown(cells[0]));
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), cells[4]);
        press(Qt::Key_End);
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), cells[5]);
        press(Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), prompts[1]);
        press(Qt::Key_Left);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), prompts[2]);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), prompts[1]);

        // Tab leaves the grid and Shift+Tab comes back to where the walk stopped.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), prompts[1]);
        QTest::mouseClick(cells[7], Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), cells[7]);
        QVERIFY(cells[7]->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(prompts[1]->focusPolicy() & Qt::TabFocus));

        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(cells[4]);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("\u2068Cheapest boards?\u2069, \u2068Bolt\u2069, 59%"));
    }

    // A matrix whose rows or totals hold fewer figures than it has brands shows what it has.
    void shortRowsShowLess()
    {
        Insights::Matrix m = matrix();
        m.rows[0].rates = {80};
        m.rows[1].rates = {};
        m.totals = {73};
        MatrixView view(m);
        QCOMPARE(view.findChildren<MatrixCell *>().size(), 1 + 0 + 3);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("total")).size(), 1);

        Insights::Matrix nameless;
        nameless.rows = {row(QStringLiteral("Orphan?"), {10, 20}, QStringLiteral("Bolt"))};
        MatrixView orphan(nameless);
        QVERIFY(MatrixView::summary(nameless).isEmpty());
        QVERIFY(orphan.findChildren<MatrixCell *>().isEmpty());
        QCOMPARE(texts(orphan, QStringLiteral("owner")), QStringList{QStringLiteral("Bolt")});
    }

    void rendersTheSampleMatrix()
    {
        render(Insights::matrix(SelfTest::sampleProject(true)), QStringLiteral("matrix-view"));
    }

    // A prompt the brand never gets, long prompt texts and a long competitor name.
    void rendersAFoggyMatrix()
    {
        Insights::Matrix m = matrix();
        m.brands[2] = QStringLiteral("Crane Enterprise Cloud");
        m.rows.append(row(QStringLiteral("Which project tracker do agencies with more than fifty freelancers and several "
                                         "time zones recommend for client work?"),
                          {0, 80, 40}, QStringLiteral("Bolt")));
        m.rows.append(row(QStringLiteral("Boards nobody talks about?"), {0, 0, 0}, std::nullopt));
        render(m, QStringLiteral("matrix-view-foggy"));
    }

    void rendersTheEmptyMatrix()
    {
        Project project = SelfTest::sampleProject(false);
        project.runs.clear();
        render(Insights::matrix(project), QStringLiteral("matrix-view-empty"));
    }

private:
    // Lays the screen out 1000 points wide, checks that no text is cut and Tab reaches the grid,
    // and writes it in light and dark at device pixel ratio 2 to build/ui-renders/<name>[-dark].png.
    void render(const Insights::Matrix &matrix, const QString &name)
    {
        QWidget page;
        auto *view = new MatrixView(matrix, [](const QUuid &) {});
        showOnPage(page, view, 1000, 24);
        verifyNoTextCut(*view);
        // Tab reaches the grid once; the arrows walk the rest of it.
        int stops = 0;
        for (const QAbstractButton *button : view->findChildren<QAbstractButton *>())
            stops += (button->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        QCOMPARE(stops, matrix.rows.isEmpty() ? 0 : 1);
        writeLightAndDark(page, name);
    }
};

QTEST_MAIN(TestMatrixView)
#include "TestMatrixView.moc"
