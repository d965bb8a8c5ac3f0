// rx240ctl run on a command line, its exit status and both outputs kept. Each test program
// defines rx240ctl() once: tests/tools starts the program (tools/ctl_run.cpp), tests/cli runs
// the command table in this process (cli/cli_run.cpp), so the same tests serve both.
#pragma once

#include <QString>
#include <QStringList>

namespace rx::test {

struct CtlRun {
    int exitCode;  // -1 when the program did not end normally
    QString out;
    QString err;
};

// The language comes from the locale; the tests choose it rather than inherit it.
CtlRun rx240ctl(const QStringList& args, const QString& locale = "C.UTF-8");

}  // namespace rx::test
