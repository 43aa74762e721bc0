#include "common/Renders.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/theme/AddButtonStyle.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/BorderedStyle.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/Focus.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/MenuLabelStyle.h"
#include "ui/theme/MoreMenuStyle.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/ProminentStyle.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/Switch.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>

#include <cmath>

using namespace corvane;
using namespace corvane::testing;

namespace {
const QColor white(Qt::white);

// The app's style keeping its keyboard rules for the length of a test, as the app installs it.
struct AppKeyboard {
    FocusRingStyle style;
    AppKeyboard() { style.polish(qApp); }
    ~AppKeyboard() { style.unpolish(qApp); }
};

// One of the theme's button-like controls, as the screens make them.
QAbstractButton *makeButton(const QString &kind)
{
    if (kind == QLatin1String("prominent")) {
        auto *button = new QPushButton(QStringLiteral("Check ChatGPT now"));
        ProminentStyle::apply(button);
        return button;
    }
    if (kind == QLatin1String("plain"))
        return new QPushButton(QStringLiteral("Choose\u2026"));
    if (kind == QLatin1String("pictogram"))
        return new PictogramButton(PictogramDress::patch, QStringLiteral("xmark"), 12, Theme::ink,
                                   QStringLiteral("Remove"));
    if (kind == QLatin1String("bordered"))
        return new BorderedButton(QStringLiteral("Start a forecast"));
    return new Switch(SwitchDress::row, QStringLiteral("Open at login"));
}

// How many opaque pixels of `image` are near each of `colours`, and how many near none.
QList<int> countColours(const QImage &image, const QList<QColor> &colours)
{
    QList<int> counts(colours.size() + 1, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 255)
                continue;
            qsizetype i = 0;
            while (i < colours.size() && !near(c, colours[i], 2))
                ++i;
            ++counts[i];
        }
    }
    return counts;
}
// Writes `widget` at device pixel ratio 2 to the build's render folder as `name`.png.
void saveRender(QWidget *widget, const QString &name)
{
    const QDir out = testing::renderFolder();
    QVERIFY(out.exists());
    QImage image(widget->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget->render(&image);
    QVERIFY(image.save(out.filePath(name + QStringLiteral(".png"))));
}

// A button in one of the theme's button styles, by the style's name.
QPushButton *themeButton(const QString &kind)
{
    const QString label = QStringLiteral("Stop Check");
    if (kind == QLatin1String("sign-in sheet")) {
        auto *button = new SignInButton(SignInDress::sheet);
        button->setText(label);
        return button;
    }
    auto *button = new QPushButton(label);
    if (kind == QLatin1String("prominent"))
        ProminentStyle::apply(button);
    else if (kind == QLatin1String("bordered small"))
        BorderedStyle::apply(button, BorderedDress::small);
    else if (kind == QLatin1String("bordered large"))
        BorderedStyle::apply(button, BorderedDress::large);
    else if (kind == QLatin1String("destructive"))
        BorderedStyle::apply(button, BorderedDress::destructive);
    else if (kind == QLatin1String("add"))
        AddButtonStyle::apply(button);
    else if (kind == QLatin1String("more menu"))
        MoreMenuStyle::apply(button);
    else if (kind == QLatin1String("menu label"))
        MenuLabelStyle::apply(button, MenuLabelDress::faint);
    return button;
}

// Shows `control` after another button in `window`, and draws it without and then with focus that
// came from Tab; it keeps that focus.
void renderWithoutAndWithFocus(QWidget &window, QPushButton *control, QImage &unfocused, QImage &focused)
{
    auto *layout = new QHBoxLayout(&window);
    auto *other = new QPushButton(QStringLiteral("Other"));
    layout->addWidget(other);
    layout->addWidget(control);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(control->hasFocus());
    QTest::keyClick(control, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    unfocused = renderOn(*control, control->size());
    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(control->hasFocus());
    focused = renderOn(*control, control->size());
}

// The tooltip window on screen, if any.
// A plain button whose press only shows something, as a hand-over may give the keyboard to.
QPushButton *showing(const QString &text)
{
    auto *button = new QPushButton(text);
    Focus::setPress(button, Focus::Press::shows);
    return button;
}

QWidget *shownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::ToolTip && widget->isVisible())
            return widget;
    }
    return nullptr;
}
} // namespace

class TestThemeViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void conditionSymbolsHaveTwoSeparateLayers_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"sun.max.fill", "cloud.sun.fill", "sun.haze.fill", "cloud.fog.fill"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void conditionSymbolsHaveTwoSeparateLayers()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::contains(name));
        const QRectF box(10, 10, 48, 48);
        const Symbols::Layers layers = Symbols::layers(name, box);
        QVERIFY(!layers.primary.isEmpty());
        QVERIFY(!layers.secondary.isEmpty());
        QVERIFY(box.contains(layers.primary.boundingRect().united(layers.secondary.boundingRect())));
        QVERIFY(!layers.primary.intersects(layers.secondary));
    }

    void unknownSymbolDrawsNothing()
    {
        QVERIFY(!Symbols::contains(QStringLiteral("tornado")));
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(white);
        QPainter p(&image);
        Symbols::draw(p, QStringLiteral("tornado"), QRectF(0, 0, 24, 24), Qt::black, Qt::black);
        p.end();
        QCOMPARE(countColours(image, {white}), (QList<int>{24 * 24, 0}));
    }

    // The plain sun draws both layers in the sun colour; any other symbol its primary layer in the caller's cloud colour.
    void conditionIconColoursItsLayers_data()
    {
        QTest::addColumn<int>("visibility");
        QTest::addColumn<bool>("cloudShown");
        QTest::newRow("clear") << 90 << false;
        QTest::newRow("mostly clear") << 60 << true;
        QTest::newRow("hazy") << 40 << true;
        QTest::newRow("foggy") << 20 << true;
    }
    void conditionIconColoursItsLayers()
    {
        QFETCH(int, visibility);
        QFETCH(bool, cloudShown);
        const QColor cloud(40, 120, 200);
        ConditionIcon icon(Condition(visibility), 40, cloud);
        QCOMPARE(icon.accessibleName(), Condition(visibility).label);
        QCOMPARE(icon.sizeHint(), QSize(48, 48));
        const QList<int> counts = countColours(renderOn(icon, QColor(0, 0, 0)), {Theme::sun.color(), cloud});
        QVERIFY(counts[0] > 50);
        QCOMPARE(counts[1] > 50, cloudShown);
    }

    void markDrawsSunBubbleAndOutlineAtAnySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("appearance");
        QTest::newRow("64 light") << 64 << int(Appearance::light);
        QTest::newRow("64 dark") << 64 << int(Appearance::dark);
        QTest::newRow("34 light") << 34 << int(Appearance::light);
        QTest::newRow("34 dark") << 34 << int(Appearance::dark);
    }
    void markDrawsSunBubbleAndOutlineAtAnySize()
    {
        QFETCH(int, size);
        QFETCH(int, appearance);
        Theme::setAppearanceOverride(Appearance(appearance));
        CorvaneMark mark(size, Theme::ink);
        QCOMPARE(mark.sizeHint(), QSize(size, size));
        const QImage image = renderOn(mark, QColor(255, 0, 255));
        const double k = size / 64.0;
        const auto at = [&](double gx, double gy) { return QPoint(int(gx * k), int(gy * k)); };
        // The sun's centre, the bubble's inside (white in both appearances), the stroke at its leftmost point.
        COMPARE_PIXEL(image, at(42, 18).x(), at(42, 18).y(), Theme::sun.color());
        COMPARE_PIXEL(image, at(28, 42).x(), at(28, 42).y(), white);
        COMPARE_PIXEL_WITHIN(image, at(7.75, 40).x(), at(7.75, 40).y(), Theme::ink.color(), size == 64 ? 4 : 80);
        COMPARE_PIXEL(image, at(3, 3).x(), at(3, 3).y(), QColor(255, 0, 255));
        Theme::setAppearanceOverride(Appearance::light);
    }

    void sunButtonIsAPaddedCapsule()
    {
        QPushButton button(QStringLiteral("Run check"));
        SunButtonStyle::apply(&button);
        const QFont font = button.font();
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Bricolage Grotesque"));
        QCOMPARE(QFontInfo(font).styleName(), QStringLiteral("Bold"));
        QCOMPARE(font.pixelSize(), 16);
        const QSize text = QFontMetrics(font).size(Qt::TextShowMnemonic, button.text());
        QCOMPARE(button.sizeHint(), text + QSize(40, 20));

        const QSize size = button.sizeHint();
        const QImage image = renderOn(button, size);
        COMPARE_PIXEL(image, 6, size.height() / 2, Theme::sun.color());
        // The corners lie outside the capsule.
        COMPARE_PIXEL(image, 0, 0, white);
    }

    void sunButtonFadesWhenDisabledAndPressed_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("opacity");
        QTest::newRow("enabled") << true << false << 1.0;
        QTest::newRow("pressed") << true << true << 0.8;
        QTest::newRow("disabled") << false << false << 0.5;
        QTest::newRow("disabled and pressed") << false << true << 0.4;
    }
    void sunButtonFadesWhenDisabledAndPressed()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(double, opacity);
        QPushButton button(QStringLiteral("Check now"));
        SunButtonStyle::apply(&button);
        button.setEnabled(enabled);
        button.setDown(pressed);
        const QImage image = renderOn(button, button.sizeHint());
        COMPARE_PIXEL(image, 6, button.sizeHint().height() / 2, over(Theme::sun.color(opacity), white));
    }

    void sunButtonTakesClicksOnlyInsideItsCapsule()
    {
        QPushButton button(QStringLiteral("Continue"));
        SunButtonStyle::apply(&button);
        button.resize(button.sizeHint());
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(clicked.size(), 1);
    }

    void textLinkIsAnUnderlinedInkLabel()
    {
        // No descenders, so no glyph overlaps the underline.
        QPushButton link(QStringLiteral("Learn more"));
        TextLinkStyle::apply(&link);
        QVERIFY(link.font().underline());
        QCOMPARE(link.font().pixelSize(), 12);
        QCOMPARE(link.font().weight(), QFont::Medium);
        // The label with room round it for the focus ring.
        QCOMPARE(link.sizeHint(),
                 QFontMetrics(link.font()).size(Qt::TextShowMnemonic, link.text())
                     + 2 * QSize(Focus::linkPadding, Focus::linkPadding));

        const QImage normal = renderOn(link, link.sizeHint());
        link.setDown(true);
        const QImage pressed = renderOn(link, link.sizeHint());
        // The darkest pixel is the ink itself when released and ink at 0.6 over white when pressed.
        const auto darkest = [](const QImage &image) {
            QColor best = Qt::white;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).lightness() < best.lightness())
                        best = image.pixelColor(x, y);
            return best;
        };
        QVERIFY(near(darkest(normal), Theme::ink.color(), 4));
        QVERIFY(near(darkest(pressed), over(Theme::ink.color(0.6), white), 4));
    }

    // Reached with Tab, the sun button and the filter pill draw a ring along their capsule and a
    // link one round its label; the same control without focus shows none of it.
    void controlsShowKeyboardFocus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sun button") << "sun";
        QTest::newRow("text link") << "link";
        QTest::newRow("filter pill") << "filter";
    }
    void controlsShowKeyboardFocus()
    {
        QFETCH(QString, kind);
        QPushButton *control = nullptr;
        QColor mark;
        if (kind == QLatin1String("sun")) {
            control = new QPushButton(QStringLiteral("Run check"));
            SunButtonStyle::apply(control);
            mark = Theme::fixedInk.color();
        } else if (kind == QLatin1String("link")) {
            control = new QPushButton(QStringLiteral("Manage usage"));
            TextLinkStyle::apply(control);
            mark = Theme::ink.color();
        } else {
            control = new FilterMenu(QStringLiteral("All assistants"), false, {});
            mark = Theme::ink.color();
        }
        QWidget window;
        QImage unfocused, focused;
        renderWithoutAndWithFocus(window, control, unfocused, focused);
        if (QTest::currentTestFailed())
            return;

        // Above the text: the pill's ring on its top edge, the sun button's 3 points inside it, the
        // link's ring above its capitals.
        const QPoint probe(control->width() / 2, kind == QLatin1String("sun") ? 4 : 1);
        QVERIFY2(!near(unfocused.pixelColor(probe), mark, 12), qPrintable(describe(unfocused.pixelColor(probe))));
        COMPARE_PIXEL(focused, probe.x(), probe.y(), mark);
    }

    // Every button style of the theme takes focus from Tab, shows it (the focused button draws
    // differently from the same button without focus) and is pressed with Space.
    void themeButtonsShowFocusAndPressWithSpace_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"prominent", "bordered small", "bordered large", "destructive", "add", "more menu",
                                 "menu label", "sign-in sheet"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void themeButtonsShowFocusAndPressWithSpace()
    {
        QFETCH(QString, kind);
        QPushButton *control = themeButton(kind);
        QSignalSpy clicked(control, &QAbstractButton::clicked);
        QWidget window;
        QImage unfocused, focused;
        renderWithoutAndWithFocus(window, control, unfocused, focused);
        if (QTest::currentTestFailed())
            return;
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                changed += !near(focused.pixelColor(x, y), unfocused.pixelColor(x, y), 24);
        QVERIFY2(changed >= control->width(), qPrintable(QString::number(changed)));

        QTest::keyClick(control, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    // A link reached with Tab is followed with Return and Enter as well as Space, as a link in
    // running text is; a disabled one is not.
    void linksFollowReturnEnterAndSpace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("enabled");
        for (const char *kind : {"text link", "link button"}) {
            QTest::addRow("%s, Return", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return) << true;
            QTest::addRow("%s, Enter", kind) << QString::fromLatin1(kind) << int(Qt::Key_Enter) << true;
            QTest::addRow("%s, Space", kind) << QString::fromLatin1(kind) << int(Qt::Key_Space) << true;
            QTest::addRow("%s, Return, disabled", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return) << false;
        }
    }
    void linksFollowReturnEnterAndSpace()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, enabled);
        AppKeyboard keyboard;
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QAbstractButton *link = nullptr;
        if (kind == QLatin1String("text link")) {
            auto *button = new QPushButton(QStringLiteral("See the forecast"));
            TextLinkStyle::apply(button);
            link = button;
        } else {
            link = new LinkButton(QStringLiteral("Manage usage"));
        }
        layout->addWidget(link);
        link->setEnabled(enabled);
        window.show();
        link->setFocus();
        QSignalSpy clicked(link, &QAbstractButton::clicked);
        QTest::keyClick(link, Qt::Key(key));
        QCOMPARE(clicked.count(), enabled ? 1 : 0);
    }

    // Return and Enter press whatever button has focus, as Space does, in a window or in a dialog,
    // where the dialog's default button is left alone.
    void focusedButtonsArePressedWithReturnAndEnter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inDialog");
        for (const char *kind : {"prominent", "plain", "pictogram", "bordered", "switch"}) {
            const QString name = QString::fromLatin1(kind);
            QTest::addRow("%s, Return", kind) << name << int(Qt::Key_Return) << false;
            QTest::addRow("%s, Enter", kind) << name << int(Qt::Key_Enter) << false;
            QTest::addRow("%s, Return, in a dialog", kind) << name << int(Qt::Key_Return) << true;
        }
    }
    void focusedButtonsArePressedWithReturnAndEnter()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, inDialog);
        AppKeyboard keyboard;
        std::unique_ptr<QWidget> window(inDialog ? new QDialog : new QWidget);
        auto *layout = new QHBoxLayout(window.get());
        QAbstractButton *button = makeButton(kind);
        layout->addWidget(button);
        auto *save = new QPushButton(QStringLiteral("Save"));
        save->setDefault(true);
        layout->addWidget(save);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        button->setFocus();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QSignalSpy saved(save, &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(saved.count(), 0);
    }

    // Return in a dialog's field still presses the dialog's default button.
    void returnInAFieldPressesTheDefaultButton()
    {
        AppKeyboard keyboard;
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *field = new QLineEdit;
        layout->addWidget(field);
        auto *save = new QPushButton(QStringLiteral("Save"));
        save->setDefault(true);
        layout->addWidget(save);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        QSignalSpy saved(save, &QAbstractButton::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
    }

    // Tab goes through a window's controls in the order its layout shows them, a row added after
    // the window opened taking its place rather than coming last, and each control Tab reaches
    // inside a scroll area is scrolled into view.
    void tabGoesTopToBottomAndScrollsToWhatItReaches()
    {
        AppKeyboard keyboard;
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *first = new QPushButton(QStringLiteral("First"));
        outer->addWidget(first);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        auto *top = new QLineEdit;
        rows->addWidget(top);
        rows->addSpacing(900);
        auto *bottom = new QLineEdit;
        rows->addWidget(bottom);
        area->setWidget(content);
        outer->addWidget(area);
        auto *last = new QPushButton(QStringLiteral("Last"));
        outer->addWidget(last);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Built after the window showed, so Qt alone would chain it after "Last".
        auto *added = new QPushButton(QStringLiteral("Added"));
        rows->insertWidget(1, added);
        added->show();

        first->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> expected{top, added, bottom, last, first};
        for (QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
            if (content->isAncestorOf(next)) {
                QTRY_VERIFY2(
                    area->viewport()->rect().contains(QRect(next->mapTo(area->viewport(), QPoint()), next->size())),
                    qPrintable(next->objectName()));
            }
        }
    }

    // Where the app takes away the control that holds the keyboard (turns it off, hides it, removes
    // it or builds it anew), the keyboard goes to the quiet place of its section: Space, Return and
    // typing there press, type and save nothing, not even the dialog's default button, and Tab and
    // Shift+Tab go on from where the control stood, to the controls now standing either side. A control
    // a read-only view builds anew alike (the same kind, name and label) is the same control to the
    // user and keeps it.
    void theKeyboardTakenAwayGoesToTheQuietPlace_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("backtab");
        QTest::newRow("turned off") << "turned off" << "Three" << "One";
        QTest::newRow("hidden") << "hidden" << "Three" << "One";
        QTest::newRow("taken out and retired") << "retired" << "One" << "Before";
        QTest::newRow("built anew without it") << "removed" << "Three" << "One";
        QTest::newRow("built anew otherwise") << "renamed" << "Deux" << "One";
        QTest::newRow("built anew alike by an editor") << "rebuilt" << "Two" << "One";
        QTest::newRow("built anew alike by a view") << "rebuilt alike" << "" << "";
        QTest::newRow("its window inactive, turned off") << "turned off away" << "Three" << "One";
    }
    void theKeyboardTakenAwayGoesToTheQuietPlace()
    {
        QFETCH(QString, way);
        QFETCH(QString, tab);
        QFETCH(QString, backtab);
        AppKeyboard keyboard;
        QDialog window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        before->setObjectName(QStringLiteral("Before"));
        column->addWidget(before);
        auto *section = new QWidget;
        auto *rows = new QHBoxLayout(section);
        const auto build = [rows](const QStringList &names) {
            clearLayout(rows);
            for (const QString &name : names)
                rows->addWidget(showing(name));
        };
        build({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        column->addWidget(section);
        Focus::addQuietPlace(section);
        auto *field = new QLineEdit;
        column->addWidget(field);
        int saved = 0;
        auto *save = new QPushButton(QStringLiteral("Save"));
        save->setDefault(true);
        connect(save, &QPushButton::clicked, [&saved] { ++saved; });
        column->addWidget(save);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto named = [&window](const QString &name) -> QWidget * {
            for (QWidget *each : window.findChildren<QWidget *>()) {
                const auto *button = qobject_cast<QPushButton *>(each);
                if (each->objectName() == name || (button && button->text() == name && each->parentWidget()))
                    return each;
            }
            return nullptr;
        };
        QWidget *two = named(QStringLiteral("Two"));
        two->setFocus(Qt::TabFocusReason);
        int pressed = 0;
        for (QPushButton *button : section->findChildren<QPushButton *>())
            connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });

        QWidget other;
        if (way == QLatin1String("turned off")) {
            two->setEnabled(false);
        } else if (way == QLatin1String("turned off away")) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            two->setEnabled(false);
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else if (way == QLatin1String("hidden")) {
            two->hide();
        } else if (way == QLatin1String("retired")) {
            rows->removeWidget(two);
            retireWidget(two);
        } else {
            const QString middle = way == QLatin1String("removed") ? QString()
                                   : way == QLatin1String("renamed") ? QStringLiteral("Deux")
                                                                     : QStringLiteral("Two");
            Focus::keepThrough(
                section,
                [&] {
                    QStringList names{QStringLiteral("One"), middle, QStringLiteral("Three")};
                    names.removeAll(QString());
                    build(names);
                },
                way == QLatin1String("rebuilt alike") ? Focus::Kept::alike : Focus::Kept::same);
        }

        QWidget *place = Focus::quietPlace(section);
        if (tab.isEmpty()) {
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now && now != two);
            QCOMPARE(now, named(QStringLiteral("Two")));
            return;
        }
        QCOMPARE(QApplication::focusWidget(), place);
        for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_X)})
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), place);
        QCOMPARE(saved, 0);
        QCOMPARE(pressed, 0);
        QVERIFY(before->text().isEmpty() && field->text().isEmpty());
        QTest::keyClick(place, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), named(tab));
        place->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(place, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), named(backtab));
    }

    // The quiet place rings its section when it took the keyboard after a key (as Tab shows a
    // control's ring), and not after a click.
    void theQuietPlaceShowsItsRingAfterAKey_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("a key") << true;
        QTest::newRow("a click") << false;
    }
    void theQuietPlaceShowsItsRingAfterAKey()
    {
        QFETCH(bool, key);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *section = new QWidget;
        auto *row = new QHBoxLayout(section);
        auto *done = new QPushButton(QStringLiteral("Done"));
        row->addWidget(done);
        column->addWidget(section);
        column->addWidget(new QLineEdit);
        Focus::addQuietPlace(section);
        connect(done, &QPushButton::clicked, done, &QWidget::hide);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        done->setFocus(Qt::TabFocusReason);

        if (key)
            QTest::keyClick(done, Qt::Key_Space);
        else
            QTest::mouseClick(done, Qt::LeftButton);
        QWidget *place = Focus::quietPlace(section);
        QCOMPARE(QApplication::focusWidget(), place);
        QCOMPARE(Focus::shown(place), key);
    }

    // A window that gets the keyboard back gives it to the control the user left there, whatever
    // that control does, by whichever route the user comes back: from another program, or as
    // another of the app's windows closes or is minimised.
    void aWindowGetsTheKeyboardBackWhereTheUserLeftIt_data()
    {
        QTest::addColumn<QString>("away");
        QTest::addColumn<bool>("field");
        for (const bool field : {true, false}) {
            const char *what = field ? "a key field" : "a button that acts";
            QTest::addRow("another program, %s", what) << "stays" << field;
            QTest::addRow("another window closed, %s", what) << "closed" << field;
            QTest::addRow("another window minimised, %s", what) << "minimised" << field;
        }
    }
    void aWindowGetsTheKeyboardBackWhereTheUserLeftIt()
    {
        QFETCH(QString, away);
        QFETCH(bool, field);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *key = new QLineEdit;
        Focus::setPress(key, Focus::Press::acts);
        column->addWidget(key);
        auto *model = new QLineEdit(QStringLiteral("claude"));
        column->addWidget(model);
        int spent = 0;
        auto *spend = new QPushButton(QStringLiteral("Spend"));
        Focus::onPress(spend, Focus::Press::acts, &QPushButton::clicked, [&spent] { ++spent; });
        column->addWidget(spend);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *left = field ? static_cast<QWidget *>(key) : spend;
        QTest::mouseClick(left, Qt::LeftButton);
        spent = 0;
        QCOMPARE(QApplication::focusWidget(), left);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        if (away == QLatin1String("closed"))
            other.hide();
        else if (away == QLatin1String("minimised"))
            other.showMinimized();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(QApplication::focusWidget(), left);
        if (field) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sk-typed"));
            QCOMPARE(key->text(), QStringLiteral("sk-typed"));
            QCOMPARE(model->text(), QStringLiteral("claude"));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(spent, 1);
        }
    }

    // A sheet opened over a window gives the keyboard back, as it closes, to where the user was
    // before it opened; to the quiet place when that control acts (a button that starts something,
    // a field whose Return stores), so a key pressed again acts on nothing. A window that opens
    // with no control chosen holds the keyboard in its quiet place.
    void aSheetGivesTheKeyboardBackWhereTheUserWas_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("back");
        QTest::newRow("a button that shows") << "Open" << true;
        QTest::newRow("a button that acts") << "Spend" << false;
        QTest::newRow("a field whose Return stores") << "Key" << false;
        QTest::newRow("a plain field") << "Name" << true;
        QTest::newRow("nothing: the window opened") << "" << false;
    }
    void aSheetGivesTheKeyboardBackWhereTheUserWas()
    {
        QFETCH(QString, was);
        QFETCH(bool, back);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        int spent = 0;
        auto *spend = new QPushButton(QStringLiteral("Spend"));
        spend->setObjectName(QStringLiteral("Spend"));
        Focus::onPress(spend, Focus::Press::acts, &QPushButton::clicked, [&spent] { ++spent; });
        column->addWidget(spend);
        auto *open = showing(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("Open"));
        column->addWidget(open);
        auto *key = new QLineEdit;
        key->setObjectName(QStringLiteral("Key"));
        Focus::onPress(key, Focus::Press::acts, &QLineEdit::returnPressed, [&spent] { ++spent; });
        column->addWidget(key);
        auto *name = new QLineEdit;
        name->setObjectName(QStringLiteral("Name"));
        column->addWidget(name);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *left = window.findChild<QWidget *>(was);
        if (left) {
            left->setFocus(Qt::TabFocusReason);
            QDialog sheet(&window);
            sheet.setWindowModality(Qt::WindowModal);
            sheet.open();
            QTRY_COMPARE(QGuiApplication::focusWindow(), sheet.windowHandle());
            sheet.accept();
            // As a window manager gives the keyboard back to the window under a sheet that closed.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }

        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        if (back) {
            QCOMPARE(now, left);
            return;
        }
        QCOMPARE(now->objectName(), QStringLiteral("quietPlace"));
        for (const int press : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_A)})
            QTest::keyClick(now, Qt::Key(press));
        QCOMPARE(spent, 0);
        QVERIFY(key->text().isEmpty() && name->text().isEmpty());
    }

    // A link reached with Tab draws the theme's ring round its label, which stands out from the page
    // as a control's edge must (3 to 1) in both appearances; a selection-coloured patch does not.
    void focusedLinksAreRinged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text link") << QStringLiteral("text link");
        QTest::newRow("link button") << QStringLiteral("link button");
    }
    void focusedLinksAreRinged()
    {
        QFETCH(QString, kind);
        QWidget page;
        auto *layout = new QHBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        auto *before = new QPushButton(QStringLiteral("Sign Out"));
        layout->addWidget(before);
        QAbstractButton *link = nullptr;
        if (kind == QLatin1String("text link")) {
            auto *button = new QPushButton(QStringLiteral("Dismiss"));
            TextLinkStyle::apply(button);
            link = button;
        } else {
            link = new LinkButton(QStringLiteral("Manage usage"));
        }
        layout->addWidget(link);
        layout->addStretch(1);
        page.setAutoFillBackground(true);
        Theme::applyPalette(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(link->hasFocus());
        // At device pixel ratio 2: the middle of the link's top edge, above its letters.
        const QPoint ring = 2 * (link->geometry().topLeft() + QPoint(link->width() / 2, 1));
        qsizetype shown = 0;
        writeLightAndDark(page, QStringLiteral("link-focused-") + QString(kind).replace(u' ', u'-'),
                          [&](const QImage &image) {
                              ++shown;
                              const QColor background = Theme::background.color();
                              const QColor drawn = image.pixelColor(ring);
                              QVERIFY2(contrast(drawn, background) >= 3,
                                       qPrintable(describe(drawn) + QStringLiteral(" on ") + describe(background)));
                          });
        QCOMPARE(shown, 2);
    }

    // A plain push button keeps the theme's side padding round its label, and reached with Tab it
    // draws a ring that stands out from the button's face and from its unfocused edge, in both
    // appearances, by the contrast running text needs (4.5 to 1); a half-tone ring does not.
    void plainButtonsArePaddedAndRingedWhenFocused()
    {
        FocusRingStyle style;
        QWidget page;
        auto *layout = new QHBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        auto *other = new QPushButton(QStringLiteral("Choose\u2026"));
        auto *send = new QPushButton(QStringLiteral("Send Today's Report Now"));
        for (QPushButton *button : {other, send}) {
            button->setStyle(&style);
            const int label = QFontMetrics(button->font()).horizontalAdvance(button->text());
            QVERIFY2(button->sizeHint().width() >= label + 2 * buttonSidePadding, qPrintable(button->text()));
            layout->addWidget(button);
        }
        page.setAutoFillBackground(true);
        Theme::applyPalette(&page);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // At device pixel ratio 2: the ring on the top edge of the button, and the face at the
        // middle of the label's left padding.
        const QPoint ring = 2 * (send->geometry().topLeft() + QPoint(send->width() / 2, 0)) + QPoint(0, 2);
        const QPoint face = 2 * (send->geometry().topLeft() + QPoint(buttonSidePadding / 2, send->height() / 2));
        QList<QImage> unfocused;
        writeLightAndDark(page, QStringLiteral("plain-button"), [&](const QImage &image) { unfocused << image; });
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Tab);
        QTRY_VERIFY(send->hasFocus());
        qsizetype shown = 0;
        writeLightAndDark(page, QStringLiteral("plain-button-focused"), [&](const QImage &image) {
            const QColor drawn = image.pixelColor(ring);
            const QColor edge = unfocused.at(shown++).pixelColor(ring);
            QVERIFY2(contrast(drawn, image.pixelColor(face)) >= 4.5, qPrintable(describe(drawn)));
            QVERIFY2(contrast(drawn, edge) >= 4.5, qPrintable(describe(drawn) + QStringLiteral(" over ") + describe(edge)));
        });
        QCOMPARE(shown, 2);
    }

    // A check box's edge stands out from the card it lies on and from the window behind it by the
    // contrast a control's boundary needs (3 to 1), in both appearances, checked or not.
    void checkBoxesStandOutInBothAppearances()
    {
        FocusRingStyle style;
        QWidget page;
        auto *layout = new QHBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        auto *off = new QCheckBox;
        auto *on = new QCheckBox;
        on->setChecked(true);
        for (QCheckBox *box : {off, on}) {
            box->setStyle(&style);
            layout->addWidget(box);
        }
        Theme::applyPalette(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        qsizetype drawn = 0;
        writeLightAndDark(page, QStringLiteral("check-boxes"), [&](const QImage &) {
            ++drawn;
            for (QCheckBox *box : {off, on}) {
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                // On a card, as the prompt rows hold them.
                QImage image(box->size(), QImage::Format_ARGB32);
                image.fill(Theme::card.color());
                box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                const QColor edge = image.pixelColor(indicator.left(), indicator.center().y());
                QVERIFY2(contrast(edge, Theme::card.color()) >= 3, qPrintable(describe(edge)));
                QVERIFY2(contrast(edge, Theme::background.color()) >= 3, qPrintable(describe(edge)));
            }
        });
        QCOMPARE(drawn, 2);
    }

    void linksPointAndDimWhenDisabled()
    {
        // No descenders, so no glyph overlaps the underline.
        QPushButton link(QStringLiteral("Learn more"));
        TextLinkStyle::apply(&link);
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        link.setEnabled(false);
        const QImage image = renderOn(link, link.sizeHint());
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        QVERIFY2(near(darkest, over(Theme::ink.color(0.5), white), 4), qPrintable(describe(darkest)));
    }

    // A narrow card wraps its heading's detail onto more lines instead of cutting it with "…".
    void sectionSubtitleWrapsWhenNarrow()
    {
        SectionTitle title(QStringLiteral("Who's visible"),
                           QStringLiteral("Share of answers naming each brand \u00B7 tick = latest check"));
        const int oneLine = title.sizeHint().height();
        QVERIFY(title.hasHeightForWidth());
        QCOMPARE(title.heightForWidth(title.sizeHint().width()), oneLine);
        const int narrow = title.sizeHint().width() / 3;
        const int wrapped = title.heightForWidth(narrow);
        QVERIFY2(wrapped >= oneLine + 2 * QFontMetrics(Theme::customFont(QStringLiteral("DMMono-Regular"), 11)).height(),
                 qPrintable(QString::number(wrapped)));
        // Drawn: the detail's last line has ink well below the first line's place.
        const QImage image = renderOn(title, QSize(narrow, wrapped), white);
        bool inked = false;
        for (int y = oneLine + 2; y < wrapped && !inked; ++y) {
            for (int x = 0; x < narrow && !inked; ++x)
                inked = !near(image.pixelColor(x, y), white, 40);
        }
        QVERIFY(inked);
    }

    // A heading whose detail names a brand of a million letters measures only what could show.
    void sectionTitleMeasuresOnlyWhatCouldShow()
    {
        const QString name(1000000, u'a');
        SectionTitle title(name, QStringLiteral("Share of answers naming ") + name);
        QVERIFY2(title.sizeHint().width() < 100000, qPrintable(QString::number(title.sizeHint().width())));
        QVERIFY(title.heightForWidth(300) < 100000);
    }

    // A bordered button's long title wider than its row is cut with "…" rather than widen the row,
    // and shows whole (as far as a tooltip shows) on hover unless the button says something else
    // there; a title of a million letters measures only what could show.
    void aBorderedButtonNarrowsToItsRoom()
    {
        QWidget row;
        auto *stack = new QHBoxLayout(&row);
        const QString endless = QStringLiteral("Track ") + QString(1'000'000, u'W');
        auto *cut = new BorderedButton(endless);
        auto *told = new BorderedButton(endless);
        told->setToolTip(QStringLiteral("Track it"));
        for (BorderedButton *button : {cut, told})
            stack->addWidget(button);
        QVERIFY2(cut->sizeHint().width() < 100000, qPrintable(QString::number(cut->sizeHint().width())));
        QVERIFY(row.minimumSizeHint().width() <= 400);
        row.resize(400, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(cut->geometry().right() < 400);
        QVERIFY(cut->shownTitle().startsWith(QStringLiteral("Track W")));
        QVERIFY(cut->shownTitle().endsWith(QChar(0x2026)));
        QCOMPARE(cut->toolTip(), plainToolTip(endless));
        QCOMPARE(told->toolTip(), QStringLiteral("Track it"));
        // A short title is never cut; a longer one narrowed and then given its whole width again
        // shows whole, and the tooltip goes.
        const BorderedButton tasklane(QStringLiteral("Track Tasklane"));
        QCOMPARE(tasklane.minimumSizeHint(), tasklane.sizeHint());
        BorderedButton roomy(QStringLiteral("Track Globex, Initech, Hooli and Umbrella"));
        roomy.show();
        QVERIFY(QTest::qWaitForWindowExposed(&roomy));
        QVERIFY(roomy.minimumSizeHint().width() < roomy.sizeHint().width());
        roomy.resize(roomy.minimumSizeHint());
        QTRY_VERIFY(!roomy.toolTip().isEmpty());
        QVERIFY(roomy.shownTitle().endsWith(QChar(0x2026)));
        roomy.resize(roomy.sizeHint());
        QTRY_VERIFY(roomy.toolTip().isEmpty());
        QCOMPARE(roomy.shownTitle(), roomy.title());
    }

    void filterMenuFillFollowsActiveOnly()
    {
        FilterMenu plain(QStringLiteral("All assistants"), false, {});
        FilterMenu active(QStringLiteral("All assistants"), true, {});
        QCOMPARE(plain.sizeHint(), active.sizeHint());
        const QSize size = plain.sizeHint();
        const QImage a = renderOn(plain, size);
        const QImage b = renderOn(active, size);
        COMPARE_PIXEL(a, size.width() - 6, size.height() / 2, Theme::card.color());
        COMPARE_PIXEL(b, size.width() - 6, size.height() / 2, Theme::selection.color());
        COMPARE_PIXEL_WITHIN(a, size.width() / 2, 0, Theme::line.color(), 30);
        COMPARE_PIXEL_WITHIN(b, size.width() / 2, 0, Theme::line.color(), 30);
    }

    void filterMenuWidensForALongTitle()
    {
        const QString title = QStringLiteral("Prompts tagged #enterprise-security-and-compliance");
        FilterMenu menu(title, false, {});
        const QFontMetricsF metrics(Theme::textFont(TextStyle::callout, QFont::Medium));
        QVERIFY(menu.sizeHint().width() >= metrics.horizontalAdvance(title) + 5 + 24);
        QCOMPARE(menu.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(menu.minimumSizeHint(), menu.sizeHint());
    }

    // Pop-ups are windows of their own: the filter menu's list and tooltips open in the appearance
    // being drawn and follow a change while they are open.
    void popUpsFollowTheAppearance()
    {
        QWidget window;
        Theme::applyPalette(&window);
        auto *filter = new FilterMenu(QStringLiteral("Sort"), false, [](QMenu *m) {
            m->addAction(QStringLiteral("Visibility"));
            m->addAction(QStringLiteral("Prompt"));
        }, &window);
        filter->setToolTip(QStringLiteral("Sort the prompts"));
        window.resize(240, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Theme::setAppearanceOverride(Appearance::dark);

        QMenu *menu = filter->menu();
        menu->popup(filter->mapToGlobal(QPoint(0, filter->height())));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->palette().color(QPalette::Window), Theme::background.dark());
        QCOMPARE(menu->palette().color(QPalette::WindowText), Theme::ink.dark());
        QCOMPARE(QFontInfo(menu->font()).family(), Theme::textFont(TextStyle::body).family());
        // The menu's own surface is drawn dark, not just told to be.
        QVERIFY(menu->grab().toImage().pixelColor(menu->width() / 2, menu->height() - 2).lightness() < 80);
        saveRender(menu, QStringLiteral("filter-menu-popup-dark"));
        Theme::setAppearanceOverride(Appearance::light);
        QCOMPARE(menu->palette().color(QPalette::Window), Theme::background.light());
        saveRender(menu, QStringLiteral("filter-menu-popup-light"));
        menu->hide();

        Theme::setAppearanceOverride(Appearance::dark);
        QToolTip::showText(filter->mapToGlobal(QPoint(4, 4)), filter->toolTip(), filter);
        QTRY_VERIFY(shownToolTip());
        QWidget *tip = shownToolTip();
        QCOMPARE(tip->palette().color(QPalette::ToolTipBase), Theme::card.dark());
        QCOMPARE(tip->palette().color(QPalette::ToolTipText), Theme::ink.dark());
        QVERIFY(tip->grab().toImage().pixelColor(tip->width() / 2, tip->height() - 2).lightness() < 80);
        saveRender(tip, QStringLiteral("tooltip-dark"));
        Theme::setAppearanceOverride(Appearance::light);
        QCOMPARE(tip->palette().color(QPalette::ToolTipBase), Theme::card.light());
        saveRender(tip, QStringLiteral("tooltip-light"));
        QToolTip::hideText();
    }

    void filterMenuBuildsItsItemsEachTimeItOpens()
    {
        int built = 0;
        QStringList chosen;
        FilterMenu menu(QStringLiteral("Sort"), false, [&](QMenu *m) {
            ++built;
            for (const QString &name : {QStringLiteral("Visibility"), QStringLiteral("Prompt")})
                m->addAction(name, [&chosen, name] { chosen << name; });
        });
        QVERIFY(menu.menu());
        emit menu.menu()->aboutToShow();
        emit menu.menu()->aboutToShow();
        QCOMPARE(built, 2);
        QCOMPARE(menu.menu()->actions().size(), 2);
        menu.menu()->actions().at(1)->trigger();
        QCOMPARE(chosen, QStringList{QStringLiteral("Prompt")});
    }
};

QTEST_MAIN(TestThemeViews)
#include "TestThemeViews.moc"
