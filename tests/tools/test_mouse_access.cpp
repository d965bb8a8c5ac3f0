// The mouse is plugged in but its hidraw node is not the user's: rx240ctl says so, names the
// node and tells how to get access, with an exit status of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>

#include "platform/hid_descriptor.h"
#include "support/fake_hid_tree.h"

namespace {

struct CtlRun {
    int exitCode;
    QString out;
    QString err;
};

// rx240ctl on the fake tree, as an ordinary user: as root every node would open.
CtlRun rx240ctlAsUser(const rx::test::FakeHidTree& tree, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("RX240_SYSFS_ROOT", tree.sysPath());
    env.insert("RX240_DEV_ROOT", tree.devPath());
    p.setProcessEnvironment(env);
    QString program = QStringLiteral(RX_BIN_DIR "/rx240ctl");
    QStringList arguments = args;
    if (::geteuid() == 0) {
        // The build folder may be root's alone: the user runs a copy in the open tree.
        const QString copy = tree.sysPath() + "/../rx240ctl";
        QFile::remove(copy);
        if (!QFile::copy(program, copy)) return {-1, {}, "could not copy rx240ctl"};
        QFile::setPermissions(
            copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        program = copy;
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
        program = "setpriv";
    }
    p.start(program, arguments);
    p.waitForFinished(20000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(MouseAccess, ANodeWithoutPermissionIsToldNotTakenForNoMouse) {
    rx::test::FakeHidTree tree;
    const QString node = tree.addMouseNode("hidraw4", rx::rx240CommandDescriptor(), 0000);
    const CtlRun r = rx240ctlAsUser(tree, {"status"});
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("connected: no"));
    EXPECT_TRUE(r.err.contains(node)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("permission denied")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("70-rx240.rules")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("did not detect")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1);  // one line

    // With no mouse at all it is still "not detected", status 1.
    rx::test::FakeHidTree empty;
    const CtlRun none = rx240ctlAsUser(empty, {"status"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("did not detect")) << none.err.toStdString();
}

}  // namespace
