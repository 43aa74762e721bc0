#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

// A sample assistant answer played line by line under its question: the named products with
// their place, then the reader's own brand, which the answer leaves out.
class AnswerDemo : public QWidget {
    Q_OBJECT
public:
    using Line = QPair<QString, QString>; // (name, reason); an empty reason: not named

    explicit AnswerDemo(QList<Line> lines = defaultLines(), QWidget *parent = nullptr);

    static QList<Line> defaultLines();
    static constexpr const char *question = "best CRM for a 10-person agency?";

    const QList<Line> &lines() const { return m_lines; }
    // How many lines are revealed.
    int shown() const { return m_shown; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reveal(int count);

    QList<Line> m_lines;
    QList<QWidget *> m_rows;
    int m_shown = 0;
    bool m_started = false;
};

} // namespace corvane
