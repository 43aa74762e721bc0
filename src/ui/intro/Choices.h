#pragma once

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

namespace corvane {

// A column of large option buttons for one answer or several. Pressing one calls `pick` with its
// key; which keys are selected is the page's business, told through setSelected().
class Choices : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString key;
        QString symbol;
        QString label;
    };

    Choices(QList<Option> options, QSet<QString> selected, bool multiple, std::function<void(const QString &)> pick,
            QWidget *parent = nullptr);

    const QList<Option> &options() const { return m_options; }
    const QSet<QString> &selected() const { return m_selected; }
    bool multiple() const { return m_multiple; }
    void setSelected(const QSet<QString> &selected);
    // The button of an option, or null.
    QAbstractButton *button(const QString &key) const;

private:
    QList<Option> m_options;
    QSet<QString> m_selected;
    bool m_multiple;
    std::function<void(const QString &)> m_pick;
    QList<QAbstractButton *> m_buttons;
};

// One option of Choices: the symbol, the label that wraps, and a trailing mark (a check when
// selected, an empty circle when unselected in a list of several), on a card or sun-tinted row.
// Assistive tools read it as a choice that is checked or not; a press leaves that to the page.
class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceButton(Choices::Option option, bool multiple, QWidget *parent = nullptr);

    const Choices::Option &option() const { return m_option; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // Whether a trailing mark is drawn, and which.
    bool showsMark() const { return m_multiple || isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    qreal labelWidth(int width) const;

    Choices::Option m_option;
    bool m_multiple;
};

} // namespace corvane
