#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace corvane {

// A capsule showing outside text with a small remove button after it. It never shortens the
// text: its width is the text's.
class RemovableChip : public QWidget {
    Q_OBJECT
public:
    RemovableChip(QString text, std::function<void()> remove, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // Accessible as "Remove <text>".
    QAbstractButton *removeButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QAbstractButton *m_button;
};

} // namespace corvane
