#pragma once

// One running app per user. The first process listens on a local socket in the
// user's runtime folder; a later launch hands it "activate" or its one
// "corvane://" link and ends. Only the same user's processes are heard: the
// folder and the socket are the user's alone, and each peer's user is checked.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace corvane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The most a message may hold, its line feed included; a link is far shorter.
    static constexpr qsizetype maxMessageSize = 4096;
    static inline const QByteArray activateMessage = QByteArrayLiteral("activate");
    // How long a peer may take to say its message before it is dropped.
    static constexpr std::chrono::milliseconds peerPatience{5000};

    // The app's socket and lock in `folder` (the user's runtime folder unless given).
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;

    enum class Role {
        primary,   // this process runs the app and listens
        handedOff, // another process runs it and took the message
        failed     // another process holds the lock but did not take the message
    };

    // Becomes the running app, or hands `message` (a link, or none to
    // activate) to the one that runs. A primary that cannot listen still runs.
    Role start(const std::optional<QString> &link = std::nullopt,
               std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

    bool isListening() const;

    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

Q_SIGNALS:
    // A peer asked to bring the app forward.
    void activateRequested();
    // A peer handed over a link of the app's scheme; it still has to pass the link checks.
    void linkReceived(const QString &link);

private:
    void accept();
    void read(QLocalSocket *socket);
    bool handOff(const QByteArray &message, std::chrono::milliseconds wait);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace corvane
