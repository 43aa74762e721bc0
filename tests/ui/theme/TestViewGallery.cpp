// Renders every shared view in light and dark to PNG files a person can look through, checks that
// each draws something that stands out from what lies under it and draws its texts whole inside
// itself, and that a change of appearance repaints each of them with the other values.

#include "common/Renders.h"
#include "ui/Rendering.h"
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

#include <limits>

using namespace corvane;
using corvane::testing::TextRecorder;

namespace {

// Markdown sample covering a heading, bold and italic, inline links, a table with an alignment
// row, inline code, a nested bullet, ordered items ending in "." and ")", a fenced block with a
// line too long for the view's width, and a rule. Four of its plain texts are later required to be
// drawn whole.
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

// One view under test. `view` is what gets rendered and checked, even when a wrapper sits in the
// grid in its place. The defaults let add() build an entry from its first four fields alone.
struct Entry {
    QString name;
    QWidget *view;
    Surface surface;
    bool followsAppearance; // false where only fixed colours are drawn
    bool focused = false;   // drawn with keyboard focus
    QStringList texts = {}; // texts it draws, each in one piece
    bool empty = false;     // shows no data, so draws nothing at all
};

// A dark panel in the night colour, as the forecast hero and the widget have.
class NightPanel : public QWidget {
public:
    // The layout reparents `child` into this panel and insets it by 12 on every side. An entry on
    // the night surface still renders only the child, onto a plain night fill, so the panel
    // matters only for the whole-sheet image.
    explicit NightPanel(QWidget *child)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(child);
    }

protected:
    // The colour is read from the theme on every paint, so a repaint picks up whatever
    // Theme::night gives at that moment.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(shape, Theme::night.color());
    }
};

