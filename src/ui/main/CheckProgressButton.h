#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

namespace corvane {

// The running check as a button: a progress ring (turning while the share done is unknown), the
// check's status line and a chevron. It opens the check sheet.
class CheckProgressButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CheckProgressButton(QWidget *parent = nullptr);
    void setProgress(std::optional<double> progress, const QString &status);
    std::optional<double> progress() const { return m_progress; }
    // The status as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> m_progress;
};

} // namespace corvane
