#include "CheckSheetPlaceholder.h"

#include "analysis/Bidi.h"
#include "app/AppModel.h"
#include "ui/theme/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

CheckSheetPlaceholder::CheckSheetPlaceholder(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_title(new QLabel(this))
    , m_progress(new QLabel(this))
{
    // Plain text keeps a brand name from being read as rich-text markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::displayFont(17, 700));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->setFont(Theme::textFont(TextStyle::body));

    auto *stop = new QPushButton(QStringLiteral("Stop"), this);
    auto *background = new QPushButton(QStringLiteral("Run in Background"), this);
    background->setDefault(true);
    connect(stop, &QPushButton::clicked, this, [this] { m_model.stopCheck(); });
    connect(background, &QPushButton::clicked, this, [this] {
        // qobject_cast gives null when the top-level window is not a QDialog, and then the button
        // does nothing.
        if (auto *sheet = qobject_cast<QDialog *>(window()))
            sheet->accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    buttons->addWidget(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_progress);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(420, 180);

    connect(&model, &AppModel::liveChanged, this, &CheckSheetPlaceholder::refresh);
    // Fills the labels at once instead of waiting for the model's first signal.
    refresh();
}

void CheckSheetPlaceholder::refresh()
{
    const auto &live = m_model.live();
    // With no live check, the progress line shows the model's running text, or stays empty when it
    // has none.
    if (!live) {
        m_title->setText(QStringLiteral("Check"));
        m_progress->setText(m_model.running().value_or(QString()));
        return;
    }
    m_title->setText(isolated(live->brand) + QStringLiteral(" on ") + live->assistant);
    // A finished check with no saved count reads "Done: 0 answers saved."; a running one with done
    // 3 and total 10 reads "3 of 10".
    m_progress->setText(live->finishedAt ? QStringLiteral("Done: %1 answers saved.").arg(live->saved.value_or(0))
                                         : QStringLiteral("%1 of %2").arg(live->done).arg(live->total));
}

} // namespace corvane
