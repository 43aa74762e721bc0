#pragma once

// One check at a time: asks one assistant every active prompt of a project,
// model after model, shows how far it got (the status line, the progress and
// the live record of the check sheet), stops when asked, and saves the answers
// that came back as one run.
//
// The app model owns the session and gives it what a check needs from the rest
// of the app: the back ends, the assistant's earlier visibility, the notice
// line, the plan usage and what follows a saved run. Every observed field is a
// property whose change signal is emitted only when the value differs.

#include "LiveCheck.h"
#include "assistants/AnswerProvider.h"
#include "assistants/CancelToken.h"
#include "assistants/CheckRunner.h"
#include "model/Project.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

namespace Metrics {
class Detector;
}
class Store;

class CheckSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> running READ running NOTIFY runningChanged)
    Q_PROPERTY(std::optional<double> checkProgress READ checkProgress NOTIFY checkProgressChanged)
    Q_PROPERTY(std::optional<corvane::LiveCheck> live READ live NOTIFY liveChanged)
    Q_PROPERTY(bool showCheck READ showCheck WRITE setShowCheck NOTIFY showCheckChanged)

public:
    // What a check asks of its owner: `provider` and `chatGPTModel` are
    // needed, the others may be left empty.
    struct Hooks {
        // The back end for the assistant in the project's country, on `model`
        // (none: the assistant's own setting); none when it cannot be asked.
        std::function<std::shared_ptr<const AnswerProvider>(const QString &assistant,
                                                            const std::optional<QString> &country,
                                                            const std::optional<QString> &model)>
            provider;
        // The ChatGPT model asked when the project names none.
        std::function<QString()> chatGPTModel;
        // The assistant's visibility in the project's last check before this one. The check
        // does not wait for it: the live record takes it when the future ends.
        std::function<QFuture<std::optional<int>>(const Project &project, const QString &assistant)> previousVisibility;
        // Shows (or, with none, clears) the notice line.
        std::function<void(const std::optional<QString> &notice)> notice;
        // One request on the ChatGPT plan came back, using `tokens`.
        std::function<void(qint64 tokens)> planRequest;
        // Awaited after the run is stored and before the check ends.
        std::function<QCoro::Task<>(QUuid project, QString assistant)> saved;
    };

    CheckSession(Store &store, Hooks hooks, QObject *parent = nullptr);

    const std::optional<QString> &running() const { return m_running; }
    const std::optional<double> &checkProgress() const { return m_checkProgress; }
    const std::optional<LiveCheck> &live() const { return m_live; }
    bool showCheck() const { return m_showCheck; }
    void setShowCheck(bool show);
    // Whether a check's task exists (from its start to its end).
    bool hasTask() const { return m_task.has_value(); }

    // Asks `assistant` ("chatgpt", "claude") every active prompt of the project
    // and stores the answers as one run; returns when the check has ended. Does
    // nothing while a check runs or when the project is not stored. A
    // background check opens no sheet and shows no notice when no back end is
    // available; a first check asks one model once per prompt and opens no sheet.
    // Once closed, it does nothing.
    QCoro::Task<> start(QString assistant, std::optional<QUuid> project, bool background, bool firstCheck);
    // Asks the running check to stop; the answers back so far are saved.
    void stop();
    // Stops the running check as stop() does and starts none after it: the app is ending.
    void close();
    // Hides the check sheet; the check goes on, a finished one is let go.
    void runInBackground();

Q_SIGNALS:
    void runningChanged();
    void checkProgressChanged();
    void liveChanged();
    void showCheckChanged();
    // A check's task ended: its run is stored, or there was nothing to store.
    void ended();

private:
    // One model pass of a check, as its ticks need it.
    struct Pass {
        QString displayName;
        QString suffix; // " · model 2 of 2", or empty
        int index = 0;
        int modelCount = 1;
        int requestsPerModel = 0;
        Project project;
        // Reads whether each answer names the brand: one for the project, not one per answer.
        std::shared_ptr<const Metrics::Detector> detector;
    };

    // How one model's pass ended: its outcome, else why it failed, unless it was stopped.
    struct PassEnd {
        std::optional<CheckRunner::Outcome> outcome;
        QString failure;
        bool stopped = false;
    };

    // What the passes brought back, all together.
    struct Collected {
        QList<Answer> answers;
        QStringList failures;
        QString mode;
        std::optional<QString> model; // the first pass's

        void add(const PassEnd &end);
    };

    QCoro::Task<> run(QString assistant, Project project, bool background, bool firstCheck, CancelToken cancel);
    // Asks one model every prompt; the ticks reach the session while it lives.
    static QCoro::Task<PassEnd> ask(QPointer<CheckSession> self, Pass pass,
                                    std::shared_ptr<const AnswerProvider> provider, QList<Prompt> prompts, int samples,
                                    CancelToken cancel);
    static QCoro::Task<> deliverTick(QPointer<CheckSession> self, Pass pass, CheckRunner::Tick tick);
    void apply(const CheckRunner::Tick &tick, const Pass &pass);
    // Stores the run and says how the check went; false when the session is gone.
    QCoro::Task<bool> save(QString assistant, Project project, Collected collected, QString providerName,
                           bool cancelled);
    void finish();
    // Puts the earlier visibility into this check's live record once it is known.
    void takePrevious(const QFuture<std::optional<int>> &previous);

    void setRunning(const std::optional<QString> &running);
    void setCheckProgress(const std::optional<double> &progress);
    void setLive(const std::optional<LiveCheck> &live);
    // The one way the live record changes in place: a copy edited and assigned; nothing without one.
    void updateLive(const std::function<void(LiveCheck &)> &edit);
    void notice(const std::optional<QString> &text) const;

    Store &m_store;
    Hooks m_hooks;
    std::optional<QString> m_running;
    std::optional<double> m_checkProgress;
    std::optional<LiveCheck> m_live;
    bool m_showCheck = false;
    std::optional<CancelToken> m_task;
    bool m_closed = false;
    // Counts the checks begun, so what arrives for one check never lands in another's record.
    quint64 m_checksBegun = 0;
};

} // namespace corvane
