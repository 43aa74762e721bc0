/*
 * Derives what the tray shows from the first project and its latest report, then draws it two
 * ways: as this widget, pictogram followed by the percentage, and as a multi-size QIcon ringed for
 * any tray. face() builds the value. The constructor and refresh() store it whenever the project
 * list or reports change. refresh() relays out, repaints and emits changed() only when the new
 * face differs from the stored one. icon() and toolTip() are static, so whoever shows the tray
 * builds them from current() after changed().
 */
#include "TrayIcon.h"

#include "app/ProjectList.h"
#include "app/ReportCache.h"
#include "ui/theme/Condition.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace corvane {

namespace {
// The symbol without a brand or a check. The pictogram set draws it filled, as every condition is.
const QString noForecast = QStringLiteral("cloud.sun");

// Only the brandless "cloud.sun" is swapped for its filled form; condition symbols pass through
// unchanged.
QString drawnSymbol(const QString &symbol)
{
    return symbol == noForecast ? QStringLiteral("cloud.sun.fill") : symbol;
}

constexpr qreal pictogramSize = 16;

// The accessible name: a visibility of 42 is spoken as "42%"; without one, as no forecast.
QString spoken(const TrayIcon::Face &face)
{
    return face.visibility ? QString::number(*face.visibility) + u'%' : QStringLiteral("No forecast yet");
}
constexpr int spacing = 4;
} // namespace

TrayIcon::TrayIcon(const ProjectList &projects, ReportCache &reports, QWidget *parent)
    : QWidget(parent), m_projects(projects), m_reports(reports)
{
    setFont(Theme::textFont(TextStyle::body));
    connect(&projects, &ProjectList::revisionChanged, this, &TrayIcon::refresh);
    connect(&projects, &ProjectList::projectsChanged, this, &TrayIcon::refresh);
    connect(&reports, &ReportCache::reportsChanged, this, &TrayIcon::refresh);
    m_face = face(projects, reports);
    setAccessibleName(spoken(m_face));
}

TrayIcon::Face TrayIcon::face(const ProjectList &list, ReportCache &reports)
{
    // The default is kept whole when there are no projects; otherwise the brand is set even if no
    // report follows.
    Face face{noForecast, std::nullopt, std::nullopt};
    const QList<Project> &projects = list.projects();
    if (projects.isEmpty())
        return face;
    face.brand = projects.first().brand;
    // A report that cannot be built shows as no forecast; one being built, as the one before it.
    const ReportCache::Latest<Report> latest = reports.latestReport(projects.first().id, Report::Filter());
    // An absent report or one with an empty trend leaves the no-forecast symbol and no number
    // beside the brand.
    if (latest.value && !latest.value->trend.isEmpty()) {
        // The trend's last point is the newest; the symbol comes from the same number, so
        // pictogram and percentage always agree.
        face.visibility = latest.value->trend.last().visibility;
        face.symbol = Condition(*face.visibility).symbol;
    }
    return face;
}

void TrayIcon::refresh()
{
    Face next = face(m_projects, m_reports);
    // An unchanged face costs no relayout, repaint or signal, so repeated change signals redraw
    // nothing.
    if (next == m_face)
        return;
    m_face = std::move(next);
    setAccessibleName(spoken(m_face));
    updateGeometry();
    update();
    Q_EMIT changed();
}

QIcon TrayIcon::icon(const Face &face)
{
    // No tray tells its colour, and the app's own appearance says nothing of it: the pictogram is
    // pale, ringed in dark ink, so its shape reads on a light tray and a dark one alike.
    const QColor ring = Theme::fixedInk.color();
    const QColor cloud = Theme::ink.resolve(Appearance::dark);
    const QColor sun = Theme::sun.color();
    QIcon icon;
    const QString symbol = drawnSymbol(face.symbol);
    // The plain sun is all sun; every other pictogram's first layer is its cloud.
    const QColor primary = symbol == QLatin1String("sun.max.fill") ? sun : cloud;
    // One pixmap per common tray size; QIcon picks the nearest for the tray's actual size.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring scales with the side: 1 at 24, 2 at 48, but never under 0.75 (16/24 rounds up
        // to it); the pictogram is inset by it so the stroke, twice as wide and centred on the
        // outline, stays inside the pixmap.
        const qreal width = std::max(0.75, side / 24.0);
        const Symbols::Layers layers =
            Symbols::layers(symbol, QRectF(0, 0, side, side).adjusted(width, width, -width, -width));
        const QPen pen(ring, 2 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Both outlines are stroked before either fill, so the fills cover the inner half of each
        // ring and only the outer edge shows dark.
        painter.strokePath(layers.secondary, pen);
        painter.strokePath(layers.primary, pen);
        painter.fillPath(layers.secondary, sun);
        painter.fillPath(layers.primary, primary);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString TrayIcon::toolTip(const Face &face)
{
    QString text = QStringLiteral("Corvane");
    if (face.brand) {
        text += u'\n' + *face.brand + QStringLiteral(": ")
            + (face.visibility ? QString::number(*face.visibility) + u'%' : QStringLiteral("No forecast yet"));
    }
    return plainToolTip(text);
}

QSize TrayIcon::sizeHint() const
{
    const QSizeF symbol = Symbols::size(pictogramSize);
    // The text and its spacing count only while there is a number; the height is the taller of
    // pictogram and text line.
    int width = qCeil(symbol.width());
    if (m_face.visibility)
        width += spacing + fontMetrics().horizontalAdvance(QString::number(*m_face.visibility) + u'%');
    return {width, qMax(qCeil(symbol.height()), fontMetrics().height())};
}

void TrayIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF symbol = Symbols::size(pictogramSize);
    const QRectF box(0, (height() - symbol.height()) / 2, symbol.width(), symbol.height());
    const QString drawn = drawnSymbol(m_face.symbol);
    // Unlike icon(), the widget follows the current appearance's ink.
    const QColor primary = drawn == QLatin1String("sun.max.fill") ? Theme::sun.color() : Theme::ink.color();
    Symbols::draw(painter, drawn, box, primary, Theme::sun.color());
    if (m_face.visibility) {
        painter.setPen(Theme::ink.color());
        painter.setFont(font());
        // The percentage takes what width is left right of the pictogram, centred vertically like
        // it.
        painter.drawText(QRectF(box.right() + spacing, 0, width() - box.right() - spacing, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(*m_face.visibility) + u'%');
    }
}

} // namespace corvane
