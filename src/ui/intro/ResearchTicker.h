#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane {

// A timed checklist shown while a website is researched: one line in progress, those before it
// ticked off and those after it waiting. It moves on every 9 seconds and stops on the last line;
// it does not know how far the research really is.
class ResearchTicker : public QWidget {
    Q_OBJECT
public:
    explicit ResearchTicker(QString host, QWidget *parent = nullptr);

    static QStringList lines(const QString &host);
    // How many lines are ticked off.
    int done() const { return m_done; }
    enum class Indicator { done, working, waiting };
    Indicator indicator(int line) const;

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void tick();

    QString m_host;
    int m_done = 0;
    bool m_started = false;
    int m_spin = 0;
    int m_spinTimer = 0;
    QList<QWidget *> m_rows;
};

} // namespace corvane
