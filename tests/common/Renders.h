#pragma once

// Where tests draw views for a person to look at.

#include <QDir>
#include <QString>

namespace corvane::testing {

// The build's ui-renders folder, made when missing. CTest names the build
// folder; a test run by hand uses the folder it runs in.
inline QDir renderFolder()
{
    QDir out(qEnvironmentVariable("CORVANE_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/ui-renders"));
    out.mkpath(QStringLiteral("."));
    return out;
}

} // namespace corvane::testing
