#pragma once

#include "app/LiveCheck.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <memory>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class AppModel;
class CheckSession;

// A count as a short text: "999", "1k", "1000k", "2.3M".
QString formatCount(qint64 count);
// Seconds as minutes and seconds, "62:05"; an interval below zero (the clock set back) is "0:00".
QString formatElapsed(double seconds);

// The live view of one check, the content of the check sheet: which assistant and models are asked,
// how far the check is, how often the brand was named so far against the last check, what the check
// costs, the newest answers, and the buttons to stop it, to send it to the background or, once
// finished, to see the forecast. Everything comes from the check session's live check (and the
// plan's use of today). The sheet is built once for a check and changes in place as the check goes
// on, its time line every second. With no live check it asks the session to put the sheet away.
class CheckSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int minimumHeight = 560;

    // The check followed is `checks`'; the model opens its project and counts the plan's usage.
    CheckSheet(AppModel &model, CheckSession &checks, QWidget *parent = nullptr);
    ~CheckSheet() override;

    // The time text at `now`: the elapsed time and, while it can be estimated, the time left.
    static QString timeLine(const LiveCheck &live, const QDateTime &now);

    // The scrolling content, for renders that show all of it.
    QWidget *content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Parts;

    void refresh();
    void build(const LiveCheck &live);
    void updateButtons(const LiveCheck &live);
    void tick();
    void finish();
    void dismissIfEmpty();

    AppModel &m_model;
    CheckSession &m_checks;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_bar;
    QPushButton *m_stop;
    QPushButton *m_background;
    QPushButton *m_finish;
    std::unique_ptr<Parts> m_parts; // none between checks
    QTimer m_clock;
};

} // namespace corvane
