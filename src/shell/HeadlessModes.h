#pragma once

// The command line's headless modes and the runner that hosts one: the mode
// runs inside the event loop, writes its findings to standard output, and
// ends the process with 0, or with 1 after "FAIL: " and its error's sentence
// on standard error. Nothing else is written to standard error.

#include "CommandLine.h"
#include "assistants/BrandProfile.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane::HeadlessModes {

// Runs `mode` (made once the event loop runs) and returns the process's exit status.
int runHeadless(std::function<QCoro::Task<>()> mode);
// The mode `line` selects, run by the runner.
int run(const CommandLine &line);

QCoro::Task<> widgetCheck();
QCoro::Task<> probeOnDevice();
QCoro::Task<> research(QString website, bool onDevice);

// The research mode's lines: source, brand with its aliases, summary,
// competitors, the problem when there is one, then each prompt line indented.
QStringList profileLines(const BrandProfile &profile);
// ["a", "b"]: each item in double quotes, quotes and backslashes (and line
// breaks and tabs) escaped with a backslash.
QString listText(const QStringList &items);

} // namespace corvane::HeadlessModes
