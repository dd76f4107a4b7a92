#include "platform/application/single_instance.h"

#include "platform/log.h"
#include "platform/storage/files.h"

#include <QFile>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

constexpr qsizetype kLongestUrl = 4 << 20;

// The lock is on the folder itself: it needs no room on the disk, and ends with the process.
int openFolder() {
    return open(QFile::encodeName(dataDirectory()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A socket's path may have only 107 bytes, so it is reached through the open folder.
QByteArray socketPath(int folder) {
    return "/proc/self/fd/" + QByteArray::number(folder) + "/instance.socket";
}

bool sendTo(int folder, const QByteArray &message) {
    sockaddr_un address = {.sun_family = AF_UNIX};
    qstrncpy(address.sun_path, socketPath(folder).constData(), sizeof address.sun_path);
    const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool sent =
        connect(peer, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        send(peer, message.constData(), message.size(), MSG_NOSIGNAL) == message.size();
    close(peer);
    return sent;
}

} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    m_server.reset();
    if (m_folder >= 0)
        close(m_folder);
}

bool SingleInstance::claim(std::function<void(const QString &)> onStart) {
    m_folder = openFolder();
    if (m_folder >= 0 && flock(m_folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;

    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(socketPath(m_folder));
    if (!m_server->listen(socketPath(m_folder)))
        log("quorbela: answers from other applications cannot arrive: " + m_server->errorString());
    QObject::connect(m_server.get(), &QLocalServer::newConnection, [this, onStart] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            peer->setReadBufferSize(kLongestUrl);
            QObject::connect(peer, &QLocalSocket::readChannelFinished, peer, [peer, onStart] {
                // Without the closing zero the sender died halfway.
                const QByteArray message = peer->readAll();
                peer->deleteLater();
                if (message.endsWith('\0'))
                    onStart(QString::fromUtf8(message.chopped(1)));
            });
        }
    });
    return true;
}

Result<void> SingleInstance::handOver(const QString &url) {
    const int folder = openFolder();
    // The other process takes the lock a moment before it listens.
    constexpr int kAttempts = 100;
    bool sent = false;
    for (int attempt = 0; attempt < kAttempts && !sent; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = sendTo(folder, url.toUtf8() + '\0');
    }
    close(folder);
    if (!sent)
        return failure(kFileErrorDomain, ECONNREFUSED, "the running Quorbela does not answer");
    return {};
}

bool SingleInstance::isRunning() {
    const int folder = openFolder();
    if (folder < 0)
        return false;
    const bool locked = flock(folder, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(folder);
    return locked;
}

} // namespace platform
