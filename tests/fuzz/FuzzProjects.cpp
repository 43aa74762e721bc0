// The projects file, as coded and as the store loads it. What decodes encodes
// to a file that decodes to the same projects (dates at the whole second); a
// second repair changes nothing. A store on a file that does not decode starts
// empty and keeps the file aside byte for byte; on a file that decodes it holds
// the repaired projects, and what it wrote loads again unchanged.

#include "Fuzzing.h"
#include "base/AppError.h"
#include "model/Project.h"
#include "model/Store.h"
#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

// Made before the first input; gone again when the run ends.
std::unique_ptr<QTemporaryDir> folder;

// The copy the file keeps: dates at the whole second.
Project asWritten(Project p)
{
    p.createdAt = text::wholeSeconds(p.createdAt);
    if (p.editedAt)
        p.editedAt = text::wholeSeconds(*p.editedAt);
    for (Run &run : p.runs)
        run.at = text::wholeSeconds(run.at);
    return p;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void checkCoding(const QList<Project> &projects)
{
    const QByteArray written = coding::encode(projects);
    QList<Project> back;
    try {
        back = coding::decodeProjects(written);
    } catch (const DecodingError &e) {
        broken("a written projects file decodes", e.description() + u'\n' + QString::fromUtf8(written));
    }
    check(back.size() == projects.size(), "a written projects file holds every project");
    for (qsizetype i = 0; i < back.size(); ++i)
        check(back[i] == asWritten(projects[i]), "a project reads back equal, dates at the whole second",
              QString::fromUtf8(coding::encode(projects[i])));
    check(coding::encode(back) == written, "writing what was read back writes the same file");

    for (const Project &p : projects) {
        const QByteArray one = coding::encode(p);
        try {
            check(coding::decodeProject(one) == asWritten(p), "one project reads back equal", QString::fromUtf8(one));
        } catch (const DecodingError &e) {
            broken("one written project decodes", e.description() + u'\n' + QString::fromUtf8(one));
        }
    }
}

void checkStore(const QByteArray &input, const std::optional<QList<Project>> &decoded)
{
    const QDir dir(folder->path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    const QString path = dir.filePath(QStringLiteral("projects.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            broken("the scratch projects file can be written");
    }

    Store store(path);
    if (!decoded) {
        check(store.projects().isEmpty(), "a store on an unreadable file starts empty");
        check(!store.loadProblem().isEmpty(), "a store on an unreadable file says so");
        check(!QFile::exists(path), "an unreadable projects file is moved out of the way");
        const QStringList aside = dir.entryList({QStringLiteral("projects.json.unreadable-*")}, QDir::Files);
        check(aside.size() == 1 && readAll(dir.filePath(aside.first())) == input,
              "an unreadable projects file is kept aside byte for byte");
        return;
    }

    check(store.loadProblem().isEmpty(), "a store on a readable file reports no problem");
    QList<Project> expected = *decoded;
    bool repaired = false;
    for (Project &p : expected)
        repaired = p.repair() || repaired;
    check(store.projects() == expected, "a store holds the file's projects, repaired");
    check(store.revision() == (repaired ? 1 : 0), "a store saves on loading exactly when it repaired");
    if (!repaired) {
        check(readAll(path) == input, "a store leaves a file that needed no repair as it was");
        return;
    }
    const QByteArray saved = readAll(path);
    check(saved == coding::encode(store.projects(), true), "a repaired store writes its projects");
    Store again(path);
    check(again.loadProblem().isEmpty(), "a file the store wrote loads again");
    check(again.revision() == 0, "a file the store wrote needs no repair");
    check(coding::encode(again.projects(), true) == saved, "a file the store wrote loads the same projects");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-fuzz-projects-XXXXXX"));
    if (!folder->isValid())
        broken("a scratch folder can be made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);

    std::optional<QList<Project>> decoded;
    try {
        decoded = coding::decodeProjects(input);
    } catch (const DecodingError &) {
    }
    if (decoded) {
        checkCoding(*decoded);
        for (const Project &p : *decoded) {
            Project twice = p;
            twice.repair();
            check(!twice.repair(), "a second repair changes nothing", QString::fromUtf8(coding::encode(p)));
        }
    }

    // A single project, as sync sends it.
    try {
        const Project one = coding::decodeProject(input);
        checkCoding({one});
    } catch (const DecodingError &) {
    }

    checkStore(input, decoded);
    return 0;
}
