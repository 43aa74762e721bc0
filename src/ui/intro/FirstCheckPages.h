#pragma once

// The first check: its progress over the prompts, then the first reading.

#include "analysis/Report.h"
#include "ui/intro/IntroPage.h"

#include <QStringList>
#include <optional>

namespace corvane {

class FirstCheckProgress;

// The first check under way, prompt by prompt.
class FirstCheckPage : public IntroPage {
    Q_OBJECT
public:
    FirstCheckPage(double progress, const QStringList &promptLines, QWidget *parent = nullptr);

    void setProgress(double progress);

private:
    FirstCheckProgress *m_progress = nullptr;
};

// What the first check found: its headline and summary, and the share of voice when it stored
// answers.
class RevealPage : public IntroPage {
    Q_OBJECT
public:
    RevealPage(const std::optional<Report> &report, const QString &headline, const std::optional<QString> &summary,
               QWidget *parent = nullptr);
};

} // namespace corvane
