#include "RenderTools.h"

#include "analysis/Insights.h"
#include "analysis/Report.h"
#include "analysis/WidgetSnapshot.h"
#include "app/AppModel.h"
#include "app/MemoryNotifier.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "assistants/StubNetwork.h"
#include "base/AppError.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/PromptLine.h"
#include "model/Store.h"
#include "sample/SampleProject.h"
#include "ui/editors/PromptsEditor.h"
#include "ui/glance/ForecastTile.h"
#include "ui/main/TrayPanel.h"
#include "ui/report/BriefingView.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/MatrixView.h"
#include "ui/report/ReportView.h"
#include "ui/theme/AppIcon.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace corvane::SelfTest {

namespace {

// The instant every picture is drawn at, so dates and "days ago" read the same on every run.
const QDateTime renderInstant(QDate(2026, 10, 1), QTime(9, 30), QTimeZone::utc());

constexpr QRgb desktopBlue = qRgb(143, 174, 198);

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

AppError unwritable(const QString &path, const QString &reason)
{
    return AppError(QStringLiteral("Couldn't write the image \u201C%1\u201D (%2).").arg(path, reason));
}

// Replaces the file at `path` in one step; a failure leaves whatever was there.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw unwritable(path, file.errorString());
}

void writeImage(const QImage &image, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty())
        throw AppError(QStringLiteral("Render failed"));
    writeFile(path, png);
    printLine(QStringLiteral("wrote ") + path);
}

// A request to stop (Ctrl+C, a closed terminal, a plain kill) ends a tool at its next picture
// through an error, so that its scratch files go as they do on any other failure.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int)
{
    stopRequested = 1;
}

class StopOnSignals {
public:
    StopOnSignals()
    {
        stopRequested = 0;
        struct sigaction action = {};
        action.sa_handler = &requestStop;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(stopSignals); ++i)
            sigaction(stopSignals[i], &action, &m_previous[i]);
    }
    ~StopOnSignals()
    {
        for (std::size_t i = 0; i < std::size(stopSignals); ++i)
            sigaction(stopSignals[i], &m_previous[i], nullptr);
    }
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

private:
    static constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[std::size(stopSignals)] = {};
};

void stopWhenAsked()
{
    if (stopRequested)
        throw AppError(QStringLiteral("Rendering was stopped."));
}

void setAppearance(bool dark)
{
    Theme::setAppearanceOverride(dark ? Appearance::dark : Appearance::light);
    // Views that take their colours from the palette hear of the change before they draw.
    QCoreApplication::processEvents();
}

// What makes the pictures the same everywhere: a clock that stands at one instant, UTC for the
// days and times, US English for the dates and the sorting, and the chosen appearance. What was
// there before comes back afterwards.
class RenderConditions {
public:
    explicit RenderConditions(bool dark)
        : m_clock(renderInstant)
        , m_locale(QLocale())
        , m_zone(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qputenv("TZ", "UTC");
        tzset();
        setAppearance(dark);
    }
    ~RenderConditions()
    {
        QLocale::setDefault(m_locale);
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }
    RenderConditions(const RenderConditions &) = delete;
    RenderConditions &operator=(const RenderConditions &) = delete;

private:
    ScopedMockClock m_clock;
    QLocale m_locale;
    QByteArray m_zone;
    bool m_hadZone;
};

