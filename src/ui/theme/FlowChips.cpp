#include "ui/theme/FlowChips.h"

#include "ui/theme/Capsule.h"
#include "ui/theme/TextBlock.h"

#include <QStyle>

#include <algorithm>

namespace corvane {

namespace {
constexpr int chipSpacing = 6;
} // namespace

FlowChips::FlowChips(QList<Chip> chips, QWidget *parent) : QWidget(parent), m_chips(std::move(chips))
{
    for (const Chip &chip : std::as_const(m_chips)) {
        const Capsule::Style style = chip.emphasised ? Capsule::Style::highlight : Capsule::Style::tag;
        auto *capsule = new Capsule(style, chip.text, QString(), this);
        // A chip narrows down to "…" alone before the row would widen its host.
        const int cut = Capsule(style, QStringLiteral("\u2026")).sizeHint().width();
        capsule->setMinimumWidth(std::min(capsule->sizeHint().width(), cut));
        m_capsules.append(capsule);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FlowChips::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const Capsule *capsule : m_capsules) {
        width += capsule->sizeHint().width();
        height = std::max(height, capsule->sizeHint().height());
    }
    return QSize(width + chipSpacing * std::max<int>(0, int(m_capsules.size()) - 1), height);
}

QSize FlowChips::minimumSizeHint() const
{
    int width = 0;
    for (const Capsule *capsule : m_capsules)
        width += capsule->minimumWidth();
    return QSize(width + chipSpacing * std::max<int>(0, int(m_capsules.size()) - 1), sizeHint().height());
}

QList<int> FlowChips::chipWidths(const QList<int> &natural, const QList<int> &least, int room)
{
    // The longest chips give way first: every chip keeps its own width up to a common cap, the
    // largest cap at which the row fits (none below its least width).
    const auto total = [&](int cap) {
        int sum = 0;
        for (qsizetype i = 0; i < natural.size(); ++i)
            sum += std::max(least[i], std::min(natural[i], cap));
        return sum;
    };
    const int widest = natural.isEmpty() ? 0 : *std::max_element(natural.begin(), natural.end());
    int low = 0;
    int high = widest;
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (total(cap) <= room)
            low = cap;
        else
            high = cap - 1;
    }
    QList<int> widths;
    for (qsizetype i = 0; i < natural.size(); ++i)
        widths.append(std::max(least[i], std::min(natural[i], low)));
    return widths;
}

void FlowChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QList<int> natural;
    QList<int> least;
    for (const Capsule *capsule : std::as_const(m_capsules)) {
        natural.append(capsule->sizeHint().width());
        least.append(capsule->minimumWidth());
    }
    const int room = width() - chipSpacing * std::max<int>(0, int(m_capsules.size()) - 1);
    const QList<int> widths = chipWidths(natural, least, room);
    int x = 0;
    for (qsizetype i = 0; i < m_capsules.size(); ++i) {
        Capsule *capsule = m_capsules[i];
        const int h = capsule->sizeHint().height();
        const QRect box(x, (height() - h) / 2, widths[i], h);
        capsule->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
        // A chip cut short shows its whole text on hover.
        capsule->setToolTip(widths[i] < natural[i] ? plainToolTip(capsule->text()) : QString());
        x += widths[i] + chipSpacing;
    }
}

} // namespace corvane
