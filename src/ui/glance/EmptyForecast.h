#pragma once

#include <QWidget>

namespace corvane {

// What the widget shows before the app has written any forecast: the mark and an invitation.
class EmptyForecast : public QWidget {
    Q_OBJECT
public:
    explicit EmptyForecast(QWidget *parent = nullptr);

    static QString message();
};

} // namespace corvane
