#pragma once

#include <QPushButton>

#include <functional>

class QAction;
class QMenu;

namespace corvane {

// A pill-shaped menu button: the title and a small chevron in the callout style at medium weight,
// in ink, padded 12 by 7 points, on a capsule in the selection colour when `active` and the card
// colour otherwise, outlined in the line colour, ringed in ink while it has keyboard focus. It
// always takes exactly the size of its label: a long title widens it, up to `widestTitle` (or the
// width its host sets), where a longer one (a tag from outside can be any length) ends in "…",
// whole in its tooltip.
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
    // How wide the title grows before it ends in "…": `widestTitle` unless set.
    void setWidestTitle(int width);

    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 7;
    static constexpr int chevronSpacing = 5;
    static constexpr int widestTitle = 400;

    // `title` as a menu and its items show it: cut with "…" where it is wider than `widest`.
    static QString shownTitle(const QString &title, int widest = widestTitle);
    // "#" and `tag` as the title of a tag's item or of a menu with the tag chosen: of a tag of any
    // length, only as much as its tooltip shows, so that no more of it is copied.
    static QString tagTitle(const QString &tag);
    // Adds an item titled `title` to `menu`, cut as a title is and then whole in its tooltip, that
    // calls `chosen` in the context of `receiver`.
    static QAction *addItem(QMenu *menu, const QString &title, const QObject *receiver, std::function<void()> chosen);

    // The size of a menu titled `title` whose title grows up to `widest`.
    static QSize sizeFor(const QString &title, int widest = widestTitle);
    QSize sizeHint() const override { return sizeFor(m_title, m_widestTitle); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_active;
    Items m_items;
    int m_widestTitle = widestTitle;
};

} // namespace corvane
