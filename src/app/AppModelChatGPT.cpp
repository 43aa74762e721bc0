// The ChatGPT connection: whether ChatGPT can be checked and how, the browser
// sign-in, and the list of models the account may use.

#include "AppModel.h"

#include "assistants/ChatGPTAuth.h"
#include "assistants/Hosts.h"
#include "assistants/ReplyReader.h"
#include "base/AppError.h"
#include "model/JSON.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace corvane {

namespace {

QUrl modelListURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hosts::openAIAPI());
    url.setPath(QStringLiteral("/v1/models"));
    return url;
}

// The listed entries of a model-list reply, in reply order.
QList<ChatGPTModel> listedModels(const JSON &reply)
{
    QList<ChatGPTModel> models;
    const std::optional<JSON> entries = reply[QStringLiteral("models")];
    if (!entries || !entries->arrayValue())
        return models;
    for (const JSON &entry : *entries->arrayValue()) {
        if (entry[QStringLiteral("visibility")] != JSON(QStringLiteral("list")))
            continue;
        const std::optional<QString> slug = entry.stringAt({QStringLiteral("slug")});
        if (!slug)
            continue;
        models.append(ChatGPTModel{*slug, entry.stringAt({QStringLiteral("display_name")}).value_or(*slug)});
    }
    return models;
}

} // namespace

// The ChatGPT plan is preferred over an OpenAI API key, in the same order that makeProvider uses
// to pick a back end. Returns nothing when neither is available.
std::optional<QString> AppModel::billingPath() const
{
    if (m_planAvailable)
        return QStringLiteral("on your ChatGPT plan");
    if (!m_openAIKey.value.isEmpty())
        return QStringLiteral("on your OpenAI API key");
    return std::nullopt;
}

QCoro::Task<> AppModel::signInWithChatGPT()
{
    // The model may be destroyed while this coroutine is suspended, so self is checked after each
    // co_await before any member is touched.
    QPointer<AppModel> self(this);
    // Clears any earlier notice, so an old failure does not stay up during a new sign-in.
    setNotice(std::nullopt);
    std::exception_ptr failure;
    try {
        co_await m_chatGPT.signIn();
    } catch (...) {
        // The exception is stored and handled after the self check, so a sign-in failure never
        // reaches a model that has already gone.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setNotice(describe(failure, QStringLiteral("The sign-in failed.")));
        co_return;
    }
    const std::optional<ChatGPTAccount> &account = m_chatGPT.account();
    // A sign-in that disallowed plan use still counts as signed in, so the model list is still
    // refreshed below.
    if (account && !account->canUsePlan()) {
        setNotice(QStringLiteral("Signed in, but ChatGPT plan use wasn't allowed. Sign in again and allow it, or "
                                 "add an OpenAI API key."));
    }
    co_await refreshModels();
}

void AppModel::openUsagePage(std::function<void(const QString &)> refused)
{
    // The callback runs only when no browser could open the usage page. It sets the notice and
    // also passes the same sentence to the caller.
    m_chatGPT.openUsagePage([self = QPointer<AppModel>(this), refused = std::move(refused)] {
        if (!self)
            return;
        const QString sentence = ChatGPTAuth::noBrowserForUsageSentence();
        self->setNotice(sentence);
        if (refused)
            refused(sentence);
    });
}

QCoro::Task<> AppModel::signOutOfChatGPT()
{
    QPointer<AppModel> self(this);
    co_await m_chatGPT.signOut();
    if (!self)
        co_return;
    setAvailableModels({});
}

QCoro::Task<> AppModel::refreshModels()
{
    QPointer<AppModel> self(this);
    // Without an account, the list is emptied without any request.
    if (!m_chatGPT.account()) {
        setAvailableModels({});
        co_return;
    }

    QNetworkRequest request(modelListURL());
    request.setTransferTimeout(std::chrono::milliseconds(modelListTimeout).count());
    // The bearer token never follows a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    std::optional<QList<ChatGPTModel>> models;
    try {
        const QString token = co_await m_chatGPT.validAccessToken();
        if (!self)
            co_return;
        request.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(token).toUtf8());
        ReplyReader reader(m_services.network.get(request), CancelToken());
        const QByteArray body = co_await reader.readAll();
        // A transport failure throws here, so models stays nullopt and an empty list is set below.
        reader.throwIfFailed();
        // An error reply is read like any other: it lists no models.
        models = listedModels(JSON::decode(body));
    } catch (...) {
        // The list stays empty until the next refresh; nothing is shown.
    }
    if (!self)
        co_return;

    // When the list is non-empty, a chosen model missing from it is replaced by the first one
    // listed. For example, chosen "x" with listed [a, b] becomes a. An empty list leaves the
    // setting alone.
    setAvailableModels(models.value_or(QList<ChatGPTModel>()));
    if (models && !models->isEmpty()) {
        const QString chosen = m_settings->chatGPTModel();
        const bool chosenListed = std::any_of(models->cbegin(), models->cend(),
                                              [&chosen](const ChatGPTModel &m) { return m.slug == chosen; });
        if (!chosenListed)
            m_settings->setChatGPTModel(models->first().slug);
    }
    // Runs whether or not the fetch succeeded; registerSignup checks the account itself.
    co_await registerSignup();
}

} // namespace corvane
