#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

namespace corvane {

class ProgressRing;

// The first check's progress as a sun ring with the percentage asked, and under it the prompt
// being asked, the prompts advancing evenly with the progress.
class FirstCheckProgress : public QWidget {
    Q_OBJECT
public:
    FirstCheckProgress(double progress, QStringList prompts, QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    const QStringList &prompts() const { return m_prompts; }

    // The whole percentage shown: progress × 100 truncated, kept within 0...100.
    static int percent(double progress);
    // The prompt shown at `progress` of `count`; none without prompts.
    static std::optional<int> promptIndex(double progress, qsizetype count);
    // The prompt as shown, in curly quotation marks; empty without prompts.
    QString shownPrompt() const;
    // The widest the prompt's lines run.
    static constexpr int promptWidth = 420;

private:
    void showPrompt();

    double m_progress;
    QStringList m_prompts;
    ProgressRing *m_ring;
    QWidget *m_promptHolder;
};

} // namespace corvane
