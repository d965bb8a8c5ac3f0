#include "profile/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "profile/file_io.h"

namespace rx {

namespace {

using fileio::Fd;
using fileio::folderOf;
using fileio::kindOf;
using fileio::nameOf;
using fileio::openRetrying;
using fileio::reason;

QString toQString(const std::string& text) {
    return QFile::decodeName(text.c_str());
}

class Writer {
  public:
    Writer(const QString& path, const QByteArray& data)
        : path_(QFile::encodeName(path).toStdString()), data_(data) {}

    bool run() {
        if (!resolve()) return false;
        if (exists_ && !S_ISREG(st_.st_mode)) {
            return fail(S_ISDIR(st_.st_mode) ? EISDIR : EINVAL,
                        subject() + " is " + kindOf(st_.st_mode) +
                            ", not a regular file; nothing was written");
        }
        return replace();
    }

    const std::string& error() const { return error_; }
    int errorCode() const { return errno_; }

  private:
    bool fail(int err, const std::string& why) {
        errno_ = err;
        error_ = why;
        return false;
    }

    // The path as the user gave it, and where it leads when that is elsewhere.
    std::string subject() const {
        return target_ == path_ ? path_ : path_ + " (a link to " + target_ + ")";
    }

    // Follows symbolic links to the file that is really written.
    bool resolve() {
        fileio::Target t;
        int err = 0;
        std::string why;
        if (!fileio::resolveTarget(path_, t, err, why)) return fail(err, why);
        target_ = t.path;
        exists_ = t.exists;
        st_ = t.st;
        return true;
    }

    bool replace() {
        const std::string temp = folderOf(target_) + "/." + nameOf(target_) + ".rx240-tmp";
        // A leftover of a save cut short at the rename is removed first; writers of the folder
        // hold its lock, so it is nobody's file now.
        std::string why;
        const int err = fileio::writeNewFile(temp, data_, exists_ ? &st_ : nullptr, why);
        // Someone else's file that we may write, or a folder we may not create files in: the
        // file itself is written, which keeps it theirs.
        if (exists_ && (err == EPERM || err == EACCES || err == EROFS)) return inPlace();
        if (err != 0)
            return fail(err, subject() + " was not written: " + why + "; the old file is kept");
        if (!fileio::step() || ::rename(temp.c_str(), target_.c_str()) != 0) {
            const int e = errno;
            ::unlink(temp.c_str());
            return fail(e, subject() + " was not written: renaming " + temp +
                               " over it failed: " + reason(e) + "; the old file is kept");
        }
        // The new file is in place already; a folder that cannot be synced is no failure.
        fileio::syncFolder(folderOf(target_));
        return true;
    }

    // The old content goes only once the new one is sure to fit: a full disk must not leave
    // half a file.
    bool inPlace() {
        Fd fd;
        std::string why;
        if (const int err = fileio::openReserved(target_, off_t(data_.size()), fd, why))
            return fail(err, why + "; it was left as it was");
        if (const int err = fileio::writeInPlace(fd, data_, target_, why))
            return fail(err, why + "; it may be only partly written");
        if (fd.close() != 0) {
            const int err = errno;
            return fail(err, subject() + " could not be closed: " + reason(err));
        }
        return true;
    }

    const std::string path_;
    const QByteArray& data_;
    std::string target_;
    bool exists_ = false;
    struct stat st_ {};
    std::string error_;
    int errno_ = 0;
};

}  // namespace

FileReadResult readRegularFile(const QString& path, qint64 maxBytes) {
    FileReadResult result;
    const QByteArray native = QFile::encodeName(path);
    const auto finish = [&](FileReadStatus status, const std::string& why = {}) {
        result.status = status;
        result.error = why.empty() ? QString() : path + toQString(why);
        return result;
    };
    const auto openFailed = [&](int err) {
        // A path through something that is not a folder holds no file either.
        if (err == ENOENT || err == ENOTDIR) return finish(FileReadStatus::Missing);
        return finish(FileReadStatus::Failed, " cannot be read: " + reason(err));
    };
    const auto notRegular = [&](mode_t mode) {
        return finish(FileReadStatus::NotRegular,
                      std::string(" is ") + kindOf(mode) + ", not a regular file");
    };

    // Links are followed as a write follows them: not one that someone else planted for us.
    fileio::Target target;
    int err = 0;
    std::string why;
    if (!fileio::resolveTarget(native.toStdString(), target, err, why, "read")) {
        if (err == ENOENT || err == ENOTDIR) return finish(FileReadStatus::Missing);
        result.status = FileReadStatus::Failed;
        result.error = QFile::decodeName(QByteArray::fromStdString(why));
        return result;
    }
    if (!target.exists) return finish(FileReadStatus::Missing);
    // Look before opening: opening some devices already does something.
    struct stat st = target.st;
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    // O_NONBLOCK: should a FIFO have been put in its place since, opening it does not wait;
    // O_NOFOLLOW: nor a link.
    Fd fd(openRetrying(target.path.c_str(),
                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return openFailed(errno);
    if (::fstat(fd.get(), &st) != 0) return openFailed(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);

    // Read one byte beyond the limit to tell "exactly the limit" from "more"; st_size only
    // sizes the first buffer, since a file can grow and /proc files claim 0.
    const qint64 limit = std::clamp<qint64>(maxBytes, 0, std::numeric_limits<qint64>::max() - 1);
    const qint64 want = limit + 1;
    QByteArray buffer(
        std::max(std::min<qint64>(st.st_size, limit) + 1, std::min<qint64>(want, 4096)),
        Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == buffer.size()) {
            if (got >= want) break;
            buffer.resize(std::min(want, got * 2));
        }
        const ssize_t n =
            ::read(fd.get(), buffer.data() + got, static_cast<size_t>(buffer.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            return finish(FileReadStatus::Failed, " cannot be read: " + reason(err));
        }
        if (n == 0) break;
        got += n;
    }
    if (got > limit) {
        return finish(
            FileReadStatus::TooLarge,
            " is larger than the limit of " + std::to_string(limit) + " bytes; it was not read");
    }
    buffer.truncate(got);
    result.bytes = buffer;
    return finish(FileReadStatus::Ok);
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    Writer writer(path, data);
    if (writer.run()) return true;
    if (error) *error = toQString(writer.error());
    errno = writer.errorCode();
    return false;
}

}  // namespace rx
