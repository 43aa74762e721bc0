#pragma once

#include "analysis/Report.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;

namespace corvane {

class PictogramButton;

// The text field of a prompt row: plain, borderless, wrapping and growing from one line to three.
// A prompt is one line: Return hands the text on instead of breaking the line, a line break pasted
// or dropped in comes as a space, and Tab moves on to the next control.
class PromptField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PromptField(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void returnPressed();
    void focusGained();
    // The focus moved to another control of the field's window, shown; also when the field itself
    // went out of sight (its tab was put away).
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int heightForText(int width) const;
    void fitHeight();

    mutable int m_measuredWidth = -1;
    mutable QString m_measuredText;
    mutable int m_measuredHeight = 0;
};

// One line of the prompts editor: a selection checkbox, the prompt's question as an editable field,
// a badge of how often the brand was named in the checks of the prompt, a tag menu and a remove
// button that shows fully while the pointer is over the row or the field has focus. The row never
// changes the list: it hands a finished line to its editor, or asks to be removed, naming the line
// by the id its editor gave with it, so the editor finds that line wherever the list has moved it.
// A row that is torn down hands on nothing.
class PromptLineRow : public QWidget {
    Q_OBJECT
public:
    using Commit = std::function<void(quint64 id, const QString &line)>;
    using Remove = std::function<void(quint64 id)>;
    using Select = std::function<void(quint64 id, bool selected)>;

    explicit PromptLineRow(QWidget *parent = nullptr);
    ~PromptLineRow() override;

    // The line shown and its id in the editor; a new line also replaces the field's text with its
    // text part, or with what pages of it show and read-only when it is longer, unless `keepTyped`
    // (the line came back in place of the one the row handed on, which was refused: what was typed
    // stays for a retry).
    void setLine(const QString &line, quint64 id = 0, bool keepTyped = false);
    const QString &line() const { return m_line; }
    quint64 id() const { return m_id; }
    void setStat(const std::optional<Report::PromptRow> &stat);
    void setSelected(bool selected);
    bool isSelected() const;
    void setActions(Commit commit, Remove remove, Select select);
    // Drops the actions, so nothing reaches an editor that is going away.
    void detach();

    // The text being edited (cut short with "…" in a read-only field when the prompt is longer than
    // pages of it).
    QString text() const;
    bool isHovering() const { return m_hovering; }
    // "named 2/3", "not named", or empty when there is no badge.
    QString badgeText() const;
    QString badgeHelp() const;
    QString removeHelp() const;
    // The tag menu's label: "#" and the line's first tag, or "tag".
    QString tagLabel() const;
    qreal removeOpacity() const;

    PromptField *field() const { return m_field; }
    QCheckBox *checkBox() const { return m_check; }
    QPushButton *tagMenu() const { return m_tagMenu; }
    PictogramButton *removeButton() const { return m_remove; }

    // Hands the edited text, white space collapsed, with the line's tags to the editor; nothing from
    // a read-only field.
    void commitText();
    // Hands the edited text, white space collapsed, with this one tag (none: no tag) to the editor.
    void setTag(const std::optional<QString> &tag);

    // Runs of white space (line breaks included) as single spaces, trimmed at both ends.
    static QString collapsedWhiteSpace(const QString &text);
    // The text followed by " #tag" for each tag.
    static QString joinedLine(const QString &text, const QStringList &tags);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Hands the line `id` with this one tag to the editor: the row's edited text while the row
    // still shows that line, else the text of `line`.
    void setTag(quint64 id, const QString &line, const std::optional<QString> &tag);
    void commitAfterClick();
    void updateBadge();
    void updateRemove();

    QString m_line;
    quint64 m_id = 0;
    std::optional<Report::PromptRow> m_stat;
    bool m_hovering = false;
    bool m_detached = false;
    Commit m_commit;
    Remove m_removeAction;
    Select m_select;

    QCheckBox *m_check = nullptr;
    PromptField *m_field = nullptr;
    QWidget *m_badge = nullptr;
    QPushButton *m_tagMenu = nullptr;
    PictogramButton *m_remove = nullptr;
    // Waits for the end of the click that took the field's focus; none while the field has it.
    QObject *m_clickWatch = nullptr;
};

} // namespace corvane
