#pragma once

// What every screen's render test checks and writes: no text cut short, every control reachable
// with Tab, and the screen in both appearances at device pixel ratio 2 in build/ui-renders.

#include "ui/Rendering.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>

namespace corvane::testing {

// Lays out what the last events changed: a view that changed in place has its layout requests
// still posted, and each can post another for its parent, a layer of widgets a round.
inline void layOutPendingChanges(int rounds = 4)
{
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Whether all of `widget` shows in the view of `area`.
inline bool showsWhole(const QScrollArea *area, const QWidget *widget)
{
    return area->viewport()->rect().contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
}

// Turns the wheel `notches` notches towards the user (away when negative) with the pointer at `at`
// in `widget`, as the window system delivers it: to the innermost widget under the pointer, from
// which what it leaves goes on to the widgets around it.
inline void turnWheel(QWidget *widget, QPoint at, int notches)
{
    QWidget *window = widget->window();
    const QPoint global = widget->mapToGlobal(at);
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        QWidget *under = window->childAt(window->mapFromGlobal(global));
        QWidget *target = under ? under : window;
        QWheelEvent event(target->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                          QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Straight to notify, as QTest sends its spontaneous events: sendEvent would unmark it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }
}

// Puts `view` on `page`, on the window background with `margin` points around it, and shows the
// page `width` points wide at the height the view asks for at that width.
inline void showOnPage(QWidget &page, QWidget *view, int width, int margin)
{
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(view);
    page.setAutoFillBackground(true);
    Theme::applyPalette(&page);
    const int height = page.heightForWidth(width);
    QVERIFY(height > 0);
    page.resize(width, height);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.height(), height);
}

// Every visible text block, styled text, text button and section title of `view` is at least as
// large as its text needs at the width it got.
inline void verifyNoTextCut(const QWidget &view)
{
    for (const TextBlock *block : view.findChildren<TextBlock *>()) {
        if (!block->isVisible())
            continue;
        const QString what = block->text() + QStringLiteral(" %1x%2").arg(block->width()).arg(block->height());
        if (block->hasHeightForWidth())
            QVERIFY2(block->height() >= block->heightForWidth(block->width()), qPrintable(what));
        else
            QVERIFY2(block->height() >= block->sizeHint().height(), qPrintable(what));
    }
    for (const StyledTextLabel *label : view.findChildren<StyledTextLabel *>()) {
        if (label->isVisible())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
    for (const TextButton *button : view.findChildren<TextButton *>()) {
        if (button->isVisible())
            QVERIFY2(button->height() >= button->heightForWidth(button->width()), qPrintable(button->label()));
    }
    for (const SectionTitle *title : view.findChildren<SectionTitle *>()) {
        if (title->isVisible())
            QVERIFY2(title->height() >= title->heightForWidth(title->width()),
                     qPrintable(QStringLiteral("section title %1x%2").arg(title->width()).arg(title->height())));
    }
}

// Whatever the length of the stored texts behind them, the texts of `view` and of every menu,
// field and block in it hold or lay out no more than `most` characters: those of a text block as
// laid out, of a label, a field, a text document, a button, a menu's and a picker's items as held,
// and a tooltip a few hundred.
inline void verifyTextsBounded(const QWidget &view, qsizetype most = 10000)
{
    for (const QWidget *widget : view.findChildren<QWidget *>()) {
        const QString what = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        QVERIFY2(widget->toolTip().size() < 2000, qPrintable(what + QStringLiteral(" tooltip")));
        qsizetype held = 0;
        if (const auto *block = qobject_cast<const TextBlock *>(widget)) {
            for (const QString &line : block->shownLines())
                held += line.size();
        } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            held = label->text().size();
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            held = field->text().size();
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            held = plain->document()->characterCount();
        } else if (const auto *rich = qobject_cast<const QTextEdit *>(widget)) {
            held = rich->document()->characterCount();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            held = button->text().size();
        } else if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
            for (const QAction *action : menu->actions())
                held = std::max(held, action->text().size());
        } else if (const auto *picker = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < picker->count(); ++i)
                held = std::max(held, picker->itemText(i).size());
        }
        QVERIFY2(held < most, qPrintable(what + u' ' + QString::number(held)));
    }
}

// Where `widget` lies in `top` with every scroll area holding it scrolled to its start.
inline QRect unscrolledPlace(const QWidget *widget, const QWidget *top)
{
    QPoint at;
    for (const QWidget *w = widget; w && w != top; w = w->parentWidget()) {
        const QWidget *viewport = w->parentWidget();
        const auto *area = viewport ? qobject_cast<const QScrollArea *>(viewport->parentWidget()) : nullptr;
        if (!area || area->widget() != w)
            at += w->pos();
    }
    return QRect(at, widget->size());
}

// Whether `next` reads after `last`: where they part in the tree of widgets, the part holding
// `next` is below the one holding `last` or beside it on its row (scrolling moves both alike).
inline bool readsAfter(const QWidget *next, const QWidget *last)
{
    QList<const QWidget *> lastPath;
    for (const QWidget *w = last; w; w = w->parentWidget())
        lastPath.prepend(w);
    QList<const QWidget *> nextPath;
    for (const QWidget *w = next; w; w = w->parentWidget())
        nextPath.prepend(w);
    qsizetype at = 0;
    while (at < lastPath.size() && at < nextPath.size() && lastPath[at] == nextPath[at])
        ++at;
    if (at == lastPath.size() || at == nextPath.size())
        return true;
    return nextPath[at]->geometry().center().y() >= lastPath[at]->geometry().top();
}

