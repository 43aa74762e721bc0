#pragma once

#include <QWidget>

namespace corvane {

// A share as a ring `size` points across that fills clockwise from the top, with the percentage in
// its middle (in amber when it warns). The ring's stroke is centred on its circle, so the widget is
// a little larger than `size` to hold the stroke's outer half. A share of 0 still shows a dot at
// the top; one above 1 fills the ring and shows its percentage as it is.
class ShareRing : public QWidget {
    Q_OBJECT
public:
    ShareRing(double share, bool warn, qreal size, QWidget *parent = nullptr);

    double share() const { return m_share; }
    bool warns() const { return m_warn; }

    // The share in whole percent, halves away from zero.
    static qint64 percent(double share);
    // How much of the ring is drawn: the share kept to at most 1 and at least 0.001.
    static double filled(double share);
    static constexpr qreal lineWidth = 4;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
    bool m_warn;
    qreal m_size;
};

} // namespace corvane
