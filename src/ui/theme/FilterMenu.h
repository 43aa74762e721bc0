#pragma once

#include <QPushButton>

#include <functional>

class QMenu;

namespace corvane {

// A pill-shaped menu button: the title and a small chevron in the callout style at medium weight,
// in ink, padded 12 by 7 points, on a capsule in the selection colour when `active` and the card
// colour otherwise, outlined in the line colour, ringed in ink while it has keyboard focus. It
// always takes exactly the size of its label.
// Clicking opens a menu that `items` fills afresh each time; the items carry their own actions.
class FilterMenu : public QPushButton {
    Q_OBJECT
public:
    using Items = std::function<void(QMenu *menu)>;

    FilterMenu(QString title, bool active, Items items, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 7;
    static constexpr int chevronSpacing = 5;

    // The size of a menu titled `title`.
    static QSize sizeFor(const QString &title);
    QSize sizeHint() const override { return sizeFor(m_title); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_active;
    Items m_items;
};

} // namespace corvane
