#include "ui/theme/KeyField.h"

#include "ui/theme/Focus.h"

namespace corvane {

KeyField::KeyField(const QString &name, QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    setAccessibleName(name);
    setPlaceholderText(name);
    connect(this, &QLineEdit::editingFinished, this, &KeyField::commit);
    // What is typed here is stored as a key.
    Focus::setPress(this, Focus::Press::acts);
}

void KeyField::commit()
{
    if (!isModified())
        return;
    setModified(false);
    Q_EMIT committed(text());
}

void KeyField::showKey(const QString &key)
{
    if (!isModified() && text() != key)
        setText(key);
}

void KeyField::hideEvent(QHideEvent *event)
{
    // A window or page that goes with the field still focused tells it nothing else.
    commit();
    QLineEdit::hideEvent(event);
}

} // namespace corvane