// A scratch folder "corvane-render-<random>" in the temporary folder for the tool's projects and
// settings files, removed with everything in it when the tool ends, whether it wrote its files or
// failed.
class Scratch {
public:
    Scratch() : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-render-XXXXXX")))
    {
        if (!m_dir.isValid())
            throw AppError(QStringLiteral("Couldn't make a scratch folder for rendering (%1).").arg(m_dir.errorString()));
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The app model the screens read, over the sample project in a scratch store, scratch settings,
// secrets and a ChatGPT account in memory, and a network that answers nothing. No check can
// start: no account, no key, and no back end is ever made.
class RenderModel {
public:
    explicit RenderModel(const Project &project)
        : defaults(scratch.filePath(QStringLiteral("settings.json")))
        , store(scratch.filePath(QStringLiteral("projects.json")))
    {
        store.add(project);
        auth = std::make_unique<ChatGPTAuth>(credentials, network, defaults, [](const QUrl &) {}, [] {});
        AppServices services{.defaults = defaults, .secrets = secrets, .network = network, .notifier = notifier};
        services.autostartFolder = scratch.filePath(QStringLiteral("autostart"));
        services.timeZone = QTimeZone::utc();
        services.providers = [](const ProviderChoice &) { return std::shared_ptr<const AnswerProvider>(); };
        model = std::make_unique<AppModel>(store, *auth, std::move(services));
    }
    ~RenderModel()
    {
        // The model leans on the sign-in, and both on everything above them.
        model.reset();
        auth.reset();
    }

    Scratch scratch;
    Defaults defaults;
    MemorySecretStore secrets;
    MemoryCredentialStore credentials;
    StubNetwork network;
    MemoryNotifier notifier;
    Store store;
    std::unique_ptr<ChatGPTAuth> auth;
    std::unique_ptr<AppModel> model;
};

// A page painted in one colour of the theme (or a fixed one) under its content.
class Backdrop : public QWidget {
public:
    explicit Backdrop(DynamicColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour.color());
    }

private:
    DynamicColor m_colour;
};

// Lays `page` out as a window would and makes it `width` points wide (its own width when none)
// and as tall as its content asks at that width (`height` when given).
void layOut(QWidget &page, std::optional<int> width, std::optional<int> height = std::nullopt)
{
    Theme::applyPalette(&page);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    const auto fit = [&] {
        page.ensurePolished();
        if (page.layout())
            page.layout()->activate();
        const int w = width.value_or(page.sizeHint().width());
        int h = height.value_or(-1);
        if (!height) {
            h = page.hasHeightForWidth() ? page.heightForWidth(w) : -1;
            if (h <= 0)
                h = page.sizeHint().height();
            h = std::max(h, page.minimumSizeHint().height());
        }
        page.resize(w, h);
    };
    fit();
    page.show();
    QCoreApplication::processEvents();
    // Shown, the content knows its fonts and widths for sure: measure once more.
    fit();
    QCoreApplication::processEvents();
}

// `view` with `padding` points around it on `background`.
std::unique_ptr<QWidget> onPage(QWidget *view, int padding, DynamicColor background)
{
    auto page = std::make_unique<Backdrop>(background);
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    // The page is sized by hand; a layout that bounded the window would make the offscreen
    // platform complain each time the content's limits change.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view);
    return page;
}

// The screens of "--render-views", one function each, over the project as the store holds it.

std::unique_ptr<QWidget> briefingScreen(const Project &project)
{
    auto *view = new BriefingView(Insights::briefing({project}), {project}, [](const Change &) {},
                                  [](const Change &) {}, [](const QUuid &) {});
    auto page = onPage(view, 28, Theme::background);
    layOut(*page, 1180);
    return page;
}

std::unique_ptr<QWidget> matrixScreen(const Project &project)
{
    auto *view = new MatrixView(Insights::matrix(project), [](const QUuid &) {});
    auto page = onPage(view, 28, Theme::background);
    layOut(*page, 1100);
    return page;
}

std::unique_ptr<QWidget> evidenceScreen(const Project &project)
{
    const Report report(project);
    std::optional<QUuid> prompt;
    if (!report.prompts.isEmpty())
        prompt = report.prompts.first().id;
    auto *view = new EvidenceView(project, report, std::nullopt, prompt, std::nullopt, false);
    view->setFixedSize(1180, 640);
    auto page = onPage(view, 28, Theme::background);
    layOut(*page, 1180 + 2 * 28, 640 + 2 * 28);
    return page;
}

std::unique_ptr<QWidget> trayPanel(AppModel &model)
{
    auto page = onPage(new TrayPanel(model), 0, Theme::background);
    layOut(*page, std::nullopt);
    return page;
}

std::unique_ptr<QWidget> promptsScreen(const Project &project)
{
    // A fixed list: the project's prompts, one extra line, two waiting suggestions.
    QStringList lines;
    for (const Prompt &prompt : project.activePrompts())
        lines.append(promptLine(prompt));
    lines.append(QStringLiteral("crm that works inside gmail #best"));
    PromptsEditor::Stats stats;
    for (const Report::PromptRow &row : Report(project).prompts)
        stats.insert(row.prompt, row);
    PromptsEditor::State state;
    state.suggestions = {QStringLiteral("my team keeps losing track of follow ups, what fixes that #problem"),
                         QStringLiteral("pipedrive alternatives for agencies #alternatives")};
    const auto noIdeas = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
    auto page = onPage(new PromptsEditor(lines, stats, noIdeas, state), 28, Theme::background);
    layOut(*page, 900);
    return page;
}

std::unique_ptr<QWidget> widgetsBoard()
{
    auto page = onPage(widgetGallery(), 30, DynamicColor(desktopBlue));
    layOut(*page, std::nullopt);
    return page;
}

QImage draw(QWidget &view, qreal scale)
{
    const QSize pixels(int(std::ceil(view.width() * scale - 1e-6)), int(std::ceil(view.height() * scale - 1e-6)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // As a high-density screen draws it: text laid out for the finer pixels.
    image.setDevicePixelRatio(scale);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

void writePNG(QWidget &view, const QString &path, bool dark, qreal scale)
{
    setAppearance(dark);
    const QImage image = draw(view, scale);
    stopWhenAsked();
    writeImage(image, path);
}

void renderSample(const QString &path, bool dark)
{
    const StopOnSignals stop;
    const RenderConditions conditions(dark);
    const Scratch scratch;
    // The prompt order is read from, and kept in, settings of the tool's own.
    Defaults defaults(scratch.filePath(QStringLiteral("settings.json")));
    Settings settings(defaults);
    const Project project = sampleProject(true);
    auto page = onPage(new ReportView(Report(project), QStringLiteral("ChatGPT"), settings), 28, Theme::background);
    layOut(*page, 1000);
    writePNG(*page, path, dark, 2);
}

void renderViews(const QString &directory, bool dark)
{
    const QString suffix = dark ? QStringLiteral("-dark") : QString();
    // The path is joined as text: a folder given with a trailing slash keeps it.
    const auto pathOf = [&](const QString &name) { return directory + u'/' + name + suffix + QStringLiteral(".png"); };
    // Joined so, an empty folder would name the file system's root. It is refused as a missing
    // folder is, before anything is drawn.
    if (directory.isEmpty())
        throw unwritable(pathOf(QStringLiteral("briefing")), qt_error_string(ENOENT));

    const StopOnSignals stop;
    const RenderConditions conditions(dark);
    RenderModel render(sampleProject(true));
    const Project project = render.store.projects().first();
    AppModel &model = *render.model;

    const QList<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> screens{
        {QStringLiteral("briefing"), [&] { return briefingScreen(project); }},
        {QStringLiteral("matrix"), [&] { return matrixScreen(project); }},
        {QStringLiteral("evidence"), [&] { return evidenceScreen(project); }},
        {QStringLiteral("menubar"), [&] { return trayPanel(model); }},
        {QStringLiteral("prompts"), [&] { return promptsScreen(project); }},
        {QStringLiteral("widgets"), [] { return widgetsBoard(); }},
    };
    for (const auto &[name, compose] : screens) {
        stopWhenAsked();
        const std::unique_ptr<QWidget> page = compose();
        writePNG(*page, pathOf(name), dark, 2);
    }
}

void renderIcon(const QString &path)
{
    const std::unique_ptr<QWidget> artwork(AppIcon::artwork());
    writePNG(*artwork, path, false, 1);
}

QWidget *widgetGallery()
{
    auto *gallery = new QWidget;
    auto *row = new QHBoxLayout(gallery);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    const QList<std::tuple<WidgetFamily, int, int>> tiles{
        {WidgetFamily::small, 170, 170}, {WidgetFamily::medium, 364, 170}, {WidgetFamily::large, 364, 382}};
    for (const auto &[family, width, height] : tiles)
        row->addWidget(widgetTile(family, width, height), 0, Qt::AlignTop);
    return gallery;
}

QWidget *widgetTile(WidgetFamily family, int width, int height)
{
    auto *tile = new ForecastTile(WidgetSnapshot::sample(), family, false);
    tile->setFixedSize(width, height);
    return tile;
}

} // namespace corvane::SelfTest