// The control Tab should start from in `window`: the leftmost on the top row (a scroll area is a
// way to its controls, not one).
inline QWidget *firstControl(QWidget &window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled()
            && !qobject_cast<QScrollArea *>(w))
            controls.append(w);
    }
    if (controls.isEmpty())
        return nullptr;
    const auto top = *std::min_element(controls.cbegin(), controls.cend(), [&](QWidget *a, QWidget *b) {
        return unscrolledPlace(a, &window).top() < unscrolledPlace(b, &window).top();
    });
    const int row = unscrolledPlace(top, &window).center().y();
    QWidget *first = top;
    for (QWidget *w : std::as_const(controls)) {
        const QRect place = unscrolledPlace(w, &window);
        if (place.top() <= row && place.bottom() >= row && place.left() < unscrolledPlace(first, &window).left())
            first = w;
    }
    return first;
}

// Presses Tab from the first control of `window` until the focus comes back to it: each control
// reached lies below the last one or beside it on its row, and shows whole in every scroll area
// holding it, the first one too when Tab comes back to it. `reached` gets the controls in turn.
inline void verifyTabGoesTopToBottom(QWidget &window, QList<QWidget *> &reached, int limit = 600)
{
    QWidget *first = firstControl(window);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    const QWidget *last = first;
    for (int step = 0; step < limit; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        const auto name = [focused] {
            const auto *button = qobject_cast<const QAbstractButton *>(focused);
            return QStringLiteral("%1 \"%2\"")
                .arg(QString::fromLatin1(focused->metaObject()->className()),
                     button && !button->text().isEmpty() ? button->text() : focused->accessibleName());
        };
        QVERIFY2(window.isAncestorOf(focused), qPrintable(name()));
        // A scroll area draws no focus of its own.
        QVERIFY2(!qobject_cast<QScrollArea *>(focused), qPrintable(name()));
        if (focused != first) {
            QVERIFY2(readsAfter(focused, last), qPrintable(name() + QStringLiteral(" above the last stop")));
            reached.append(focused);
            last = focused;
        }
        for (QWidget *w = focused->parentWidget(); w && w != &window; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(focused))
                continue;
            QTRY_VERIFY2(
                area->viewport()->rect().contains(QRect(focused->mapTo(area->viewport(), QPoint()), focused->size())),
                qPrintable(name() + QStringLiteral(" out of view")));
        }
        if (focused == first)
            return;
    }
    QFAIL("Tab never came back to the first control");
}

// Every button of `view` takes focus from the Tab key.
inline void verifyTabReachesButtons(const QWidget &view)
{
    for (const QAbstractButton *button : view.findChildren<QAbstractButton *>())
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->accessibleName()));
}

// Draws `page`, already laid out, on the window background in the light and then the dark
// appearance, writes build/ui-renders/<name>.png and <name>-dark.png at device pixel ratio 2, and
// hands each image to `check`.
inline void writeLightAndDark(QWidget &page, const QString &name, const std::function<void(const QImage &)> &check = {})
{
    const QDir out(qEnvironmentVariable("CORVANE_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/ui-renders"));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::setAppearanceOverride(appearance);
        // What the last events changed is drawn as it shows.
        layOutPendingChanges();
        QImage image(page.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Theme::background.color());
        page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString file = name + (appearance == Appearance::dark ? QStringLiteral("-dark.png") : QStringLiteral(".png"));
        QVERIFY(image.save(out.filePath(file)));
        if (check)
            check(image);
    }
    Theme::setAppearanceOverride(Appearance::light);
}

// Writes `page` in light and dark with `control` unfocused, as <name>, and then focused from the
// keyboard, as <name>-focused, and checks that what the focus draws round the control's edge (the
// theme's ring) stands out from what lay there by 3 : 1 or more in both appearances. The page is
// shown and its window active.
inline void verifyFocusStandsOut(QWidget &page, QWidget *control, const QString &name)
{
    if (control->hasFocus())
        control->clearFocus();
    QList<QImage> before;
    writeLightAndDark(page, name, [&before](const QImage &image) { before << image; });
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(Focus::shown(control));
    // At device pixel ratio 2, the ring's width inside the control's edge.
    const QRect box(2 * control->mapTo(&page, QPoint()), 2 * control->size());
    const int band = 2 * int(Focus::ringWidth);
    qsizetype drawn = 0;
    writeLightAndDark(page, name + QStringLiteral("-focused"), [&](const QImage &image) {
        const qsizetype at = drawn++;
        const double change = strongestChange(image, before.at(at), box, band);
        QVERIFY2(change >= 3, qPrintable(QStringLiteral("%1 in %2: %3 : 1")
                                             .arg(name, at == 0 ? QStringLiteral("light") : QStringLiteral("dark"))
                                             .arg(change, 0, 'f', 2)));
    });
    QCOMPARE(drawn, 2);
}

} // namespace corvane::testing
