// Reading stored answers on the device, and the alert when a brand's
// visibility moved.

#include "AppModel.h"

#include "Notifier.h"
#include "analysis/Catalogue.h"
#include "assistants/Analyzer.h"
#include "base/AppError.h"
#include "model/Store.h"

#include <qcoro/qcorofuture.h>

#include <cstdlib>

namespace corvane {

QCoro::Task<> AppModel::readStoredAnswers(QUuid projectID)
{
    if (m_analyzing)
        co_return;
    const std::shared_ptr<LanguageModel> model = m_services.onDevice;
    if (!model || !model->availability().isAvailable())
        co_return;
    const std::optional<Project> project = m_store.project(projectID);
    if (!project)
        co_return;

    QPointer<AppModel> self(this);
    setAnalyzing(true);
    // The walk follows the project as it was when the pass began; each reading
    // is checked against the store as it is when the reading comes back.
    for (const Run &run : project->runs) {
        for (qsizetype position = 0; position < run.answers.size(); ++position) {
            const Answer &answer = run.answers.at(position);
            if (answer.brandsNamed)
                continue;
            std::optional<Analyzer::Result> reading;
            try {
                Analyzer::Result result = co_await Analyzer::read(answer.text, project->brand, project->aliases, model);
                reading = std::move(result);
            } catch (...) {
                // Left unread; a later pass tries again.
            }
            if (!self)
                co_return;
            if (reading)
                storeReading(projectID, run.id, position, answer, reading->sentiment, reading->brands);
        }
    }
    setAnalyzing(false);
}

void AppModel::storeReading(const QUuid &projectID, const QUuid &runID, qsizetype position, const Answer &read,
                            const std::optional<QString> &sentiment, const QStringList &brands)
{
    const std::optional<Project> current = m_store.project(projectID);
    if (!current)
        return;
    // Sync may have replaced the run meanwhile; a reading lands only on the very
    // answer it was made of, else it is dropped and the answer read again later.
    const auto run = std::find_if(current->runs.cbegin(), current->runs.cend(),
                                  [&runID](const Run &r) { return r.id == runID; });
    if (run == current->runs.cend() || position >= run->answers.size())
        return;
    const Answer &now = run->answers.at(position);
    if (now.promptID != read.promptID || now.text != read.text)
        return;
    try {
        m_store.update(
            projectID,
            [&](Project &stored) {
                for (Run &r : stored.runs) {
                    if (r.id == runID && position < r.answers.size()) {
                        r.answers[position].sentiment = sentiment;
                        r.answers[position].brandsNamed = brands;
                        return;
                    }
                }
            },
            false, Store::Refused::keep);
    } catch (const AppError &) {
        // The reading stays in memory, and the next save that succeeds writes it.
    }
}

QCoro::Task<> AppModel::notifyVisibilityMove(QUuid projectID, QString assistant)
{
    const std::optional<Project> project = m_store.project(projectID);
    if (!project)
        co_return;
    Report::Filter onAssistant;
    onAssistant.host = assistant;
    QPointer<AppModel> self(this);
    const QFuture<ReportCache::Latest<Report>> later = m_reports.reportLater(*project, onAssistant);
    const ReportCache::Latest<Report> built = co_await later;
    // Without a report (the names could not be searched) there is no move to tell.
    if (!self || !built.value)
        co_return;
    const QList<Report::RunPoint> &trend = built.value->trend;
    if (trend.size() < 2)
        co_return;
    const int latest = trend.last().visibility;
    const int previous = trend.at(trend.size() - 2).visibility;
    const int move = latest - previous;
    if (std::abs(move) < 10)
        co_return;
    const bool up = move > 0;
    const QString title = project->brand + (up ? QStringLiteral(" clearer") : QStringLiteral(" foggier"))
        + QStringLiteral(" on ") + assistantName(assistant) + QStringLiteral(": ")
        + (up ? QStringLiteral("up ") : QStringLiteral("down ")) + QString::number(std::abs(move))
        + QStringLiteral(" points");
    const QString body = QStringLiteral("Named in %1% of answers, from %2% last check.").arg(latest).arg(previous);
    m_services.notifier.post(title, body);
}

} // namespace corvane
