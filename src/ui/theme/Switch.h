#pragma once

#include <QAbstractButton>

class QPainter;

namespace corvane {

// How a switch is dressed.
enum class SwitchDress {
    // The switch alone, 34 by 20: an ink track while on; the label is only its accessible name.
    bare,
    // A form row: the label at the left in the body style and a 32-by-18 switch at the right;
    // the whole row takes clicks and is dimmed while disabled.
    row,
    // A card: the label in semibold over the detail in the callout style, wrapped, with a
    // 40-by-22 sun switch at the end.
    card,
};

// An on/off switch: a capsule track, filled while on, with a round knob that sits right while
// on. A click or Space turns it; it shows keyboard focus with a ring.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    Switch(SwitchDress dress, QString label, QWidget *parent = nullptr);

    SwitchDress dress() const { return m_dress; }
    const QString &label() const { return m_label; }
    // The card's second line.
    void setDetail(QString detail);
    const QString &detail() const { return m_detail; }
    // Shows `on` without telling anyone: the model's value drawn again, not a user's change.
    void setCheckedQuietly(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_dress == SwitchDress::card; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QRectF trackBox() const;

    SwitchDress m_dress;
    QString m_label;
    QString m_detail;
};

} // namespace corvane