// Background falls through to the return after the switch, so every enumerator leads to a return.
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
    // Twice the logical size at ratio 2 keeps the view's own coordinates unchanged. The fill
    // stands in for the surface because only DrawChildren is passed, leaving out
    // DrawWindowBackground, so the widget's own background is not painted. ARGB32 keeps a
    // transparent fill transparent.
    QImage image(view->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(under);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The least difference from the surface, in one colour channel out of 255, that counts as drawn:
// the faintest part the views draw on purpose, a muted track, is well above it.
constexpr int minimumContrast = 32;

// Counts paint events per watched object. operator[] starts an unseen object at 0, and returning
// false lets each event go on to the widget so it still paints.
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

// Builds one host window holding every view, then runs the same entries through the image checks
// in both appearances and through the repaint check.
class TestViewGallery : public QObject {
    Q_OBJECT
private:
    // Owns every view through its layouts for the whole run; it is the window shown, focused and
    // grabbed.
    QWidget m_host;
    // Kept in build order: the grid cell of each entry follows from its position in this list.
    QList<Entry> m_entries;
    QDir m_out;

    // Plain text, so a name is never read as rich text.
    static QLabel *caption(const QString &name)
    {
        auto *label = new QLabel(name);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::customFont(QStringLiteral("DMMono-Regular"), 10));
        return label;
    }

    // Each entry takes two grid columns, caption then view. For example, the eighth entry (index
    // 7) goes in row 2, with its caption in column 2 and its view in column 3. `shown` lets a
    // wrapper take the grid cell while the entry keeps the inner view.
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

    // The card takes the view as its child and stands in the grid. The entry's surface is card, so
    // renderView fills with the card colour under the bare view.
    void addOnCard(QGridLayout *grid, const QString &name, QWidget *view, bool followsAppearance = true)
    {
        auto *card = new Card;
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        card->addWidget(view);
        add(grid, name, view, Surface::card, followsAppearance, card);
    }

    // Applies to the most recently added entry, so it must come straight after that entry's add
    // call.
    void drawsTexts(QStringList texts) { m_entries.last().texts = std::move(texts); }

    // Order matters: grid cells are taken from the entry count, and the markdown entry is appended
    // last, outside the grid.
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

        // Each visibility yields three entries, two sizes on the background and one on night. The
        // slug lowercases the label and turns spaces into hyphens, so a label "A B" gives "a-b".
        for (int visibility : {85, 60, 40, 20, 5}) {
            const Condition condition(visibility);
            const QString slug = condition.label.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            // The plain sun is drawn in the fixed sun colour alone.
            const bool follows = condition.symbol != QLatin1String("sun.max.fill");
            // `follows` is false only for the plain sun symbol, so the repaint check expects that
            // icon's images to stay identical.
            add(grid, QStringLiteral("condition-%1-18").arg(slug), new ConditionIcon(condition, 18, Theme::fog), Surface::background, follows);
            add(grid, QStringLiteral("condition-%1-40").arg(slug), new ConditionIcon(condition, 40, Theme::fog), Surface::background, follows);
            auto *onNight = new ConditionIcon(condition, 22, Theme::cloud);
            // Marked as not following the appearance, so its light and dark images must match
            // exactly.
            add(grid, QStringLiteral("condition-%1-on-night").arg(slug), onNight, Surface::night, false, new NightPanel(onNight));
        }

        // Both button styles are shown enabled and disabled. The sun button is marked fixed, while
        // the text link keeps the default and must change between appearances.
        for (bool enabled : {true, false}) {
            const QString state = enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
            auto *sun = new QPushButton(QStringLiteral("Run first check"));
            SunButtonStyle::apply(sun);
            sun->setEnabled(enabled);
            add(grid, QStringLiteral("sun-button-") + state, sun, Surface::background, false);
            drawsTexts({QStringLiteral("Run first check")});
            auto *link = new QPushButton(QStringLiteral("Manage usage"));
            TextLinkStyle::apply(link);
            link->setEnabled(enabled);
            add(grid, QStringLiteral("text-link-") + state, link);
            drawsTexts({QStringLiteral("Manage usage")});
        }
        // These focused variants get focus only in writeAndCheckImages, which acts on the
        // `focused` flag set here.
        auto *focusedSun = new QPushButton(QStringLiteral("Run first check"));
        SunButtonStyle::apply(focusedSun);
        add(grid, QStringLiteral("sun-button-focused"), focusedSun, Surface::background, false);
        m_entries.last().focused = true;
        drawsTexts({QStringLiteral("Run first check")});
        auto *focusedLink = new QPushButton(QStringLiteral("Manage usage"));
        TextLinkStyle::apply(focusedLink);
        add(grid, QStringLiteral("text-link-focused"), focusedLink);
        m_entries.last().focused = true;
        drawsTexts({QStringLiteral("Manage usage")});

        addOnCard(grid, QStringLiteral("section-title"),
                  new SectionTitle(QStringLiteral("Readings"), QStringLiteral("Bars show this period · tick marks the previous check")));
        drawsTexts({QStringLiteral("Readings"), QStringLiteral("Bars show this period · tick marks the previous check")});
        // Each sparkline takes the ink and sun theme colours and a fixed size, so its line spans a
        // known area.
        const auto sparkline = [](QList<int> values, QSize size) {
            auto *s = new Sparkline(std::move(values), Theme::ink, Theme::sun);
            s->setFixedSize(size);
            return s;
        };
        addOnCard(grid, QStringLiteral("sparkline-flat"), sparkline({40, 40, 40}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-low-to-high"), sparkline({10, 90}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-trend"), sparkline({32, 41, 38, 55, 61, 58, 70}, QSize(260, 84)));
        addOnCard(grid, QStringLiteral("sparkline-small"), sparkline({50, 45, 62, 58}, QSize(64, 22)));
        // A single value draws nothing, and two blank images are always equal, so this entry must
        // be marked as not following the appearance for the repaint check to pass.
        addOnCard(grid, QStringLiteral("sparkline-one-value"), sparkline({40}, QSize(64, 22)), false);
        m_entries.last().empty = true; // one value makes no line
        auto *heroLine = new Sparkline({22, 30, 28, 46, 52}, QColor(Qt::white), Theme::sun);
        heroLine->setFixedSize(260, 84);
        add(grid, QStringLiteral("sparkline-white-on-night"), heroLine, Surface::night, false, new NightPanel(heroLine));

        addOnCard(grid, QStringLiteral("dots-mixed"), new DotStrip({true, false, true, true, false}, QStringLiteral("checks")));
        // No dots and nothing drawn, so it is both empty and fixed for the same reason as the
        // one-value sparkline.
        addOnCard(grid, QStringLiteral("dots-empty"), new DotStrip({}, QStringLiteral("checks")), false);
        m_entries.last().empty = true;

        // The height adds Bar::overhang above and below a 14-point bar, leaving room for whatever
        // reaches past the bar itself.
        const auto bar = [](double value, double upper, std::optional<double> comparative, DynamicColor fill) {
            auto *b = new Bar(value, upper, comparative, fill);
            b->setFixedSize(200, 14 + 2 * Bar::overhang);
            return b;
        };
        // Edge cases: a zero value, a tick inside the range, value and tick both beyond the upper
        // bound, and an upper bound of zero.
        addOnCard(grid, QStringLiteral("bar-zero-stub"), bar(0, 100, std::nullopt, Theme::sun));
        addOnCard(grid, QStringLiteral("bar-half-with-tick"), bar(48, 100, 40.0, Theme::sun));
        addOnCard(grid, QStringLiteral("bar-full-tick-past-end"), bar(150, 100, 200.0, Theme::fog));
        addOnCard(grid, QStringLiteral("bar-zero-upper"), bar(0, 0, std::nullopt, Theme::fog));

        const auto split = [](int left, int right, bool warn) {
            auto *s = new SplitBar(left, right, warn);
            s->setFixedSize(140, 8);
            return s;
        };
        // Zero on both sides draws nothing, so it is empty and fixed.
        addOnCard(grid, QStringLiteral("split-empty"), split(0, 0, false), false);
        m_entries.last().empty = true;
        addOnCard(grid, QStringLiteral("split-left-only"), split(3, 0, false), false);
        addOnCard(grid, QStringLiteral("split-right-only"), split(0, 3, false));
        addOnCard(grid, QStringLiteral("split-warn"), split(1, 3, true));
        addOnCard(grid, QStringLiteral("split-both"), split(5, 2, false));

        // The cases below give a value above its 100 upper bound, one below zero, and one with no
        // bands and a fractional upper bound.
        const auto bullet = [](Bullet b) {
            auto *g = new BulletGraph(std::move(b));
            g->setFixedSize(220, 14);
            return g;
        };
        addOnCard(grid, QStringLiteral("bullet-typical"), bullet({46, 100, {30, 50, 70}, 38.0}));
        addOnCard(grid, QStringLiteral("bullet-above-max"), bullet({150, 100, {30, 70}, std::nullopt}));
        addOnCard(grid, QStringLiteral("bullet-negative"), bullet({-5, 100, {30, 70}, 20.0}));
        addOnCard(grid, QStringLiteral("bullet-no-bands"), bullet({2.1, 4.5, {}, 2.6}));

        // A fixed width of 460 decides where each row's texts have to fit.
        const auto reading = [](ReadingRow *row) {
            row->setFixedWidth(460);
            return row;
        };
        addOnCard(grid, QStringLiteral("reading-with-bullet"),
                  reading(new ReadingRow(QStringLiteral("Visibility"), QStringLiteral("46%"),
                                         QStringLiteral("Up 8 points since the previous check"), Bullet{46, 100, {30, 50, 70}, 38.0})));
        // The label is passed as "Visibility" but expected as "VISIBILITY", so the row is required
        // to draw its label in capitals.
        drawsTexts({QStringLiteral("VISIBILITY"), QStringLiteral("46%"), QStringLiteral("Up 8 points since the previous check")});
        addOnCard(grid, QStringLiteral("reading-without-bullet"),
                  reading(new ReadingRow(QStringLiteral("Sentiment"), QStringLiteral("—"),
                                         QStringLiteral("Not read yet on this computer"), std::nullopt)));
        drawsTexts({QStringLiteral("SENTIMENT"), QStringLiteral("—"), QStringLiteral("Not read yet on this computer")});

        add(grid, QStringLiteral("filter-plain"), new FilterMenu(QStringLiteral("All assistants"), false, {}));
        drawsTexts({QStringLiteral("All assistants")});
        add(grid, QStringLiteral("filter-active"), new FilterMenu(QStringLiteral("ChatGPT"), true, {}));
        drawsTexts({QStringLiteral("ChatGPT")});
        // A long title must still be drawn in full inside the menu; a shortened version would not
        // equal the expected string.
        add(grid, QStringLiteral("filter-long-title"),
            new FilterMenu(QStringLiteral("Prompts tagged #enterprise-security-and-compliance"), false, {}));
        drawsTexts({QStringLiteral("Prompts tagged #enterprise-security-and-compliance")});
        add(grid, QStringLiteral("filter-focused"), new FilterMenu(QStringLiteral("All assistants"), false, {}));
        m_entries.last().focused = true;
        drawsTexts({QStringLiteral("All assistants")});

        // A fixed width and the body font make the wrapping, and so the height, the same on every
        // run.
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
        // Appended directly because the answer is not in the grid. Any add() after this would
        // count it when choosing a grid cell.
        m_entries.append({QStringLiteral("markdown-answer"), markdown, Surface::background, true});
        drawsTexts({QStringLiteral("The best project trackers for small teams"), QStringLiteral("Acme Boards"),
                    QStringLiteral("Kanban and sprints"), QStringLiteral("Either will do.")});
    }

    // Gives `view` focus as a Tab press would, so it draws its focus mark.
    void focusFromKeyboard(QWidget *view)
    {
        // The flag on the window makes the focus count as coming from the keyboard, which styles
        // use to decide whether to draw a focus mark.
        m_host.setAttribute(Qt::WA_KeyboardFocusChange);
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
    }

    // The view stands out from what lies under it: some of it differs from the surface by more than
    // an antialiased edge's trace. A view of no data draws nothing at all.
    static void verifyStandsOut(const Entry &e, const QImage &image)
    {
        // The strongest difference is the largest per-channel gap from the surface over all
        // pixels. A pixel at (200, 40, 40) on white gives max(55, 215, 215) = 215, well over 32.
        const QRgb under = surfaceColour(e.surface).rgb();
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                strongest = std::max({strongest, std::abs(qRed(line[x]) - qRed(under)),
                                      std::abs(qGreen(line[x]) - qGreen(under)), std::abs(qBlue(line[x]) - qBlue(under))});
            }
        }
        // A null image has no rows, so the loop above leaves `strongest` at 0 and this check
        // reports it.
        QVERIFY2(!image.isNull(), qPrintable(e.name + QStringLiteral(" has no size")));
        if (e.empty)
            QVERIFY2(strongest == 0, qPrintable(e.name + QStringLiteral(" draws something, yet shows no data")));
        else
            QVERIFY2(strongest >= minimumContrast,
                     qPrintable(e.name + QStringLiteral(" hardly stands out: its strongest difference from the surface is %1")
                                             .arg(strongest)));
    }

    // Every text the view draws lies inside the widget that draws it, and each of the view's texts
    // is drawn in one piece, neither cut nor shortened.
    static void verifyTexts(const Entry &e)
    {
        // Rendering into the recorder instead of an image yields each text drawn, with its box and
        // the widget that drew it.
        TextRecorder recorder(e.view->size());
        e.view->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        QStringList drawn;
        for (const TextRecorder::Drawn &d : recorder.drawn()) {
            QVERIFY2(d.widget && (d.widget == e.view || e.view->isAncestorOf(d.widget)), qPrintable(e.name));
            // Glyph boxes may overhang by a fraction of a point.
            const QRectF inside = QRectF(d.widget->mapTo(e.view, QPointF(0, 0)), QSizeF(d.widget->size())).adjusted(-1, -1, 1, 1);
            const QRectF &b = d.box;
            QVERIFY2(inside.contains(b), qPrintable(e.name + QStringLiteral(": \"%1\" is drawn at %2,%3 %4×%5, outside %6,%7 %8×%9")
                                                                .arg(d.text).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                                                                .arg(inside.x() + 1).arg(inside.y() + 1)
                                                                .arg(d.widget->width()).arg(d.widget->height())));
            // Trimmed so padding spaces do not break the exact match below. contains() compares
            // whole items, so a cut or shortened text fails.
            drawn.append(d.text.trimmed());
        }
        for (const QString &text : e.texts)
            QVERIFY2(drawn.contains(text), qPrintable(e.name + QStringLiteral(" does not draw \"%1\" whole; it draws \"%2\"")
                                                            .arg(text, drawn.join(QStringLiteral("\", \"")))));
    }

    // Writes each view and the whole sheet for the appearance now drawn, and checks each view.
    void writeAndCheckImages(const QString &suffix)
    {
        // The first view to fail stops the loop, so neither the later views nor the sheet are
        // written for that appearance.
        for (const Entry &e : std::as_const(m_entries)) {
            if (e.focused)
                focusFromKeyboard(e.view);
            // For example, "bar-zero-stub-dark.png".
            const QString path = m_out.filePath(e.name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
            const QImage image = renderView(e.view, surfaceColour(e.surface));
            QVERIFY2(image.save(path), qPrintable(path));
            verifyStandsOut(e, image);
            if (QTest::currentTestFailed())
                return;
            verifyTexts(e);
            if (QTest::currentTestFailed())
                return;
        }
        // grab() paints the host's own backgrounds too, unlike renderView, so the sheet shows the
        // views as they sit on the page.
        QVERIFY(m_host.grab().save(m_out.filePath(QStringLiteral("gallery-") + suffix + QStringLiteral(".png"))));
    }

private slots:
    // Fonts are registered before build so widgets measure with them, and the palette is applied
    // after the views exist. The window must be active for the keyboard focus used by focused
    // entries to take.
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

    // One row per appearance; the tested function reads the flag through QFETCH.
    void everyViewStandsOutAndDrawsItsTextsWhole_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The reset still runs after a failed check, because the QVERIFY macros return only from the
    // helper that called them.
    void everyViewStandsOutAndDrawsItsTextsWhole()
    {
        QFETCH(bool, dark);
        Theme::setAppearanceOverride(dark ? Appearance::dark : Appearance::light);
        writeAndCheckImages(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        Theme::setAppearanceOverride(Appearance::light);
    }

    // Events are processed so any change from the light override is handled before the reference
    // images are taken. A transparent fill means only the view's own pixels are compared.
    void switchingAppearanceRepaintsEveryViewWithTheOtherValues()
    {
        Theme::setAppearanceOverride(Appearance::light);
        QCoreApplication::processEvents();
        QHash<QWidget *, QImage> light;
        for (const Entry &e : std::as_const(m_entries))
            light.insert(e.view, renderView(e.view, Qt::transparent));

        // Installed only after the light images, so the count covers just the paints that follow
        // the switch to dark.
        PaintCounter counter;
        for (const Entry &e : std::as_const(m_entries))
            e.view->installEventFilter(&counter);
        Theme::setAppearanceOverride(Appearance::dark);
        for (const Entry &e : std::as_const(m_entries))
            QTRY_VERIFY2(counter.paints.value(e.view) > 0, qPrintable(e.name + QStringLiteral(" was not repainted")));
        // The host's palette must also follow the switch, which shows it was reapplied.
        QCOMPARE(m_host.palette().color(QPalette::Window), Theme::background.dark());

        for (const Entry &e : std::as_const(m_entries)) {
            const QImage dark = renderView(e.view, Qt::transparent);
            // Requires "changed" to equal followsAppearance: a following view must differ in dark,
            // and a fixed or empty one must match exactly.
            QVERIFY2((dark != light.value(e.view)) == e.followsAppearance,
                     qPrintable(e.name + (e.followsAppearance ? QStringLiteral(" looks the same in dark")
                                                              : QStringLiteral(" changed with the appearance"))));
        }
        Theme::setAppearanceOverride(Appearance::light);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestViewGallery)
#include "TestViewGallery.moc"
