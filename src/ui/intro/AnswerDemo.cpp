/*
 * Builds a card with a question bubble and one hidden row per answer line, then reveals the rows
 * one at a time after the widget is first shown. A line with a reason becomes a numbered mark
 * beside a NamedLine. A line without one becomes an unnumbered mark beside a muted display-font
 * name. The play() coroutine times the reveal through DemoClock and calls reveal() with a growing
 * count, stopping if the widget is destroyed in the meantime.
 */
#include "ui/intro/AnswerDemo.h"

#include "ui/intro/DemoClock.h"
#include "ui/report/NamedMark.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The name in bold followed by ", " and the reason in muted text, on one line.
class NamedLine : public QWidget {
public:
    NamedLine(QString name, QString reason, QWidget *parent = nullptr)
        : QWidget(parent), m_name(std::move(name)), m_reason(QStringLiteral(", ") + reason)
    {
        setAccessibleName(m_name + m_reason);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics bold(nameFont()), plain(reasonFont());
        // The natural width is the bold name plus the reason, and the height is one bold line, so
        // the widget never asks for a second line.
        return QSize(bold.horizontalAdvance(m_name) + plain.horizontalAdvance(m_reason), bold.height());
    }
    // A zero minimum width lets layouts squeeze the line; paintEvent elides the text instead of
    // wrapping it.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics bold(nameFont());
        const int baseline = bold.ascent();
        painter.setFont(nameFont());
        painter.setPen(Theme::ink.color());
        // The name is elided first against the full width; the reason then gets only what is left,
        // clamped at 0, so a long name can push the reason out entirely.
        const QString name = bold.elidedText(m_name, Qt::ElideRight, width());
        painter.drawText(QPointF(0, baseline), name);
        const int left = bold.horizontalAdvance(name);
        painter.setFont(reasonFont());
        painter.setPen(Theme::muted.color());
        painter.drawText(QPointF(left, baseline),
                         QFontMetrics(reasonFont()).elidedText(m_reason, Qt::ElideRight, std::max(0, width() - left)));
    }

private:
    static QFont nameFont() { return Theme::textFont(TextStyle::body, QFont::Bold); }
    static QFont reasonFont() { return Theme::textFont(TextStyle::body); }

    QString m_name;
    QString m_reason;
};

QCoro::Task<> play(QPointer<AnswerDemo> demo, int count, std::function<void(AnswerDemo *, int)> reveal)
{
    for (int i = 1; i <= count; ++i) {
        // The first line waits 500 ms and each later one 900 ms; with the three default lines, the
        // last appears 500 + 900 + 900 = 2300 ms after the first show.
        co_await DemoClock::instance().sleep(std::chrono::milliseconds(i == 1 ? 500 : 900));
        // The QPointer turns null if the demo is destroyed during a sleep, so the loop ends
        // without touching it.
        if (!demo)
            co_return;
        reveal(demo.data(), i);
    }
}

} // namespace

QList<AnswerDemo::Line> AnswerDemo::defaultLines()
{
    return {{QStringLiteral("HubSpot"), QStringLiteral("the easiest place to start for a small agency")},
            {QStringLiteral("Pipedrive"), QStringLiteral("if your team lives in its sales pipeline")},
            {QStringLiteral("Your brand?"), QString()}};
}

AnswerDemo::AnswerDemo(QList<Line> lines, QWidget *parent) : QWidget(parent), m_lines(std::move(lines))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel(Theme::card, 20, 18, 12, this);
    outer->addWidget(card);

    auto *bubbleRow = new QHBoxLayout;
    bubbleRow->addStretch(1);
    auto *bubble = new RoundedPanel(Theme::inset, 16, 0, 0);
    bubble->stack()->setContentsMargins(14, 9, 14, 9);
    bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    bubble->stack()->addWidget(new TextBlock(QString::fromUtf8(question), Theme::textFont(TextStyle::callout), Theme::ink,
                                             TextFit::line));
    bubbleRow->addWidget(bubble);
    card->stack()->addLayout(bubbleRow);

    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        if (!line.second.isEmpty()) {
            // Named rows are numbered by position from 1, so the first line gets mark 1 even if an
            // unnamed line comes before a later one.
            layout->addWidget(new NamedMark(int(i + 1), 22));
            layout->addWidget(new NamedLine(line.first, line.second), 1);
        } else {
            layout->addWidget(new NamedMark(std::nullopt, 22));
            layout->addWidget(new TextBlock(line.first, Theme::displayFont(18, 700), Theme::muted, TextFit::elided), 1);
        }
        // Hidden rows keep their place, so the card does not grow as they come in.
        QSizePolicy keep = row->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        row->setSizePolicy(keep);
        row->setVisible(false);
        card->stack()->addWidget(row);
        m_rows.append(row);
    }
}

void AnswerDemo::reveal(int count)
{
    m_shown = count;
    // Rows with an index below count are shown and the rest hidden: reveal(2) shows rows 0 and 1,
    // so a smaller count also hides rows again.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setVisible(i < m_shown);
}

void AnswerDemo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts playback; hiding and showing again leaves the rows as they are.
    if (m_started)
        return;
    m_started = true;
    play(QPointer<AnswerDemo>(this), int(m_lines.size()), [](AnswerDemo *demo, int i) { demo->reveal(i); });
}

} // namespace corvane
