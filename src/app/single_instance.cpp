#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace rx {

namespace {
// How long either side waits for the other's line; a start must never hang on a stuck first.
constexpr int kRequestWaitMs = 1000;
// A folder name is one line; more than this is not a request of ours.
constexpr qint64 kMaxLine = 16 * 1024;
}  // namespace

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
            while (QLocalSocket* s = server_->nextPendingConnection()) answer(s);
        });
    }
    return true;
}

void SingleInstance::answer(QLocalSocket* socket) {
    // Each request shows the window once, however it ends: a line, a hang-up or silence.
    auto done = std::make_shared<bool>(false);
    QPointer<QLocalSocket> guard(socket);
    auto finish = [this, guard, done] {
        if (*done) return;
        *done = true;
        emit showRequested();
        if (!guard) return;
        guard->disconnectFromServer();
        guard->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, this, [this, guard, finish] {
        if (!guard) return;
        if (!guard->canReadLine() && guard->bytesAvailable() < kMaxLine) return;
        guard->readLine(kMaxLine);
        guard->write(folderInUse_.toUtf8() + '\n');
        guard->flush();
        finish();
    });
    connect(socket, &QLocalSocket::disconnected, this, finish);
    QTimer::singleShot(kRequestWaitMs, socket, finish);
}

SingleInstance::Answer SingleInstance::askFirstToShow(const QString& folder) const {
    Answer result;
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kRequestWaitMs)) return result;
    result.reached = true;
    socket.write(folder.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kRequestWaitMs)) return result;
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
           socket.bytesAvailable() < kMaxLine)
        if (!socket.waitForReadyRead(kRequestWaitMs)) break;
    if (socket.canReadLine())
        result.folderInUse = QString::fromUtf8(socket.readLine(kMaxLine)).chopped(1);
    return result;
}

}  // namespace rx
