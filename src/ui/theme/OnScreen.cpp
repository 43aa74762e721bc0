#include "ui/theme/OnScreen.h"

#include <QEvent>
#include <QWidget>

namespace corvane {

namespace {

class DrawnWatch : public QObject {
public:
    DrawnWatch(QWidget *widget, std::function<void()> drawn) : QObject(widget), m_drawn(std::move(drawn))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto *widget = static_cast<QWidget *>(watched);
            // A render of a widget that is not shown (a picture of it) is not the user seeing it.
            if (widget->isVisible() && widget->isEnabled())
                m_drawn();
        }
        return false;
    }

private:
    std::function<void()> m_drawn;
};

} // namespace

void whenDrawn(QWidget *widget, std::function<void()> drawn)
{
    new DrawnWatch(widget, std::move(drawn));
}

} // namespace corvane
