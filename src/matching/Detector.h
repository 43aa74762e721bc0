#pragma once

// Whether an answer names a brand, and where.

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>

namespace corvane {

// The names one brand is tracked by: the brand, the aliases that stand for
// it, and its competitors (a project's, in the model).
struct NameSet {
    QString brand;
    QStringList aliases;
    QStringList competitors;
};

namespace Metrics {

// The tracked names an answer mentions, each once, in order of first mention.
// The brand stands under `NameSet::brand` whichever of the brand or its
// aliases matched; a competitor as spelled in `NameSet::competitors`.
struct Detection {
    QStringList order;
    QString brand;

    bool namesBrand() const;
    // 1 when the brand is named first; none when it is not named.
    std::optional<int> position() const;

    friend bool operator==(const Detection &, const Detection &) = default;
};

// Searches the text as stored (Markdown included). Throws as Metrics::firstMatch().
Detection detect(const QString &text, const NameSet &names);

// Detection against one brand's tracked names, for many answers. What an
// answer's text names is remembered for as long as that text is kept
// anywhere (the store holds it), so reports built again after a save, the
// briefing and the widget read each answer once; a text edited, or gone, is
// read afresh. Safe from any thread.
class Detector {
public:
    // The tracked names by index: 0 the brand (found by it or an alias), 1 + i the competitor i.
    using Mentions = QVarLengthArray<int, 8>;

    explicit Detector(const NameSet &names);
    ~Detector();

    // As Metrics::detect(text, names).
    Detection detect(const QString &text) const;
    // The same as indexes, in order of first mention.
    Mentions mentions(const QString &text) const;

    // Lets go of what was remembered of texts kept nowhere else any more.
    // Whoever owns a store calls it when the store lets projects go or goes
    // away, so a project's texts leave memory with it.
    static void forgetTextsLetGo();
    // The same on a thread of its own, for a caller that must not wait; sweeps
    // asked for meanwhile run one after another. Each then gives the memory
    // the process holds free back to the system.
    static void forgetTextsLetGoInBackground();
    // Blocks until the sweeps asked for in the background have ended.
    static void waitForSweeps();
    // How many texts are remembered, by every detector. For tests.
    static qsizetype textsRemembered();

    // The names' scanner and its findings, shared by every detector of the same names.
    struct Names;

private:
    std::shared_ptr<Names> m_names;
    QString m_brand;
    QStringList m_competitors;
};

} // namespace Metrics

} // namespace corvane
