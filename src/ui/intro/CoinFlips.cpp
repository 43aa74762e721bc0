/*
 * Animates ten askings of one question as a row of marks that reshuffles and then settles on the
 * final marks it was given. MarkRow paints directly from the owner's m_marks through a pointer, so
 * setMarks() only replaces the list and asks the strip to repaint. On first show, the flip()
 * coroutine ticks six times, 260 ms apart. The first five ticks draw random marks, and the sixth
 * settles, swapping the blank line for the result line.
 */
#include "ui/intro/CoinFlips.h"

#include "ui/intro/DemoClock.h"
#include "ui/report/NamedMark.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int markCount = 10;
constexpr qreal markSize = 28;

// The ten marks, 8 points apart, drawn in one widget so a reshuffle repaints once.
class MarkRow : public QWidget {
public:
    explicit MarkRow(const QList<CoinFlips::Mark> *marks, QWidget *parent = nullptr) : QWidget(parent), m_marks(marks)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Ten 28-pixel marks with nine 8-pixel gaps give 280 + 72 = 352 by 28 pixels.
        return QSize(int(markCount * markSize + (markCount - 1) * 8), int(markSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The row paints at most ten marks and stops early if the list is shorter; extra marks are
        // ignored.
        for (int k = 0; k < markCount && k < m_marks->size(); ++k)
            NamedMark::paint(painter, QRectF(k * (markSize + 8), 0, markSize, markSize), m_marks->at(k));
    }

private:
    const QList<CoinFlips::Mark> *m_marks;
};

QCoro::Task<> flip(QPointer<CoinFlips> flips, std::function<void(CoinFlips *, int)> pass)
{
    for (int p = 0; p < 6; ++p) {
        co_await DemoClock::instance().sleep(std::chrono::milliseconds(260));
        // The QPointer turns null if the widget is destroyed during a sleep, and the pass is then
        // skipped.
        if (!flips)
            co_return;
        pass(flips.data(), p);
    }
}

} // namespace

CoinFlips::CoinFlips(QList<Mark> final, QWidget *parent)
    : QWidget(parent), m_final(std::move(final)), m_marks(markCount, std::nullopt)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel(Theme::card, 20, 18, 14, this);
    outer->addWidget(card);
    card->stack()->addWidget(new TextBlock(QStringLiteral("\u201Cbest caption app for noisy restaurants?\u201D, asked 10 times"),
                                           Theme::textFont(TextStyle::callout), Theme::muted));
    // The strip keeps the address of m_marks, so every later change goes through setMarks() on
    // that same list.
    m_strip = new MarkRow(&m_marks);
    card->stack()->addWidget(m_strip, 0, Qt::AlignLeft);
    // The line is a blank of the same height until settled, so the card does not grow then.
    m_blank = new TextBlock(QStringLiteral(" "), Theme::displayFont(20, 700), Theme::ink);
    card->stack()->addWidget(m_blank);
    m_result = new TextBlock(QStringLiteral("Named in 6 of 10 answers. A coin flip."), Theme::displayFont(20, 700), Theme::ink);
    m_result->setVisible(false);
    card->stack()->addWidget(m_result);
    setAccessibleName(QStringLiteral("Ten answers to the same question"));
}

QString CoinFlips::resultLine() const
{
    return m_settled ? QStringLiteral("Named in 6 of 10 answers. A coin flip.") : QStringLiteral(" ");
}

QList<CoinFlips::Mark> CoinFlips::randomMarks()
{
    QList<Mark> marks;
    for (int i = 0; i < markCount; ++i) {
        // Each mark is empty on even odds; otherwise it is 1, 2 or 3, because bounded() excludes
        // its upper end.
        if (QRandomGenerator::global()->bounded(2) == 0)
            marks.append(std::nullopt);
        else
            marks.append(QRandomGenerator::global()->bounded(1, 4));
    }
    return marks;
}

void CoinFlips::setMarks(const QList<Mark> &marks)
{
    m_marks = marks;
    m_strip->update();
}

void CoinFlips::settle()
{
    setMarks(m_final);
    m_settled = true;
    m_blank->setVisible(false);
    m_result->setVisible(true);
}

void CoinFlips::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    flip(QPointer<CoinFlips>(this), [](CoinFlips *flips, int p) {
        // Passes 0 to 4 reshuffle and pass 5 settles, so the result appears 6 × 260 = 1560 ms
        // after the first show.
        if (p < 5)
            flips->setMarks(randomMarks());
        else
            flips->settle();
    });
}

} // namespace corvane
