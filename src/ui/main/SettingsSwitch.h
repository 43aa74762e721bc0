#pragma once

#include <QAbstractButton>

namespace corvane {

// One switch row of the Settings form: the label at the left and a small switch at the right.
// The whole row is the button: a click anywhere on it or Space while it has focus turns it over.
// A disabled switch is drawn dimmed and cannot be turned.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QString label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    // Shows `on` without telling anyone: the model's value drawn again, not a user's change.
    void setCheckedQuietly(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QString m_label;
};

} // namespace corvane
