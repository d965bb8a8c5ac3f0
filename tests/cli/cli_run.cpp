// The tests of this folder run rx240ctl's commands in this process.
#include "support/cli_run.h"

namespace rx::test {

CtlRun rx240ctl(const QStringList& args, const QString& locale) {
    return runCommandTable(args, locale);
}

}  // namespace rx::test
