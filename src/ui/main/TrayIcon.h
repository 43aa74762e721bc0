#pragma once

#include "ui/theme/Theme.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane {

class ProjectList;
class ReportCache;

// What the tray shows of the app: the first brand's condition pictogram and visibility ("cloud.sun"
// and no number without a brand or a check). As a widget it is the pictogram followed by the
// percentage; the tray icon is the pictogram alone, drawn for the tray's sizes, with the brand and
// its visibility in the tooltip. It shows nothing of a running check.
class TrayIcon : public QWidget {
    Q_OBJECT
public:
    struct Face {
        QString symbol;
        std::optional<int> visibility;
        std::optional<QString> brand; // the first project's, as stored

        friend bool operator==(const Face &, const Face &) = default;
    };

    TrayIcon(const ProjectList &projects, ReportCache &reports, QWidget *parent = nullptr);

    // The face as the projects stand now.
    static Face face(const ProjectList &projects, ReportCache &reports);
    const Face &current() const { return m_face; }

    // The pictogram at the tray's usual sizes, drawn to stand out on light and dark trays alike.
    static QIcon icon(const Face &face);
    // "Corvane", then the brand and its visibility on a line of their own; escaped, so a brand's
    // name never turns into markup.
    static QString toolTip(const Face &face);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The face changed.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    const ProjectList &m_projects;
    ReportCache &m_reports;
    Face m_face;
};

} // namespace corvane
