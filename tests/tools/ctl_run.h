// rx240ctl run as a program, its exit status and both outputs kept.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace rx::test {

struct CtlRun {
    int exitCode;
    QString out;
    QString err;
};

// The language comes from the locale; the tests choose it rather than inherit it.
inline CtlRun rx240ctl(const QStringList& args, const QString& locale = "C.UTF-8") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RX_BIN_DIR "/rx240ctl"), args);
    p.waitForFinished(20000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace rx::test
