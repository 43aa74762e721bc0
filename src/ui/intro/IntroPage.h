#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace corvane {

class TextBlock;

// The scaffold of every page of the introduction: a scrolling column, at most 560 points wide and
// centred, of an upper-cased eyebrow, a large title, an optional text and the page's content,
// above a row of actions that never scrolls. A page without actions keeps the row's padding.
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

    // The column's width limit, without its padding.
    static constexpr int columnWidth = 560;

private:
    QString m_eyebrow;
    QString m_title;
    std::optional<QString> m_text;
    QWidget *m_content;
    QWidget *m_actions;
    QScrollArea *m_scroll;
};

} // namespace corvane
