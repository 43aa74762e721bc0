#include "HeadlessModes.h"

#include "AppParts.h"
#include "RenderTools.h"
#include "analysis/WidgetSnapshot.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "assistants/Analyzer.h"
#include "assistants/BrandResearch.h"
#include "assistants/Homepage.h"
#include "assistants/LanguageModel.h"
#include "base/AppError.h"
#include "model/Cleaning.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "base/Text.h"
#include "selftest/SelfTest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>
#include <cstdio>

namespace corvane::HeadlessModes {

namespace {

const QString probePrompt = QStringLiteral("What's the best CRM for a 10-person agency?");
constexpr qsizetype probeShownCharacters = 400;

// What a page or a reply holds is printed as text: a control character
// in it could command the terminal.
void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = withoutControlCharacters(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(const QString &line)
{
    writeLine(stdout, line);
}

QCoro::Task<> host(std::function<QCoro::Task<>()> mode)
{
    co_await mode();
    QCoreApplication::exit(0);
}

// A mode that failed says why on standard error and ends the program with status 1.
void modeFailed(QObject &, const QString &sentence)
{
    writeLine(stderr, QStringLiteral("FAIL: ") + sentence);
    QCoreApplication::exit(1);
}

// The default projects file as a mode opens it. A mode only looks, so a file that doesn't read is
// left where it is for the app, which sets it aside and says where at its next start; the mode
// fails with the store's sentence before anything is drawn from an empty list.
std::unique_ptr<Store> openProjects()
{
    auto store = std::make_unique<Store>(Store::defaultStoreURL(), Store::Unreadable::leaveInPlace);
    if (!store->loadProblem().isEmpty())
        throw AppError(store->loadProblem());
    return store;
}

// The user's settings file, looked at before the app's model reads it: one that doesn't read is left
// to the app in the same way.
void refuseUnreadableSettings()
{
    const Defaults settings(Defaults::standardPath(), Defaults::Unreadable::leaveInPlace);
    if (!settings.loadProblem().isEmpty())
        throw AppError(settings.loadProblem());
}

QCoro::Task<> selfTest()
{
    co_await SelfTest::run();
}

QCoro::Task<> renderSample(QString path, bool dark)
{
    SelfTest::renderSample(path, dark);
    co_return;
}

QCoro::Task<> renderViews(QString directory, bool dark)
{
    SelfTest::renderViews(directory, dark);
    co_return;
}

QCoro::Task<> renderIcon(QString path)
{
    SelfTest::renderIcon(path);
    co_return;
}

} // namespace

int runHeadless(std::function<QCoro::Task<>()> mode)
{
    // The mode starts once the loop runs, so its end can stop the loop.
    QTimer::singleShot(0, qApp, [mode = std::move(mode)] { startForUser(*qApp, host(mode), &modeFailed); });
    return QCoreApplication::exec();
}

int run(const CommandLine &line)
{
    switch (line.mode) {
    case CommandLine::Mode::selfTest:
        return runHeadless(&selfTest);
    case CommandLine::Mode::widgetCheck:
        return runHeadless(&widgetCheck);
    case CommandLine::Mode::probeOnDevice:
        return runHeadless(&probeOnDevice);
    case CommandLine::Mode::research:
        return runHeadless([website = line.value, onDevice = line.onDevice] { return research(website, onDevice); });
    case CommandLine::Mode::renderSample:
        return runHeadless([path = line.value, dark = line.dark] { return renderSample(path, dark); });
    case CommandLine::Mode::renderViews:
        return runHeadless([directory = line.value, dark = line.dark] { return renderViews(directory, dark); });
    case CommandLine::Mode::renderIcon:
        // The icon is drawn in the light appearance whatever "--dark" says.
        return runHeadless([path = line.value] { return renderIcon(path); });
    }
    return 1;
}

QCoro::Task<> widgetCheck()
{
    {
        const std::unique_ptr<Store> store = openProjects();
        try {
            WidgetSnapshot(store->projects()).write();
        } catch (const Error &) {
            // Whatever file is there is read back below.
        }
    }
    const auto path = WidgetSnapshot::fileURL();
    if (!path)
        throw AppError(QStringLiteral("No snapshot in the shared folder"));
    const auto snapshot = WidgetSnapshot::read(*path);
    if (!snapshot)
        throw AppError(QStringLiteral("No snapshot in ") + *path);
    printLine(QStringLiteral("widget snapshot at %1: %2 brand(s)").arg(*path).arg(snapshot->brands.size()));
    co_return;
}

QCoro::Task<> probeOnDevice()
{
    printLine(QStringLiteral("availability: ") + onDeviceUnavailableReason().value_or(QStringLiteral("available")));
    const ProviderAnswer answer = co_await askOnDevice(probePrompt);
    printLine(QStringLiteral("answer (%1 chars): ").arg(text::graphemeCount(answer.text))
              + text::graphemePrefix(answer.text, probeShownCharacters));
}

QCoro::Task<> research(QString website, bool onDevice)
{
    BrandProfile profile;
    if (onDevice) {
        QNetworkAccessManager session;
        std::optional<SitePage> page;
        try {
            page = co_await BrandResearch::fetchPage(website, &session);
        } catch (...) {
            // The on-device route goes on without the page and without saying why.
        }
        const bool available = LanguageModel::onDevice()->availability().isAvailable();
        profile = co_await BrandResearch::research(website, page, std::nullopt, nullptr, true);
        // The route asks no assistant, so advice to connect one would mislead: what stands in the
        // way is the missing model.
        if (!available)
            profile.problem = QStringLiteral("No on-device model is available on this computer.");
    } else {
        // The same model, account, keys and settings as the app's.
        std::unique_ptr<Store> store = openProjects();
        refuseUnreadableSettings();
        const std::unique_ptr<AppParts> parts = makeAppModel(std::move(store));
        co_await parts->model->loadSecrets();
        profile = co_await parts->model->research(website);
    }
    for (const QString &line : profileLines(profile))
        printLine(line);
}

QStringList profileLines(const BrandProfile &profile)
{
    QStringList lines{
        QStringLiteral("source: ") + profile.source.value_or(QStringLiteral("none")),
        QStringLiteral("brand: ") + profile.brand + u' ' + listText(profile.aliases),
        QStringLiteral("summary: ") + profile.summary.value_or(QStringLiteral("-")),
        QStringLiteral("competitors: ") + listText(profile.competitors),
    };
    if (profile.problem)
        lines.append(QStringLiteral("problem: ") + *profile.problem);
    for (const QString &prompt : profile.prompts)
        lines.append(QStringLiteral("  ") + prompt);
    return lines;
}

QString listText(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items) {
        QString escaped;
        for (const QChar c : item) {
            switch (c.unicode()) {
            case u'"':
                escaped += QStringLiteral("\\\"");
                break;
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            default:
                escaped += c;
            }
        }
        quoted.append(u'"' + escaped + u'"');
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace corvane::HeadlessModes
