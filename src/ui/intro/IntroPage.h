#pragma once

#include "ui/theme/Focus.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QAbstractButton;
class QLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class TextBlock;

// The scaffold of every page of the introduction: a scrolling column, at most 560 points wide and
// centred, of an upper-cased eyebrow, a large title, an optional text and the page's content,
// above a row of actions that never scrolls. A page without actions keeps the row's padding.
//
// A page of a step builds its content and its main button first, then lays them out with
// compose(); the flow connects to what the page says back.
class IntroPage : public QWidget {
    Q_OBJECT
public:
    IntroPage(QString eyebrow, QString title, std::optional<QString> text, QWidget *content, QWidget *actions = nullptr,
              QWidget *parent = nullptr);

    const QString &eyebrow() const { return m_eyebrow; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &text() const { return m_text; }
    QWidget *content() const { return m_content; }
    QWidget *actions() const { return m_actions; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The main button a page made with makePrimary(), or null.
    QPushButton *primary() const { return m_primary; }

    // Connects the main button's press, as QObject::connect() does from primaryPressed(), and says
    // what that press does.
    template <typename... Rest>
    QMetaObject::Connection onPrimary(Focus::Press press, Rest &&...rest)
    {
        if (m_primary)
            Focus::setPress(m_primary, press);
        return connect(this, &IntroPage::primaryPressed, std::forward<Rest>(rest)...);
    }

    // The column's width limit, without its padding.
    static constexpr int columnWidth = 560;

Q_SIGNALS:
    // The main button was pressed.
    void primaryPressed();

protected:
    explicit IntroPage(QWidget *parent = nullptr);
    // Lays out the parts; called once, by the constructor of a page of a step.
    void compose(QString eyebrow, QString title, std::optional<QString> text, QWidget *content,
                 QWidget *actions = nullptr);
    // The main button in the introduction's style.
    QPushButton *makePrimary(const QString &title);
    // Return and Enter press `button` while it has focus, as Space does.
    static void pressOnReturn(QAbstractButton *button);

    // A column of widgets without margins; `out` receives its layout.
    static QWidget *columnWidget(int spacing, QLayout **out = nullptr);
    // A text field on a rounded card.
    static QWidget *fieldCard(QLineEdit *field, qreal radius, int padding);

private:
    QString m_eyebrow;
    QString m_title;
    std::optional<QString> m_text;
    QWidget *m_content = nullptr;
    QWidget *m_actions = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_primary = nullptr;
};

} // namespace corvane
