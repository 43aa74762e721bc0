#include "SelfTest.h"

#include "RunContext.h"
#include "assistants/LanguageModel.h"
#include "base/AppError.h"

#include <QDir>
#include <QLocale>
#include <QUuid>
#include <cmath>
#include <cstdio>

namespace corvane::SelfTest {

namespace {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Lines go out as they pass, so a run that fails shows how far it came.
    std::fflush(stdout);
}

QString settingsPath(const Setup &setup)
{
    return setup.settingsFile.isEmpty() ? Defaults::suitePath(settingsSuite) : setup.settingsFile;
}

QString temporaryFolderOf(const Setup &setup)
{
    return setup.temporaryFolder.isEmpty() ? QDir::tempPath() : setup.temporaryFolder;
}

QCoro::Task<> allChecks(RunContext &run)
{
    co_await signInChecks(run);
    co_await storeChecks(run);
    co_await historyChecks(run);
    co_await researchChecks(run);
    run.print(QStringLiteral("self-test passed"));
}

} // namespace

QString upperUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

RunContext::RunContext(Setup setupGiven)
    : setup(std::move(setupGiven))
    , onDevice(setup.onDevice ? setup.onDevice : LanguageModel::onDevice())
    , defaults(settingsPath(setup))
    , temporaryFolder(temporaryFolderOf(setup))
    , browser(stub)
{
    // Nothing an earlier run stored (host identifier, issued client) may be seen.
    defaults.clear();
    scratch = QDir(temporaryFolder).filePath(QStringLiteral("corvane-selftest-") + upperUUID());
}

RunContext::~RunContext() = default;

void RunContext::print(const QString &line) const
{
    if (setup.print)
        setup.print(line);
    else
        printLine(line);
}

void RunContext::check(bool condition, const QString &label) const
{
    if (!condition)
        throw AppError(label);
    print(QStringLiteral("ok   ") + label);
}

std::unique_ptr<ChatGPTAuth> RunContext::makeSignIn()
{
    auto auth = std::make_unique<ChatGPTAuth>(
        credentials, stub.session(), defaults, [this](const QUrl &url) { browser.open(url); }, [] {});
    // The redirect comes from this process at once; a sign-in that hears
    // nothing for this long has failed.
    auth->setCallbackTimeout(std::chrono::seconds(60));
    return auth;
}

QCoro::Task<> run()
{
    return run(Setup());
}

QCoro::Task<> run(Setup setup)
{
    auto context = std::make_unique<RunContext>(std::move(setup));
    std::exception_ptr failure;
    try {
        co_await allChecks(*context);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString scratch = context->scratch;
    // The sign-in objects, sessions and stores go before their folder does.
    context.reset();
    removeScratch(scratch);
    if (failure)
        std::rethrow_exception(failure);
}

QString listForm(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(u'"' + name + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QString decimalForm(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

void removeScratch(const QString &path)
{
    // An empty path would name the working folder.
    if (path.isEmpty())
        return;
    QDir(path).removeRecursively();
}

} // namespace corvane::SelfTest
