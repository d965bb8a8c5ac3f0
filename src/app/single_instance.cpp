#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace rx {

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString SingleInstance::lockPath() const {
    return QDir(folder_).filePath(QString(kInstanceName) + ".lock");
}

QString SingleInstance::serverName() const {
    return QDir(folder_).filePath(QString(kInstanceName) + ".socket");
}

bool SingleInstance::acquire() {
    if (fd_ >= 0) return true;
    QDir().mkpath(folder_);
    // flock goes with the process, so a crash leaves no stale lock behind.
    const int fd =
        ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no lock to be had: better run twice than not at all
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    server_ = new QLocalServer(this);
    QLocalServer::removeServer(serverName());
    if (server_->listen(serverName())) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                s->disconnectFromServer();
                s->deleteLater();
                emit showRequested();
            }
        });
    }
    return true;
}

bool SingleInstance::askFirstToShow() const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    return socket.waitForConnected(1000);
}

}  // namespace rx
