// The configurator with the mouse plugged in but its node not the user's: it says so once per
// arrival, names the node and the fix, and does not take it for a missing mouse. As root every
// node opens, so the window is run by an ordinary user: this test program again, as "nobody".
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>

#include "platform/hid_descriptor.h"
#include "platform/hidraw_backend.h"
#include "support/fake_hid_tree.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

constexpr char kTreeSys[] = "RX_TEST_ACCESS_SYS";
constexpr char kTreeDev[] = "RX_TEST_ACCESS_DEV";
constexpr char kNode[] = "RX_TEST_ACCESS_NODE";

// Runs only inside the run below.
TEST(MouseAccessWindow, AsTheUser) {
    if (!qEnvironmentVariableIsSet(kTreeSys)) GTEST_SKIP() << "run by NotTheUsersNode";
    const QString node = qEnvironmentVariable(kNode);
    test::WindowFixture f;
    HidrawBackend backend(qEnvironmentVariable(kTreeSys).toStdString(),
                          qEnvironmentVariable(kTreeDev).toStdString());
    MainWindowServices services{DataPaths(f.dir.path()), &backend, &f.messages, &f.notifier, true,
                                Language::English};
    f.window = std::make_unique<CMurexDlg>(services);
    f.window->initialise();
    EXPECT_FALSE(f.window->link().connected());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    const std::string text = f.messages.shown[0].first;
    EXPECT_EQ(f.messages.shown[0].second, "Warning");
    EXPECT_NE(text.find(node.toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find("permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("70-rx240.rules"), std::string::npos) << text;
    const size_t balloons = f.notifier.balloons.size();
    ASSERT_GE(balloons, 1u);
    EXPECT_EQ(f.notifier.balloons.back().text, text);
    // More arrivals of the same mouse (its other nodes) tell nothing new.
    f.window->onDeviceArrival();
    f.window->onDeviceArrival();
    EXPECT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.notifier.balloons.size(), balloons);
    // Asked through the tray icon, it is told again as a balloon, never as "not detected".
    f.window->onTrayClick();
    ASSERT_EQ(f.notifier.balloons.size(), balloons + 1);
    EXPECT_EQ(f.notifier.balloons.back().text, text);
    for (const Balloon& b : f.notifier.balloons)
        EXPECT_EQ(b.text.find("did not detect"), std::string::npos) << b.text;
    EXPECT_EQ(f.messages.shown.size(), 1u);
}

TEST(MouseAccessWindow, NotTheUsersNode) {
    test::FakeHidTree tree;
    const QString node = tree.addMouseNode("hidraw7", rx240CommandDescriptor(), 0000);
    QString program = QFile::symLinkTarget("/proc/self/exe");
    QStringList args{"--gtest_filter=MouseAccessWindow.AsTheUser"};
    if (::geteuid() == 0) {
        // The build folder may be root's alone: the user runs a copy in the open tree.
        const QString copy = tree.sysPath() + "/../test_app";
        ASSERT_TRUE(QFile::copy(program, copy));
        QFile::setPermissions(
            copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", copy} + args;
        program = "setpriv";
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kTreeSys, tree.sysPath());
    env.insert(kTreeDev, tree.devPath());
    env.insert(kNode, node);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", "/tmp");
    env.insert("TMPDIR", "/tmp");
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace
}  // namespace rx
