#pragma once

// What every screen's render test checks and writes: no text cut short, every control reachable
// with Tab, and the screen in both appearances at device pixel ratio 2 in build/ui-renders.

#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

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

// Every visible text block, styled text and text button of `view` is at least as large as its text
// needs at the width it got.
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

} // namespace corvane::testing
