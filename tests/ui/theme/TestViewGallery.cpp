// Renders every shared view in light and dark to PNG files a person can look through, and checks
// that a change of appearance repaints each of them with the other values.

#include "common/Renders.h"
#include "ui/theme/Bar.h"
#include "ui/theme/BulletGraph.h"
#include "ui/theme/Card.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/DotStrip.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/MarkdownView.h"
#include "ui/theme/ReadingRow.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/Sparkline.h"
#include "ui/theme/SplitBar.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

namespace {

const QString sampleAnswer = QStringLiteral(
    "## The best project trackers for small teams\n"
    "For a team of five, **Acme Boards** and *Tasklane* come up most often ([review](https://example.com/r)).\n"
    "| Tool | Free plan | Best for |\n"
    "|---|:---:|---|\n"
    "| **Acme Boards** | Yes ([acme](https://acme.example)) | Kanban and sprints |\n"
    "| Tasklane | No | Client work with `time tracking` |\n"
    "- **Acme Boards**: quick to set up\n"
    "    - works offline\n"
    "1. Start with the free plan.\n"
    "10) Invite the team.\n"
    "```bash\n"
    "acme init --team \"small\" | tee setup.log   # a long line that has to wrap inside the block rather than scroll sideways\n"
    "```\n"
    "---\n"
    "Either will do.");

// Where a view stands decides what lies under it in its own image.
enum class Surface { background, card, night };

struct Entry {
    QString name;
    QWidget *view;
    Surface surface;
    bool followsAppearance; // false where only fixed colours are drawn
    bool focused = false;   // drawn with keyboard focus
};

// A dark panel in the night colour, as the forecast hero and the widget have.
class NightPanel : public QWidget {
public:
    explicit NightPanel(QWidget *child)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(shape, Theme::night.color());
    }
};

QColor surfaceColour(Surface surface)
{
    switch (surface) {
    case Surface::card: return Theme::card.color();
    case Surface::night: return Theme::night.color();
    case Surface::background: break;
    }
    return Theme::background.color();
}

