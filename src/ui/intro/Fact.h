#pragma once

#include "ui/theme/RoundedPanel.h"

#include <QString>

namespace corvane {

// A card row of a symbol, a semibold title and a muted detail line.
class Fact : public RoundedPanel {
    Q_OBJECT
public:
    Fact(QString symbol, QString title, QString detail, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QString &title() const { return m_title; }
    const QString &detail() const { return m_detail; }

private:
    QString m_symbol;
    QString m_title;
    QString m_detail;
};

} // namespace corvane
