/*
 * Builds the share-of-voice card, one row per kept voice: a fixed-width name, a bar, then the
 * percentage. Bars first paint as 6-point stubs. On the first show a coroutine waits 300 ms on
 * DemoClock, then sets the card's grown flag and repaints. Each bar reads that flag through
 * fillWidth on every paint, so one flag drives them all.
 */
#include "ui/intro/RevealCard.h"

#include "ui/intro/DemoClock.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// One bar: the inset track and the fill, sun for the brand and fog for the others.
class VoiceBar : public QWidget {
public:
    // The bar keeps the card rather than its own grown flag, so the card's one grow() reaches
    // every bar at once.
    VoiceBar(const RevealCard *card, Report::Voice voice, QWidget *parent = nullptr)
        : QWidget(parent), m_card(card), m_voice(std::move(voice))
    {
        setFixedHeight(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule(QRectF(rect())), Theme::inset.color());
        const qreal fill = RevealCard::fillWidth(width(), m_voice.visibility, m_card->grown());
        painter.fillPath(capsule(QRectF(0, 0, fill, height())), m_voice.isBrand ? Theme::sun.color() : Theme::fog.color());
    }

private:
    const RevealCard *m_card;
    Report::Voice m_voice;
};

// The QPointer turns null if the card is destroyed during the wait, and grow is then skipped
// instead of touching a deleted widget.
QCoro::Task<> growLater(QPointer<RevealCard> card, std::function<void(RevealCard *)> grow)
{
    co_await DemoClock::instance().sleep(std::chrono::milliseconds(300));
    if (card)
        grow(card.data());
}

} // namespace

RevealCard::RevealCard(Report report, QWidget *parent) : QWidget(parent), m_report(std::move(report))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel(Theme::card, 20, 18, 12, this);
    outer->addWidget(card);
    for (const Report::Voice &voice : rows(m_report)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *name = new TextBlock(voice.name, Theme::textFont(TextStyle::callout, voice.isBrand ? QFont::Bold : QFont::Normal),
                                   Theme::ink, TextFit::elided);
        name->setFixedWidth(120);
        name->setToolTip(plainToolTip(voice.name));
        row->addWidget(name);
        row->addWidget(new VoiceBar(this, voice), 1);
        auto *share = new TextBlock(QString::number(voice.visibility) + u'%', Theme::monoFont(13, voice.isBrand), Theme::ink,
                                    TextFit::line);
        share->setFixedWidth(44);
        share->setAlignment(Qt::AlignRight);
        row->addWidget(share);
        card->stack()->addLayout(row);
    }
}

// Zero-visibility competitors are dropped, the brand never is. Example: brand 0 %, A 0 %, B 30 %
// keeps brand and B. The scan stops once five rows are kept.
QList<Report::Voice> RevealCard::rows(const Report &report)
{
    QList<Report::Voice> kept;
    for (const Report::Voice &voice : report.shareOfVoice) {
        if (voice.isBrand || voice.visibility > 0)
            kept.append(voice);
        if (kept.size() == 5)
            break;
    }
    return kept;
}

qreal RevealCard::fillWidth(qreal width, int visibility, bool grown)
{
    // Example: width 200 at 40 % grown gives 80. At 1 % it gives 2, raised to the 6-point minimum
    // so a bar never vanishes.
    return grown ? std::max(width * visibility / 100.0, 6.0) : 6.0;
}

void RevealCard::grow()
{
    m_grown = true;
    // findChildren searches all descendants, so it reaches the bars nested inside the rounded
    // panel.
    for (QWidget *bar : findChildren<QWidget *>())
        bar->update();
}

void RevealCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the grow; showing the card again leaves the bars as they are.
    if (m_started)
        return;
    m_started = true;
    growLater(QPointer<RevealCard>(this), [](RevealCard *card) { card->grow(); });
}

} // namespace corvane
