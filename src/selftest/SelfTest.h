#pragma once

// The headless self-test ("corvane --self-test"): the real record types,
// store, analysis, sign-in, providers and check runner driven through a fixed
// order of checks against in-memory doubles and an in-process stub of the web
// services. It never touches the user's projects, settings or keyring: it has
// its own stub session, its own settings file, a scratch folder that is
// removed however the run ends, and a credential store in memory.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace corvane {

class LanguageModel;

namespace SelfTest {

// Prints "ok   <label>" on standard output for each passing check and
// "self-test passed" at the end. Throws the first failure: an AppError whose
// description is the failing check's label, or the error of an operation
// under test, unchanged.
QCoro::Task<> run();

// What a run may be given in place of the process's own.
struct Setup {
    // Receives each line without its line feed; empty: standard output.
    std::function<void(const QString &line)> print;
    // Reads answers on the device; empty: the process's on-device model.
    std::shared_ptr<LanguageModel> onDevice;
    // The folder the scratch folders are made in; empty: the system's temporary folder.
    QString temporaryFolder;
    // The settings file of the run; empty: the suite "corvane-selftest" beside the app's settings.
    QString settingsFile;
};
QCoro::Task<> run(Setup setup);

// The name of the run's settings suite, emptied at the start of every run.
inline const QString settingsSuite = QStringLiteral("corvane-selftest");

// A list as the labels show it: ["a", "b"], or [] when empty.
QString listForm(const QStringList &names);
// A fractional number in its shortest decimal form, with at least one decimal: 1.5, 0.0.
QString decimalForm(double value);
// Removes the folder with everything in it; any failure (a folder never made) is ignored.
void removeScratch(const QString &path);

} // namespace SelfTest

} // namespace corvane
