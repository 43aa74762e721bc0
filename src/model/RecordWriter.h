#pragma once

// Writes the stored records as JSON text straight from the records, in exactly
// the layout of Qt's own JSON writer (keys in ascending order, four spaces per
// level when indented), without building a document first. A large projects
// file goes to its device in pieces, so it is never held twice in memory.

#include <QByteArray>
#include <QList>

class QIODevice;

namespace corvane {

struct Project;

class RecordWriter {
public:
    enum class Layout { Indented, Compact };

    // Into `out`, appended to what it holds.
    RecordWriter(QByteArray &out, Layout layout);
    // Onto `device`, in pieces; written() tells whether every piece went. A
    // device that refuses keeps its reason in its errorString().
    RecordWriter(QIODevice &device, Layout layout);
    ~RecordWriter();
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // One document: a list of projects, or one project.
    void write(const QList<Project> &projects);
    void write(const Project &project);

    // Whether everything reached the device (always true into a byte array).
    bool written() const { return m_written; }

private:
    class Emitter;
    void flushIfFull(bool all = false);

    QByteArray m_own;
    QByteArray &m_out;
    QIODevice *m_device = nullptr;
    Layout m_layout;
    bool m_written = true;
};

} // namespace corvane
