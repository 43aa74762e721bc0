#pragma once

#include "app/AppModel.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace corvane {

// One tab of the bar: its label in the body style, semibold, on a capsule padded 16 by 7; white on
// the night colour when selected (edged in the secondary text colour in the dark appearance), ink
// on nothing otherwise.
class ProjectTabButton : public QAbstractButton {
    Q_OBJECT
public:
    ProjectTabButton(AppModel::ProjectTab tab, QWidget *parent = nullptr);

    AppModel::ProjectTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    AppModel::ProjectTab m_tab;
    bool m_selected = false;
};

// The four tabs of a project (Forecast, Matrix, Answers, Prompts) in one capsule-shaped track,
// bound to AppModel::tab both ways; Ctrl+1 to Ctrl+4 choose them while the bar is shown.
class ProjectTabBar : public QWidget {
    Q_OBJECT
public:
    explicit ProjectTabBar(AppModel &model, QWidget *parent = nullptr);

    const QList<ProjectTabButton *> &buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    QList<ProjectTabButton *> m_buttons;
};

} // namespace corvane
