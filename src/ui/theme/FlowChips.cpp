#include "ui/theme/FlowChips.h"

#include "ui/theme/Capsule.h"
#include "ui/theme/FlowLayout.h"

namespace corvane {

FlowChips::FlowChips(QList<Chip> chips, QWidget *parent) : QWidget(parent), m_chips(std::move(chips))
{
    auto *flow = new FlowLayout(6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Chip &chip : std::as_const(m_chips))
        flow->addWidget(new Capsule(chip.emphasised ? Capsule::Style::highlight : Capsule::Style::tag, chip.text));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

} // namespace corvane
