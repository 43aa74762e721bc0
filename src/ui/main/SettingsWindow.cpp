#include "SettingsWindow.h"

#include "ui/theme/Theme.h"

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

namespace corvane {

SettingsWindow::SettingsWindow(AppModel &, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(520, 360);
    Theme::applyPalette(this);
    // A settings window closes as a dialog does, with Esc, and as a document window does.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

void SettingsWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background.color());
    painter.setFont(Theme::textFont(TextStyle::body));
    painter.setPen(Theme::muted.color());
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Settings aren't available in this build yet."));
}

void SettingsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace corvane
