#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

// The detail column before the first brand: the mark, "Is your brand in the answer?", what
// Corvane does, "Start a forecast" and the way to import an earlier Corvane's data.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_start; }
    QPushButton *importButton() const { return m_import; }

Q_SIGNALS:
    void startRequested();
    void importRequested();

private:
    QPushButton *m_start;
    QPushButton *m_import;
};

} // namespace corvane
