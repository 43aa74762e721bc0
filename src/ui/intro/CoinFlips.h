#pragma once

#include <QList>
#include <QWidget>
#include <optional>

namespace corvane {

class NamedMark;
class TextBlock;

// Ten askings of one question as ten marks that reshuffle five times and then settle on `final`,
// with the result line "Named in 6 of 10 answers. A coin flip." once settled.
class CoinFlips : public QWidget {
    Q_OBJECT
public:
    using Mark = std::optional<int>;

    explicit CoinFlips(QList<Mark> final, QWidget *parent = nullptr);

    const QList<Mark> &marks() const { return m_marks; }
    const QList<Mark> &finalMarks() const { return m_final; }
    bool settled() const { return m_settled; }
    // The result line as shown: a single space until settled.
    QString resultLine() const;

    static QList<Mark> randomMarks();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setMarks(const QList<Mark> &marks);
    void settle();

    QList<Mark> m_final;
    QList<Mark> m_marks;
    bool m_settled = false;
    bool m_started = false;
    QWidget *m_strip = nullptr;
    TextBlock *m_blank = nullptr;
    TextBlock *m_result = nullptr;
};

} // namespace corvane