// At device pixel ratio 2, as a high-density screen shows it.
QImage renderView(QWidget *view, const QColor &under)
{
    QImage image(view->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(under);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class PaintCounter : public QObject {
public:
    QHash<QObject *, int> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

} // namespace

class TestViewGallery : public QObject {
    Q_OBJECT
private:
    QWidget m_host;
    QList<Entry> m_entries;
    QDir m_out;

    static QLabel *caption(const QString &name)
    {
        auto *label = new QLabel(name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::customFont(QStringLiteral("DMMono-Regular"), 10));
        return label;
    }

    void add(QGridLayout *grid, const QString &name, QWidget *view, Surface surface = Surface::background,
             bool followsAppearance = true, QWidget *shown = nullptr)
    {
        // Three columns of caption and view.
        const qsizetype index = m_entries.size();
        const int row = int(index / 3);
        const int column = int(index % 3) * 2;
        grid->addWidget(caption(name), row, column, Qt::AlignTop);
        grid->addWidget(shown ? shown : view, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        m_entries.append({name, view, surface, followsAppearance});
    }

    void addOnCard(QGridLayout *grid, const QString &name, QWidget *view, bool followsAppearance = true)
    {
        auto *card = new Card;
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        card->addWidget(view);
        add(grid, name, view, Surface::card, followsAppearance, card);
    }

    void build()
    {
        auto *page = new QVBoxLayout(&m_host);
        page->setContentsMargins(24, 24, 24, 24);
        page->setSpacing(24);
        auto *grid = new QGridLayout;
        page->addLayout(grid);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(12);

        add(grid, QStringLiteral("mark-64"), new CorvaneMark(64, Theme::ink));
        add(grid, QStringLiteral("mark-34"), new CorvaneMark(34, Theme::ink));
        auto *nightMark = new CorvaneMark(34, Theme::fixedInk);
        add(grid, QStringLiteral("mark-34-fixed-ink-on-night"), nightMark, Surface::night, false, new NightPanel(nightMark));

        for (int visibility : {85, 60, 40, 20, 5}) {
            const Condition condition(visibility);
            const QString slug = condition.label.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            // The plain sun is drawn in the fixed sun colour alone.
            const bool follows = condition.symbol != QLatin1String("sun.max.fill");
            add(grid, QStringLiteral("condition-%1-18").arg(slug), new ConditionIcon(condition, 18, Theme::fog), Surface::background, follows);
            add(grid, QStringLiteral("condition-%1-40").arg(slug), new ConditionIcon(condition, 40, Theme::fog), Surface::background, follows);
            auto *onNight = new ConditionIcon(condition, 22, Theme::cloud);
            add(grid, QStringLiteral("condition-%1-on-night").arg(slug), onNight, Surface::night, false, new NightPanel(onNight));
        }

        for (bool enabled : {true, false}) {
            const QString state = enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
            auto *sun = new QPushButton(QStringLiteral("Run first check"));
            SunButtonStyle::apply(sun);
            sun->setEnabled(enabled);
            add(grid, QStringLiteral("sun-button-") + state, sun, Surface::background, false);
            auto *link = new QPushButton(QStringLiteral("Manage usage"));
            TextLinkStyle::apply(link);
            link->setEnabled(enabled);
            add(grid, QStringLiteral("text-link-") + state, link);
        }
        auto *focusedSun = new QPushButton(QStringLiteral("Run first check"));
        SunButtonStyle::apply(focusedSun);
        add(grid, QStringLiteral("sun-button-focused"), focusedSun, Surface::background, false);
        m_entries.last().focused = true;
        auto *focusedLink = new QPushButton(QStringLiteral("Manage usage"));
        TextLinkStyle::apply(focusedLink);
        add(grid, QStringLiteral("text-link-focused"), focusedLink);
        m_entries.last().focused = true;

        addOnCard(grid, QStringLiteral("section-title"),
                  new SectionTitle(QStringLiteral("Readings"), QStringLiteral("Bars show this period · tick marks the previous check")));
        const auto sparkline = [](QList<int> values, QSize size) {
            auto *s = new Sparkline(std::move(values), Theme::ink, Theme::sun);
            s->setFixedSize(size);
            return s;
        };
        addOnCard(grid, QStringLiteral("sparkline-flat"), sparkline({40, 40, 40}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-low-to-high"), sparkline({10, 90}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-trend"), sparkline({32, 41, 38, 55, 61, 58, 70}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-small"), sparkline({50, 45, 62, 58}, QSize(64, 22)));
        addOnCard(grid, QStringLiteral("sparkline-one-value"), sparkline({40}, QSize(64, 22)), false);
        auto *heroLine = new Sparkline({22, 30, 28, 46, 52}, QColor(Qt::white), Theme::sun);
        heroLine->setFixedSize(260, 84);
        add(grid, QStringLiteral("sparkline-white-on-night"), heroLine, Surface::night, false, new NightPanel(heroLine));

        addOnCard(grid, QStringLiteral("dots-mixed"), new DotStrip({true, false, true, true, false}, QStringLiteral("checks")));
        addOnCard(grid, QStringLiteral("dots-empty"), new DotStrip({}, QStringLiteral("checks")), false);

        const auto bar = [](double value, double upper, std::optional<double> comparative, DynamicColor fill) {
            auto *b = new Bar(value, upper, comparative, fill);
            b->setFixedSize(200, 14 + 2 * Bar::overhang);
            return b;
        };
        addOnCard(grid, QStringLiteral("bar-zero-stub"), bar(0, 100, std::nullopt, Theme::sun));
        addOnCard(grid, QStringLiteral("bar-half-with-tick"), bar(48, 100, 40.0, Theme::sun));
        addOnCard(grid, QStringLiteral("bar-full-tick-past-end"), bar(150, 100, 200.0, Theme::fog));
        addOnCard(grid, QStringLiteral("bar-zero-upper"), bar(0, 0, std::nullopt, Theme::fog));

        const auto split = [](int left, int right, bool warn) {
            auto *s = new SplitBar(left, right, warn);
            s->setFixedSize(140, 8);
            return s;
        };
        addOnCard(grid, QStringLiteral("split-empty"), split(0, 0, false), false);
        addOnCard(grid, QStringLiteral("split-left-only"), split(3, 0, false), false);
        addOnCard(grid, QStringLiteral("split-right-only"), split(0, 3, false));
        addOnCard(grid, QStringLiteral("split-warn"), split(1, 3, true));
        addOnCard(grid, QStringLiteral("split-both"), split(5, 2, false));

        const auto bullet = [](Bullet b) {
            auto *g = new BulletGraph(std::move(b));
            g->setFixedSize(220, 14);
            return g;
        };
        addOnCard(grid, QStringLiteral("bullet-typical"), bullet({46, 100, {30, 50, 70}, 38.0}));
        addOnCard(grid, QStringLiteral("bullet-above-max"), bullet({150, 100, {30, 70}, std::nullopt}));
        addOnCard(grid, QStringLiteral("bullet-negative"), bullet({-5, 100, {30, 70}, 20.0}));
        addOnCard(grid, QStringLiteral("bullet-no-bands"), bullet({2.1, 4.5, {}, 2.6}));

        const auto reading = [](ReadingRow *row) {
            row->setFixedWidth(460);
            return row;
        };
        addOnCard(grid, QStringLiteral("reading-with-bullet"),
                  reading(new ReadingRow(QStringLiteral("Visibility"), QStringLiteral("46%"),
                                         QStringLiteral("Up 8 points since the previous check"), Bullet{46, 100, {30, 50, 70}, 38.0})));
        addOnCard(grid, QStringLiteral("reading-without-bullet"),
                  reading(new ReadingRow(QStringLiteral("Sentiment"), QStringLiteral("—"),
                                         QStringLiteral("Not read yet on this computer"), std::nullopt)));

        add(grid, QStringLiteral("filter-plain"), new FilterMenu(QStringLiteral("All assistants"), false, {}));
        add(grid, QStringLiteral("filter-active"), new FilterMenu(QStringLiteral("ChatGPT"), true, {}));
        add(grid, QStringLiteral("filter-long-title"),
            new FilterMenu(QStringLiteral("Prompts tagged #enterprise-security-and-compliance"), false, {}));
        add(grid, QStringLiteral("filter-focused"), new FilterMenu(QStringLiteral("All assistants"), false, {}));
        m_entries.last().focused = true;

        auto *markdown = new MarkdownView(sampleAnswer);
        markdown->setFont(Theme::textFont(TextStyle::body));
        markdown->setFixedWidth(640);
        // The answer is wide and grows with its width, so it has a row of its own.
        auto *answerRow = new QHBoxLayout;
        answerRow->setSpacing(24);
        answerRow->addWidget(caption(QStringLiteral("markdown-answer")), 0, Qt::AlignTop);
        answerRow->addWidget(markdown, 0, Qt::AlignTop);
        answerRow->addStretch();
        page->addLayout(answerRow);
        m_entries.append({QStringLiteral("markdown-answer"), markdown, Surface::background, true});
    }

    // Gives `view` focus as a Tab press would, so it draws its focus mark.
    void focusFromKeyboard(QWidget *view)
    {
        m_host.setAttribute(Qt::WA_KeyboardFocusChange);
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
    }

    // Writes each view and the whole sheet for the appearance now drawn.
    void writeImages(const QString &suffix)
    {
        for (const Entry &e : std::as_const(m_entries)) {
            if (e.focused)
                focusFromKeyboard(e.view);
            const QString path = m_out.filePath(e.name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
            QVERIFY2(renderView(e.view, surfaceColour(e.surface)).save(path), qPrintable(path));
        }
        QVERIFY(m_host.grab().save(m_out.filePath(QStringLiteral("gallery-") + suffix + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        m_out = testing::renderFolder();
        QVERIFY(m_out.exists());
        build();
        m_host.setAutoFillBackground(true);
        Theme::applyPalette(&m_host);
        m_host.resize(m_host.sizeHint());
        m_host.show();
        m_host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_host));
    }

    void rendersEveryViewInLightAndDark()
    {
        Theme::setAppearanceOverride(Appearance::light);
        writeImages(QStringLiteral("light"));
        Theme::setAppearanceOverride(Appearance::dark);
        writeImages(QStringLiteral("dark"));
        Theme::setAppearanceOverride(Appearance::light);
        qInfo().noquote() << "wrote" << m_entries.size() * 2 + 2 << "images to" << m_out.absolutePath();
    }

    void switchingAppearanceRepaintsEveryViewWithTheOtherValues()
    {
        Theme::setAppearanceOverride(Appearance::light);
        QCoreApplication::processEvents();
        QHash<QWidget *, QImage> light;
        for (const Entry &e : std::as_const(m_entries))
            light.insert(e.view, renderView(e.view, Qt::transparent));

        PaintCounter counter;
        for (const Entry &e : std::as_const(m_entries))
            e.view->installEventFilter(&counter);
        Theme::setAppearanceOverride(Appearance::dark);
        for (const Entry &e : std::as_const(m_entries))
            QTRY_VERIFY2(counter.paints.value(e.view) > 0, qPrintable(e.name + QStringLiteral(" was not repainted")));
        QCOMPARE(m_host.palette().color(QPalette::Window), Theme::background.dark());

        for (const Entry &e : std::as_const(m_entries)) {
            const QImage dark = renderView(e.view, Qt::transparent);
            QVERIFY2((dark != light.value(e.view)) == e.followsAppearance,
                     qPrintable(e.name + (e.followsAppearance ? QStringLiteral(" looks the same in dark")
                                                              : QStringLiteral(" changed with the appearance"))));
        }
        Theme::setAppearanceOverride(Appearance::light);
    }
};

QTEST_MAIN(TestViewGallery)
#include "TestViewGallery.moc"
