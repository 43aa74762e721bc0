#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

namespace {
const QString socketName = QStringLiteral("corvane.socket");
const QString lockName = QStringLiteral("corvane.lock");
constexpr std::chrono::milliseconds retryPause{100};

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}
} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    // XDG_RUNTIME_DIR: the user's own folder, which only the user can enter.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(socketName);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::peerIsThisUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

SingleInstance::Role SingleInstance::start(const std::optional<QString> &link, std::chrono::milliseconds wait)
{
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(lockName));
    // The app holds the lock for as long as it runs; only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // Holding the lock, any socket left at the path is a crashed run's.
        QLocalServer::removeServer(socketPath());
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (m_server->listen(socketPath()))
            connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
        return Role::primary;
    }
    m_lock.reset();

    QByteArray message = activateMessage;
    if (link) {
        const QByteArray text = link->toUtf8();
        // A link too long to hand over still brings the app forward.
        if (text.size() < maxMessageSize && !text.contains('\n'))
            message = text;
    }
    return handOff(message, wait) ? Role::handedOff : Role::failed;
}

bool SingleInstance::handOff(const QByteArray &message, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(remaining(deadline).count()))) {
            if (!peerIsThisUser(socket.socketDescriptor()))
                return false;
            socket.write(message + '\n');
            if (!socket.waitForBytesWritten(int(remaining(deadline).count())))
                return false;
            // The running app hangs up once it has read the message.
            return socket.state() == QLocalSocket::UnconnectedState
                || socket.waitForDisconnected(int(remaining(deadline).count()));
        }
        // The running app may still be on its way to listening.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(std::min(retryPause, remaining(deadline)).count()));
    }
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            drop(socket);
            continue;
        }
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(peerPatience, socket, [socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    QByteArray buffered = socket->property("message").toByteArray();
    buffered += socket->read(maxMessageSize - buffered.size());
    const qsizetype end = buffered.indexOf('\n');
    if (end < 0) {
        if (buffered.size() >= maxMessageSize)
            drop(socket);
        else
            socket->setProperty("message", buffered);
        return;
    }
    // One message per connection: whatever follows it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    const QByteArray message = buffered.left(end);
    if (message == activateMessage) {
        Q_EMIT activateRequested();
        return;
    }
    const QString text = QString::fromUtf8(message);
    if (text.toUtf8() != message || !text.startsWith(QStringLiteral("corvane:"), Qt::CaseInsensitive))
        return;
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return;
    Q_EMIT linkReceived(text);
}

} // namespace corvane
