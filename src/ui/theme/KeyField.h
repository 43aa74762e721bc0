#pragma once

#include <QLineEdit>

class QHideEvent;

namespace corvane {

// A field for an API key: masked, kept out of input methods' memory and suggestions. A key half
// typed is no key: the field hands its text on through committed() once per edit, when its editing
// finishes (Return, the focus leaving, the field going out of sight) or when commit() asks, never
// at each key press.
class KeyField : public QLineEdit {
    Q_OBJECT
public:
    // `name`: what the field holds, its accessible name and its placeholder.
    explicit KeyField(const QString &name, QWidget *parent = nullptr);

    // Hands on the text when the user changed it since it was last handed on or shown.
    void commit();
    // Shows `key`, unless the user is typing one that is not handed on yet.
    void showKey(const QString &key);

    // Under a form's key fields while the keyring does not answer.
    static QString keyringSentence() { return QStringLiteral("Keys can't be saved: no keyring is available."); }

Q_SIGNALS:
    void committed(const QString &key);

protected:
    void hideEvent(QHideEvent *event) override;
};

} // namespace corvane
