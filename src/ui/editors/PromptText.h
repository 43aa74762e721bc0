#pragma once

#include <QWidget>

namespace corvane {

// A prompt line shown read-only: its text, wrapping rather than cut, followed by one muted "#tag"
// per tag in the line's order. The line is outside text and shown as written.
class PromptText : public QWidget {
    Q_OBJECT
public:
    explicit PromptText(QString line, QWidget *parent = nullptr);

    const QString &line() const { return m_line; }
    // What is shown: the text, then each tag as "#" and the tag.
    QStringList shownTexts() const;

private:
    QString m_line;
};

} // namespace corvane
