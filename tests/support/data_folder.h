// A data folder to run rx240ctl on: a temporary copy of the build's factory config.bin and
// str.ini, as a fresh installation starts, or files of the test's own, or nothing at all.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/ctl_run.h"
#include "support/files.h"

namespace rx::test {

// str.ini and record.ini with a little of everything: names in both sections, a skin, two
// macros.
inline const QByteArray kSampleStrIni =
    "[Setting-EN]\nItem1=Fire!\nItem9=Mine\n[Skins]\nPath=Carbon\n";
inline const QByteArray kSampleRecordIni =
    "[Jump]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n"
    "[Long]\nItemCount=2\nItem0=B   Dn\nItem1=B   Up\n";

struct DataFolder {
    QTemporaryDir dir;

    enum class Start { Factory, Empty };
    explicit DataFolder(Start start = Start::Factory) {
        if (start == Start::Empty) return;
        for (const char* name : {"config.bin", "str.ini"}) {
            const QByteArray bytes = readFile(QStringLiteral(RX_BIN_DIR "/") + name);
            EXPECT_FALSE(bytes.isEmpty()) << "no factory " << name << " in " RX_BIN_DIR;
            write(name, bytes);
        }
    }
    // These three files.
    DataFolder(const QByteArray& configBin, const QByteArray& strIni, const QByteArray& recordIni) {
        write("config.bin", configBin);
        write("str.ini", strIni);
        write("record.ini", recordIni);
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
