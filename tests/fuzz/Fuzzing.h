#pragma once

// What the fuzz targets share: the application object that event loops and
// sockets need, a check that stops the run with the rule that broke, and a few
// small views of the input.

#include "base/Text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace corvane::fuzzing {

// Made once, before the first input; nothing of the user's is touched, since the
// standard folders point at test locations.
inline void startApplication()
{
    static int argc = 1;
    static char name[] = "corvane-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        QStandardPaths::setTestModeEnabled(true);
        new QCoreApplication(argc, argv);
    }
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run: libFuzzer keeps the input that did it.
[[noreturn]] inline void broken(const char *rule, const QString &detail = {})
{
    std::fprintf(stderr, "\n*** Broken rule: %s\n", rule);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char *rule, const QString &detail = {})
{
    if (!holds)
        broken(rule, detail);
}

// An optional first line "HTTP <status>" gives the status of a stubbed reply
// (200 without one); the rest is its body.
struct Reply {
    int status = 200;
    QByteArray body;

    static Reply read(const QByteArray &input)
    {
        Reply reply{200, input};
        if (!input.startsWith("HTTP "))
            return reply;
        const qsizetype end = input.indexOf('\n');
        bool ok = false;
        const int status = input.mid(5, (end < 0 ? input.size() : end) - 5).trimmed().toInt(&ok);
        if (!ok || status < 100 || status > 599)
            return reply;
        reply.status = status;
        reply.body = end < 0 ? QByteArray() : input.mid(end + 1);
        return reply;
    }
};

} // namespace corvane::fuzzing
