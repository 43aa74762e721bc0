/*
 * Shows a card of fixed research steps whose indicators move along on a timer, not with any real
 * progress. Each TickerLine reads its state from the ticker through indicator(), where m_done is
 * the number of finished lines. The first show starts an 80 ms spin timer and a coroutine that
 * raises m_done every 9 seconds on DemoClock, so the lines turn from waiting to working to done.
 */
#include "ui/intro/ResearchTicker.h"

#include "ui/intro/DemoClock.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace corvane {

namespace {

// One line: its 22-point indicator and its text 12 points after it, drawn from the ticker's state.
class TickerLine : public QWidget {
public:
    // `spin` points at the ticker's m_spin and is read on every paint, so the line stores no spin
    // state of its own.
    TickerLine(const ResearchTicker *ticker, int line, QString text, const int *spin, QWidget *parent = nullptr)
        : QWidget(parent), m_ticker(ticker), m_line(line), m_text(std::move(text)), m_spin(spin)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(m_text);
    }
    QSize sizeHint() const override
    {
        const QFont font = Theme::textFont(TextStyle::body);
        const QFontMetrics metrics(font);
        // The 34 points are the 22-point indicator plus the 12-point gap before the text.
        return QSize(34 + metrics.horizontalAdvance(showablePart(m_text, font, QWIDGETSIZE_MAX)),
                     std::max(22, metrics.height()));
    }
    QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = Theme::textFont(TextStyle::body);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        // Lines not yet reached are drawn muted; working and done lines use ink.
        painter.setPen(m_ticker->indicator(m_line) == ResearchTicker::Indicator::waiting ? Theme::muted.color()
                                                                                        : Theme::ink.color());
        painter.drawText(QRectF(34, 0, width() - 34, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         elided(m_text, font, width() - 34));
        painter.translate(0, (height() - 22) / 2.0);
        switch (m_ticker->indicator(m_line)) {
        case ResearchTicker::Indicator::done:
            Symbols::draw(painter, QStringLiteral("checkmark.circle.fill"), QRectF(2, 2, 18, 18), Theme::ink.color(),
                          Theme::ink.color());
            break;
        case ResearchTicker::Indicator::working: {
            // The theme's spinner, its arc a little longer than usual, turning while it waits.
            RingStyle spinner = RingStyle::spinner(16);
            spinner.busySpan = 110;
            // m_spin runs from 0 to 11, so the value passed steps 0, 30, … 330 and then wraps.
            ProgressRing::paint(painter, QRectF(3, 3, 16, 16), spinner, std::nullopt, *m_spin * 30);
            break;
        }
        case ResearchTicker::Indicator::waiting: {
            QPen ring(Theme::fog.color(), 1.5);
            painter.setPen(ring);
            painter.drawEllipse(QRectF(4.75, 4.75, 12.5, 12.5));
            break;
        }
        }
    }

private:
    const ResearchTicker *m_ticker;
    int m_line;
    QString m_text;
    const int *m_spin;
};

// The loop ends when the ticker is destroyed or when `tick` returns false.
QCoro::Task<> tickAlong(QPointer<ResearchTicker> ticker, std::function<bool(ResearchTicker *)> tick)
{
    for (;;) {
        co_await DemoClock::instance().sleep(std::chrono::seconds(9));
        if (!ticker || !tick(ticker.data()))
            co_return;
    }
}

} // namespace

ResearchTicker::ResearchTicker(QString host, QWidget *parent) : QWidget(parent), m_host(std::move(host))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel(Theme::card, 20, 18, 14, this);
    outer->addWidget(card);
    const QStringList texts = lines(m_host);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *row = new TickerLine(this, int(i), texts.at(i), &m_spin);
        card->stack()->addWidget(row);
        m_rows.append(row);
    }
}

QStringList ResearchTicker::lines(const QString &host)
{
    return {QStringLiteral("Reading ") + host, QStringLiteral("Working out what you sell and who buys it"),
            QStringLiteral("Finding the competitors buyers compare you with"),
            QStringLiteral("Writing prompts the way customers ask"),
            QStringLiteral("Leaving your brand name out of every prompt")};
}

ResearchTicker::Indicator ResearchTicker::indicator(int line) const
{
    if (line < m_done)
        return Indicator::done;
    return line == m_done ? Indicator::working : Indicator::waiting;
}

void ResearchTicker::tick()
{
    for (QWidget *row : std::as_const(m_rows))
        row->update();
}

void ResearchTicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_started makes this a first-show-only start: showing the ticker again neither restarts the
    // timer nor adds a second coroutine.
    if (m_started)
        return;
    m_started = true;
    m_spinTimer = startTimer(80);
    tickAlong(QPointer<ResearchTicker>(this), [](ResearchTicker *ticker) {
        ++ticker->m_done;
        ticker->tick();
        return ticker->m_done <= 3;
    });
}

void ResearchTicker::timerEvent(QTimerEvent *event)
{
    // Other timers go to the base class; only the spin timer is handled here.
    if (event->timerId() != m_spinTimer)
        return QWidget::timerEvent(event);
    // Only the working row is repainted each step; once m_done reaches the row count, no row is.
    m_spin = (m_spin + 1) % 12;
    if (m_done < m_rows.size())
        m_rows.at(m_done)->update();
}

} // namespace corvane
