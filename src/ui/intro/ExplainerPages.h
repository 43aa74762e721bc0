#pragma once

// The pages that tell what the app measures before it asks anything: each has its demonstration
// and a button that moves on.

#include "model/Project.h"
#include "ui/intro/IntroPage.h"

#include <QList>

namespace corvane {

// The first page: what the app answers, or, for a user whose brands came over through sync, that
// they are here.
class WelcomePage : public IntroPage {
    Q_OBJECT
public:
    // `projects`: the stored brands, read only when `returning`.
    WelcomePage(bool returning, const QList<Project> &projects, QWidget *parent = nullptr);
};

// How an answer differs from a page of search results.
class ShiftPage : public IntroPage {
    Q_OBJECT
public:
    explicit ShiftPage(QWidget *parent = nullptr);
};

// Why one answer is not a reading: the same prompt asked over and over.
class VariancePage : public IntroPage {
    Q_OBJECT
public:
    explicit VariancePage(QWidget *parent = nullptr);
};

} // namespace corvane
