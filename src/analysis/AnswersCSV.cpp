#include "AnswersCSV.h"

#include "Metrics.h"
#include "matching/Detector.h"
#include "base/AppError.h"
#include "base/Text.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace corvane {

namespace {

// Every field in double quotes, a quote inside written twice; commas and line
// breaks stay as they are inside the quotes.
QString quoted(QString field)
{
    return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString answerLine(const Run &run, const Answer &answer, int ask, const Prompt *prompt,
                   const Metrics::Detector &detector)
{
    const Metrics::Detection detection = detector.detect(answer.text);
    const std::optional<int> position = detection.position();
    QStringList sources;
    for (const Source &source : answer.sources.value_or(QList<Source>()))
        sources.append(source.url);

    QStringList fields;
    fields.reserve(13);
    fields << text::formatDate(run.at) << run.host << run.mode << run.model.value_or(QString())
           << (prompt ? prompt->text : QString()) << QString::number(ask)
           << (prompt ? prompt->tags.value_or(QStringList()).join(u' ') : QString())
           << (detection.namesBrand() ? QStringLiteral("yes") : QStringLiteral("no"))
           << (position ? QString::number(*position) : QString()) << answer.sentiment.value_or(QString())
           << answer.brandsNamed.value_or(QStringList()).join(QStringLiteral("; ")) << sources.join(u' ')
           << answer.text;
    for (QString &field : fields)
        field = quoted(field);
    return fields.join(u',');
}

// Hands `take` each answer's line, in run and answer order, as it is made.
template <typename Take>
void forEachLine(const Project &project, Take &&take)
{
    QHash<QUuid, const Prompt *> prompts;
    for (const Prompt &prompt : project.prompts) {
        if (!prompts.contains(prompt.id))
            prompts.insert(prompt.id, &prompt);
    }
    const Metrics::Detector detector(project.nameSet());
    for (const Run &run : project.runs) {
        QHash<QUuid, int> asks;
        for (const Answer &answer : run.answers) {
            const int ask = ++asks[answer.promptID];
            take(answerLine(run, answer, ask, prompts.value(answer.promptID), detector));
        }
    }
}

} // namespace

QString AnswersCSV::text(const Project &project)
{
    QStringList lines{header};
    forEachLine(project, [&lines](QString line) { lines.append(std::move(line)); });
    return lines.join(u'\n');
}

QString AnswersCSV::fileName(const Project &project)
{
    // A suggested name, never a path: a slash in the brand would name a folder.
    QString brand = project.brand;
    brand.replace(u'/', u'-');
    brand.remove(QChar(0));
    return brand + QStringLiteral(" answers.csv");
}

void AnswersCSV::write(const Project &project, const QString &path)
{
    // Written aside and moved into place, so a failed write leaves an earlier file whole.
    QSaveFile file(path);
    const auto failed = [&file, &path] {
        const QString reason = file.errorString();
        file.cancelWriting();
        return AppError(
            QStringLiteral("Couldn't save the answers as %1 (%2).").arg(QFileInfo(path).fileName(), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    // The rows go out as they are made, a batch at a time: years of answers as one text would
    // take several times the file's size on top of the app's.
    constexpr qsizetype batch = 1 << 20;
    QByteArray pending = header.toUtf8();
    pending.reserve(batch + batch / 4);
    const auto writePending = [&] {
        if (file.write(pending) != pending.size())
            throw failed();
        pending.resize(0);
    };
    forEachLine(project, [&](const QString &line) {
        pending += '\n';
        pending += line.toUtf8();
        if (pending.size() >= batch)
            writePending();
    });
    writePending();
    if (!file.commit())
        throw failed();
}

} // namespace corvane
