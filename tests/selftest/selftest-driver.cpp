// Runs the self-test the way the app's "--self-test" entry does, for the tests:
// on the offscreen platform, lines on standard output, "FAIL: " and the
// failure's description on standard error with status 1.
//
// "--on-device <tone>,<tone>" puts a scripted on-device model in place of the
// process's, which reads the two answers of the on-device checks with those tones.

#include "assistants/LanguageModel.h"
#include "assistants/ScriptedLanguageModel.h"
#include "base/AppError.h"
#include "base/Coroutines.h"
#include "selftest/SelfTest.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

using namespace corvane;

namespace {

JSON reading(const QString &tone)
{
    return JSON::object({{QStringLiteral("tone"), JSON(tone)},
                         {QStringLiteral("brands"), JSON::array({JSON("HubSpot"), JSON("Pipedrive")})}});
}

std::shared_ptr<LanguageModel> scriptedModel(const QString &tones)
{
    auto model = std::make_shared<ScriptedLanguageModel>();
    for (const QString &tone : tones.split(u','))
        model->reply(reading(tone));
    return model;
}

QCoro::Task<> runAndExit(SelfTest::Setup setup)
{
    int status = 0;
    try {
        co_await SelfTest::run(std::move(setup));
    } catch (...) {
        const QString description = describe(std::current_exception(), QStringLiteral("The self-test failed."));
        std::fputs(("FAIL: " + description.toUtf8() + '\n').constData(), stderr);
        status = 1;
    }
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SelfTest::Setup setup;
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--on-device"));
    if (at >= 0 && at + 1 < arguments.size())
        setup.onDevice = scriptedModel(arguments.at(at + 1));
    QTimer::singleShot(0, &app, [setup] { startDetached(runAndExit(setup)); });
    return app.exec();
}
