/*
 * Shows the first check's progress: a ring subclass paints the whole percentage and "asked" in its
 * middle, and under it one prompt, picked by splitting 0...1 evenly over the prompts. setProgress
 * updates the ring and its accessible name every time, but rebuilds the prompt line only when its
 * index changes. percent and promptIndex are static and clamp NaN and out-of-range progress
 * themselves.
 */
#include "ui/intro/FirstCheckProgress.h"

#include "ui/theme/ClearLayout.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace {

// The theme's large ring with the percentage and "asked" in its middle.
class Ring : public ProgressRing {
public:
    explicit Ring(double progress, QWidget *parent = nullptr) : ProgressRing(RingStyle::hero(), parent)
    {
        setProgress(progress);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ProgressRing::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont number = Theme::displayFont(44, 800);
        number.setStyleStrategy(QFont::PreferAntialias);
        const QFont caption = Theme::textFont(TextStyle::callout);
        const QFontMetrics numberMetrics(number), captionMetrics(caption);
        // Height of both lines plus a 2-pixel gap; top centres the pair vertically in the ring.
        const int total = numberMetrics.height() + 2 + captionMetrics.height();
        const qreal top = (height() - total) / 2.0;
        painter.setFont(number);
        painter.setPen(Theme::ink.color());
        painter.drawText(QRectF(0, top, width(), numberMetrics.height()), Qt::AlignCenter,
                         QString::number(FirstCheckProgress::percent(progress().value_or(0))) + u'%');
        painter.setFont(caption);
        painter.setPen(Theme::muted.color());
        painter.drawText(QRectF(0, top + numberMetrics.height() + 2, width(), captionMetrics.height()), Qt::AlignCenter,
                         QStringLiteral("asked"));
    }
};

} // namespace

FirstCheckProgress::FirstCheckProgress(double progress, QStringList prompts, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_prompts(std::move(prompts))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(22);
    m_ring = new Ring(m_progress);
    // The number is painted, not a text widget, so the accessible name carries it.
    m_ring->setAccessibleName(QStringLiteral("%1% asked").arg(percent(m_progress)));
    layout->addWidget(m_ring, 0, Qt::AlignHCenter);
    // The holder spans the page and centres the prompt in it: a block narrowed by its alignment
    // would be measured at the page's width and lose the lines it needs at its own.
    m_promptHolder = new QWidget;
    auto *holding = new QHBoxLayout(m_promptHolder);
    holding->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_promptHolder);
    // Hidden without prompts; showPrompt then returns early as well.
    m_promptHolder->setVisible(!m_prompts.isEmpty());
    showPrompt();
}

void FirstCheckProgress::setProgress(double progress)
{
    // The prompt line is rebuilt only on a change of index: with 4 prompts, 0.30 to 0.45 stays on
    // index 1, while 0.50 moves to index 2.
    const std::optional<int> before = promptIndex(m_progress, m_prompts.size());
    m_progress = progress;
    m_ring->setProgress(m_progress);
    m_ring->setAccessibleName(QStringLiteral("%1% asked").arg(percent(m_progress)));
    if (promptIndex(m_progress, m_prompts.size()) != before)
        showPrompt();
}

int FirstCheckProgress::percent(double progress)
{
    if (!std::isfinite(progress))
        return 0;
    // Truncated, not rounded: 0.999 gives 99, 1.7 gives 100, -0.2 gives 0.
    return int(std::clamp(progress, 0.0, 1.0) * 100);
}

std::optional<int> FirstCheckProgress::promptIndex(double progress, qsizetype count)
{
    if (count <= 0)
        return std::nullopt;
    // NaN and infinities count as 0, the first prompt.
    const double clamped = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The min keeps full progress on the last prompt: 4 prompts at 1.0 give 4, kept to 3.
    return int(std::min<qsizetype>(count - 1, qsizetype(clamped * double(count))));
}

QString FirstCheckProgress::shownPrompt() const
{
    const std::optional<int> index = promptIndex(m_progress, m_prompts.size());
    // Empty when promptIndex has no index, that is without prompts.
    return index ? QStringLiteral("\u201C") + m_prompts.at(*index) + QStringLiteral("\u201D") : QString();
}

void FirstCheckProgress::showPrompt()
{
    if (m_prompts.isEmpty())
        return;
    auto *prompt = new TextBlock(shownPrompt(), Theme::textFont(TextStyle::callout), Theme::muted);
    prompt->setAlignment(Qt::AlignHCenter);
    prompt->setMaximumWidth(promptWidth);
    // The holder's layout is the QHBoxLayout set on it in the constructor.
    auto *holding = static_cast<QHBoxLayout *>(m_promptHolder->layout());
    // The old prompt goes, then a stretch on each side centres the new one, which grows to at most
    // promptWidth.
    clearLayout(holding);
    holding->addStretch();
    holding->addWidget(prompt, 1);
    holding->addStretch();
}

} // namespace corvane
