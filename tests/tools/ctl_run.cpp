// The tests of this folder run rx240ctl as a program.
#include "support/ctl_run.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace rx::test {

// LC_ALL picks the language of rx240ctl's messages. The run is given up to 20 seconds. A crash
// reports -1 instead of an exit code, so it cannot look like a success.
CtlRun rx240ctl(const QStringList& args, const QString& locale) {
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
