// Reading and writing the program's data files (config.bin, str.ini, record.ini) safely: a
// FIFO, a device or a folder in a file's place is never read or written, a read never runs
// away, and a file is replaced whole, keeping its owner and mode.
#pragma once

#include <QByteArray>
#include <QString>

namespace rx {

enum class FileReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Failed;
    QByteArray bytes;  // only for Ok
    QString error;     // English, one line, names the path and says what is wrong; empty for
                       // Ok/Missing
};

// Largest ini file (str.ini, record.ini) we read.
inline constexpr qint64 kMaxIniFileBytes = 8 * 1024 * 1024;

// Reads the whole file at path, following symbolic links.
// - Missing: nothing there (also a dangling link or a path through a non-folder).
// - NotRegular: a FIFO, socket, device or folder; it is never read (a FIFO never blocks).
// - TooLarge: more than maxBytes bytes; at most maxBytes + 1 bytes are read to find out, so a
//   file that grows or lies about its size (/proc) is still bounded.
// - Failed: any other error (permissions, I/O), with the system's reason.
FileReadResult readRegularFile(const QString& path, qint64 maxBytes);

// Replaces the file at path with data.
// - A symbolic link (or chain of them) is followed and its final target written; the link
//   stays a link. A dangling link gets its target created.
// - A target that is not a regular file (FIFO, device, folder, socket) is refused: nothing is
//   written, not even through a link to /dev/null.
// - Normally the data goes to ".<name>.rx240-tmp" beside the target, is synced, takes the
//   target's owner, group and mode, and is renamed over the target, so a crash leaves either
//   the old or the new file. The name is fixed because writers of a folder are serialised by
//   its folder lock; a leftover from a crash is removed at the next save.
// - When the folder is not writable for us but the target is, or the target belongs to
//   someone else whose ownership we cannot hand on, the target is overwritten in place (not
//   atomic, but it keeps the file and its owner).
// - The size on disk is checked, so a write cut short (disk full, RLIMIT_FSIZE) is a failure.
// On failure returns false, leaves errno at the cause and sets error (English, one line, naming
// the path); the old file is untouched except when an in-place write fails part way.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace rx
