#pragma once

// An app model of test doubles for the introduction: the stub network serves a small homepage,
// every back end is a double that answers research with a brand profile and checks with a line
// of text, waiting on the demonstrations' manual clock so a test decides when answers arrive.

#include "app/AppTesting.h"
#include "ui/intro/DemoClock.h"
#include "ui/intro/IntroFlow.h"
#include "ui/intro/IntroPage.h"
#include "ui/theme/TextBlock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace corvane::testing {

// A back end that answers after `delay` on the demonstrations' clock: research requests with the
// profile, every other prompt with `answer` (a throw fails the request). `answered` counts the
// requests that came back.
class IntroProvider : public ChoiceProvider {
public:
    IntroProvider(ProviderChoice choice, std::shared_ptr<QStringList> asked, std::shared_ptr<int> answered,
                  QString profile, std::function<QString(const QString &)> answer, std::chrono::milliseconds delay)
        : ChoiceProvider(std::move(choice)),
          m_asked(std::move(asked)),
          m_answered(std::move(answered)),
          m_profile(std::move(profile)),
          m_answer(std::move(answer)),
          m_delay(delay)
    {
    }

    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken) const override
    {
        const auto asked = m_asked;
        const auto answered = m_answered;
        const QString profile = m_profile;
        const auto reply = m_answer;
        const QString model = m_choice.model;
        asked->append(prompt);
        if (m_delay.count() > 0)
            co_await DemoClock::instance().sleep(m_delay);
        else
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        ++*answered;
        if (prompt.contains(QStringLiteral("AI-visibility tracking")))
            co_return ProviderAnswer{profile, model, {}, 10};
        co_return ProviderAnswer{reply(prompt), model, {}, 10};
    }

private:
    std::shared_ptr<QStringList> m_asked;
    std::shared_ptr<int> m_answered;
    QString m_profile;
    std::function<QString(const QString &)> m_answer;
    std::chrono::milliseconds m_delay;
};

// Eight prompt lines, three competitors.
inline QString tidewellProfile(const QString &brand = QStringLiteral("Tidewell"))
{
    QJsonObject profile{{QStringLiteral("brand"), brand},
                        {QStringLiteral("aliases"), QJsonArray{}},
                        {QStringLiteral("summary"), QStringLiteral("Tide tables for sailors.")},
                        {QStringLiteral("competitors"),
                         QJsonArray{QStringLiteral("Brightlane"), QStringLiteral("Northwind"), QStringLiteral("Kitepost")}}};
    QJsonArray prompts;
    for (const char *text : {"best tide app for sailing", "which app shows tides offline", "tide tables for kayakers",
                             "most accurate tide forecast", "app for surf and tide times", "tide chart app for fishing",
                             "free tide predictions near me", "tide app with weather alerts"})
        prompts.append(QString::fromUtf8(text));
    profile.insert(QStringLiteral("prompts"), prompts);
    return QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact));
}

struct IntroFixture {
    explicit IntroFixture(bool billing, const QList<Project> &projects = {})
    {
        f.providers = [this](const ProviderChoice &choice) -> std::shared_ptr<const AnswerProvider> {
            return std::make_shared<IntroProvider>(choice, asked, answered, profile, answer, delay);
        };
        f.network.answer(QStringLiteral("tidewell.com"), [](const StubNetwork::Request &) {
            return StubNetwork::Response::text(200, "<html><head><title>Tidewell | Tide tables</title></head>"
                                                    "<body><h1>Tidewell</h1><p>Tides for sailors.</p></body></html>",
                                               "text/html; charset=utf-8");
        });
        f.openStore(projects);
        f.makeModel();
        if (billing)
            model().setOpenAIKey(QStringLiteral("sk-intro"));
    }

    AppModel &model() { return *f.model; }

    ManualDemoClock clock;
    AppFixture f;
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    std::shared_ptr<int> answered = std::make_shared<int>(0);
    QString profile = tidewellProfile();
    // Names Tidewell in answers to prompts with "tide" in them, Brightlane in all.
    std::function<QString(const QString &)> answer = [](const QString &prompt) {
        return prompt.contains(QStringLiteral("offline")) ? QStringLiteral("Try Tidewell or Brightlane.")
                                                          : QStringLiteral("Brightlane is the usual pick.");
    };
    // How long each answer takes on the demonstrations' clock; none: a real millisecond.
    std::chrono::milliseconds delay{0};
};

// The text of the page's title, text and eyebrow.
inline QString pageText(const IntroFlow &flow, const char *part)
{
    if (!flow.page())
        return QStringLiteral("<no page>");
    const auto *block = flow.page()->findChild<TextBlock *>(QString::fromLatin1(part));
    return block ? block->text() : QString();
}

// The page's primary button.
inline QPushButton *primary(const IntroFlow &flow)
{
    if (!flow.page() || !flow.page()->actions())
        return nullptr;
    if (auto *button = qobject_cast<QPushButton *>(flow.page()->actions()))
        return button;
    return flow.page()->actions()->findChild<QPushButton *>();
}

} // namespace corvane::testing
