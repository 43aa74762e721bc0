#include "ui/theme/FlowChips.h"

#include "ui/theme/Capsule.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/TextBlock.h"

#include <QEvent>

#include <algorithm>

namespace corvane {

FlowChips::FlowChips(QList<Chip> chips, QWidget *parent) : QWidget(parent), m_chips(std::move(chips))
{
    auto *flow = new FlowLayout(6, this);
    for (const Chip &chip : std::as_const(m_chips)) {
        const Capsule::Style style = chip.emphasised ? Capsule::Style::highlight : Capsule::Style::tag;
        auto *capsule = new Capsule(style, chip.text);
        // A chip wider than the row narrows down to "…" alone before it would widen its host.
        const int cut = Capsule(style, QStringLiteral("\u2026")).sizeHint().width();
        capsule->setMinimumWidth(std::min(capsule->sizeHint().width(), cut));
        capsule->installEventFilter(this);
        flow->addWidget(capsule);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool FlowChips::eventFilter(QObject *watched, QEvent *event)
{
    // A chip cut short shows its whole text on hover.
    if (event->type() == QEvent::Resize) {
        if (auto *capsule = qobject_cast<Capsule *>(watched))
            capsule->setToolTip(capsule->width() < capsule->sizeHint().width() ? plainToolTip(capsule->text())
                                                                               : QString());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
