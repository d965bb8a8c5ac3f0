// A data folder to run rx240ctl on: a temporary copy of the build's factory config.bin and
// str.ini, as a fresh installation starts.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tools/ctl_run.h"

namespace rx::test {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DataFolder {
    QTemporaryDir dir;

    DataFolder() {
        for (const char* name : {"config.bin", "str.ini"}) {
            const QByteArray bytes = readFile(QStringLiteral(RX_BIN_DIR "/") + name);
            EXPECT_FALSE(bytes.isEmpty()) << "no factory " << name << " in " RX_BIN_DIR;
            write(name, bytes);
        }
    }
    QString path() const { return dir.path(); }
    QString file(const char* name) const { return dir.filePath(name); }
    void write(const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray read(const char* name) const { return readFile(dir.filePath(name)); }
    bool exists(const char* name) const { return QFile::exists(dir.filePath(name)); }
    // rx240ctl on this folder: global options, then the command and its words.
    CtlRun run(const QStringList& args, const QStringList& global = {}) const {
        return rx240ctl(QStringList(global) << "--data-dir" << path() << args);
    }
};

}  // namespace rx::test
