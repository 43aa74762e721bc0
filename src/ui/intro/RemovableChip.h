#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace corvane {

class TextBlock;

// A capsule showing outside text with a small remove button after it. Its width is the text's,
// unless it is given less: then the text is cut with "…" and shows whole in its tooltip, and the
// remove button stays.
class RemovableChip : public QWidget {
    Q_OBJECT
public:
    RemovableChip(QString text, std::function<void()> remove, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // Accessible as "Remove <text>".
    QAbstractButton *removeButton() const { return m_button; }
    // The text is cut to the chip's width.
    bool isShortened() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    TextBlock *m_label;
    QAbstractButton *m_button;
};

} // namespace corvane
