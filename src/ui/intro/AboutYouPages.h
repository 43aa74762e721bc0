#pragma once

// The three questions about the user: what they sell and whose brand they watch, one pick each,
// then what they would most like to know, as many as they like.

#include "ui/intro/Choices.h"
#include "ui/intro/IntroPage.h"

#include <QSet>

namespace corvane {

// A question of one answer: a pick is the answer, and the flow moves on.
class ChoicePage : public IntroPage {
    Q_OBJECT
public:
    // `chosen`: the answer given before, empty when none.
    ChoicePage(const QString &eyebrow, const QString &title, const QList<Choices::Option> &options, const QString &chosen,
               QWidget *parent = nullptr);

Q_SIGNALS:
    void picked(const QString &key);
};

// The question of several answers: each pick turns an answer on or off, and the button moves on
// once one is on.
class WorryPage : public IntroPage {
    Q_OBJECT
public:
    WorryPage(const QList<Choices::Option> &options, const QSet<QString> &chosen, QWidget *parent = nullptr);

    void setChosen(const QSet<QString> &chosen);

Q_SIGNALS:
    void toggled(const QString &key);

private:
    Choices *m_choices = nullptr;
};

} // namespace corvane
