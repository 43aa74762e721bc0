#include "SettingsWindow.h"

#include "SettingsView.h"
#include "app/AppModel.h"
#include "ui/theme/Divider.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane {

SettingsWindow::SettingsWindow(AppModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window), m_view(new SettingsView(model))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    Theme::applyPalette(this);
    setAutoFillBackground(true);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    // The notice comes and goes under the scrolling form, so nothing in it moves: the form keeps
    // its width whether the shorter view needs a scroll bar or not.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("noticeBar"));
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(new Divider);
    QWidget *notice = m_view->takeNoticeLine();
    notice->setContentsMargins(20, 10, 20, 12);
    barLayout->addWidget(notice);
    layout->addWidget(bar);
    m_view->setMaximumWidth(SettingsView::formWidth);
    auto follow = [bar, notice] { bar->setVisible(!notice->isHidden()); };
    connect(&model, &AppModel::noticeChanged, bar, follow);
    follow();

    const int width = SettingsView::formWidth + scroll->verticalScrollBar()->sizeHint().width();
    setMinimumWidth(width);
    resize(width, std::min(m_view->heightForWidth(SettingsView::formWidth), 760));

    // A settings window closes as a dialog does, with Esc, and as a document window does.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

void SettingsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace corvane
