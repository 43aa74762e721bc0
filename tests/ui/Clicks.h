#pragma once

// Clicks of the view tests: a control clicked as a user clicks, and a pick from a button's menu.

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace corvane::testing {

// Clicks the middle of `target`: at once, the press and the release delivered straight to it, or as
// a user clicks, through the window, with what the press set off handled before the release.
inline void click(QWidget *target, bool asAUserClicks)
{
    const QPoint middle = target->rect().center();
    if (!asAUserClicks) {
        QTest::mouseClick(target, Qt::LeftButton, {}, middle);
        return;
    }
    QWidget *window = target->window();
    const QPoint at = target->mapTo(window, middle);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
}

// Clicks a tag menu's button as click() does and picks `item` from the menu it opens. As a user
// clicks, the button comes up while the menu is open, and what the release set off is handled
// before the pick, which a user makes a moment later.
inline void pickFromTagMenu(QPushButton *button, const QString &item, bool asAUserClicks)
{
    QWidget *window = button->window();
    const QPoint at = button->mapTo(window, button->rect().center());
    bool picked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        if (asAUserClicks) {
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == item)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
        picked = true;
    });
    poll.start(5);
    if (asAUserClicks)
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(picked);
}

} // namespace corvane::testing
