// The mouse lock: each command sequence keeps other programs' commands out until it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/apply.h"
#include "device/device_link.h"
#include "fakes.h"
#include "platform/hid_descriptor.h"
#include "platform/hidraw_backend.h"
#include "profile/factory_profile.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A discovered link to a scripted device that lists lock and unlock among its transfers.
struct LockRecordingLink : test::ScriptedLink {
    LockRecordingLink() : ScriptedLink(true) {}
};

// Exactly one lock first and one unlock last, with every transfer between them.
void expectOneSequence(const std::vector<std::string>& calls) {
    ASSERT_GE(calls.size(), 3u) << "no transfer at all";
    EXPECT_EQ(calls.front(), "lock");
    EXPECT_EQ(calls.back(), "unlock");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "lock"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "unlock"), 1);
}

TEST(MouseLock, EachCommandSequenceIsHeldWhole) {
    struct Case {
        const char* name;
        std::function<void(DeviceLink&)> run;
    };
    const Case cases[] = {
        {"handshake", [](DeviceLink& l) { l.handshake(); }},
        {"refreshSensorBlock", [](DeviceLink& l) { l.refreshSensorBlock(); }},
        {"read command", [](DeviceLink& l) { l.readSensorBlock(); }},
        {"bulk write", [](DeviceLink& l) { l.writeMacro(1, std::array<uint8_t, 128>{}); }},
        {"bulk read", [](DeviceLink& l) { l.readMacro(1); }},
        {"nested sequences",
         [](DeviceLink& l) {
             const DeviceLink::Sequence outer(l);
             l.handshake();
             const DeviceLink::Sequence inner(l);
             l.refreshSensorBlock();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockRecordingLink s;
        c.run(s.link);
        expectOneSequence(s.hid.calls);
    }
}

TEST(MouseLock, ApplyHoldsTheMouseForItsCommandsAndSavesAfterwards) {
    LockRecordingLink s;
    QTemporaryDir dir;
    const QString config = QDir(dir.path()).filePath("config.bin");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(factoryConfigBin());  // first-run flag 0; saving sets it
    file.close();
    const auto readConfig = [&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray atUnlock;
    s.hid.onUnlock = [&] { atUnlock = readConfig(); };
    ProfileState state;
    state.record = factoryProfileRecord();
    DeviceImage image;
    EXPECT_TRUE(Apply(s.link, image, state, {dir.path(), nullptr, nullptr}, s.messages));
    expectOneSequence(s.hid.calls);
    // 12 macros of 4 chunks each and more: the whole command sequence was held.
    EXPECT_GT(std::count(s.hid.calls.begin(), s.hid.calls.end(), "write"), 12 * 4);
    EXPECT_EQ(atUnlock, factoryConfigBin());  // not saved yet while the mouse was held
    EXPECT_NE(readConfig(), factoryConfigBin());
}

TEST(MouseLock, FoundAgainWithinASequenceTheNewHandleIsHeld) {
    LockRecordingLink s;
    {
        const DeviceLink::Sequence sequence(s.link);
        ASSERT_TRUE(s.link.discover());
        EXPECT_EQ(s.hid.closed, 1);  // the first handle, and the lock with it
        EXPECT_TRUE(sequence.exclusive());
        s.link.readSensorBlock();
    }
    const std::vector<std::string> expected = {"lock", "lock", "set", "get", "unlock"};
    EXPECT_EQ(s.hid.calls, expected);
}

TEST(MouseLock, NotHadInTimeTheSequenceGoesOnWithoutIt) {
    LockRecordingLink s;
    s.hid.lockAvailable = false;
    {
        const DeviceLink::Sequence sequence(s.link);
        EXPECT_FALSE(sequence.exclusive());
        s.link.readSensorBlock();
    }
    // Nothing to give back, and the inner exchange did not try again.
    const std::vector<std::string> expected = {"lock", "set", "get"};
    EXPECT_EQ(s.hid.calls, expected);
}

// Two links on one virtual mouse, as the configurator and rx240ctl would be on one RX-240.
struct TwoLinks {
    VirtualMouse mouse;
    test::RecordedMessages messages;
    DeviceLink first{mouse, messages};
    DeviceLink second{mouse, messages};
    TwoLinks() {
        EXPECT_TRUE(first.discover());
        EXPECT_TRUE(first.handshake());
        EXPECT_TRUE(second.discover());
        EXPECT_TRUE(second.handshake());
        mouse.clearCommandLog();
    }
};

TEST(MouseLock, VirtualMouseKeepsASecondLinkOutUntilTheFirstEnds) {
    TwoLinks t;
    std::thread other;
    {
        const DeviceLink::Sequence sequence(t.first);
        ASSERT_TRUE(sequence.exclusive());
        other = std::thread([&] { t.second.writeReportRate(8); });
        // Long enough for the other link to be waiting if it is going to.
        std::this_thread::sleep_for(milliseconds(100));
        t.first.writeReportRate(2);
    }
    other.join();
    const std::vector<Frame> log = t.mouse.commandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][1], 2);
    EXPECT_EQ(log[1][1], 8);
}

TEST(MouseLock, VirtualMouseHeldTooLongTheOtherGoesOnAfterItsTimeOut) {
    TwoLinks t;
    t.second.setLockTimeoutMs(100);
    const DeviceLink::Sequence sequence(t.first);
    const auto start = Clock::now();
    t.second.writeReportRate(8);
    EXPECT_GE(Clock::now() - start, milliseconds(100));
    EXPECT_EQ(t.mouse.memory().reportRate, 8);
}

// A hidraw node that is a regular file: the device link finds it through a fake sysfs tree,
// and flock works on it as on the real node.
class HidrawFileNode : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const std::string device = sys() + "/class/hidraw/hidraw0/device";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(device)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dev())));
        write(device + "/uevent", "HID_ID=0003:000004D9:0000A0FC\n");
        const auto descriptor = rx240CommandDescriptor();
        write(device + "/report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        write(node(), "");
        ASSERT_TRUE(link.discover());
    }

    std::string sys() const { return dir.path().toStdString() + "/sys"; }
    std::string dev() const { return dir.path().toStdString() + "/dev"; }
    std::string node() const { return dev() + "/hidraw0"; }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }

    // Whether a descriptor of our own, like another process's, could take the node now.
    bool nodeIsFree() const {
        const int fd = ::open(node().c_str(), O_RDWR | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }

    QTemporaryDir dir;
    HidrawBackend backend{sys(), dev()};
    test::RecordedMessages messages;
    DeviceLink link{backend, messages};
};

TEST_F(HidrawFileNode, AnotherProcessHoldingTheNodeMakesTheSequenceWaitAndTheLockDiesWithIt) {
    const std::string path = node();
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls here: this is a copy of a possibly threaded process.
        ::close(ready[0]);
        ::close(hold[1]);
        const int fd = ::open(path.c_str(), O_RDWR);
        const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
        [[maybe_unused]] const ssize_t w = ::write(ready[1], &locked, 1);
        char c;
        [[maybe_unused]] const ssize_t r = ::read(hold[0], &c, 1);  // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'L');

    link.setLockTimeoutMs(150);
    const auto start = Clock::now();
    {
        const DeviceLink::Sequence sequence(link);
        EXPECT_FALSE(sequence.exclusive());
    }
    EXPECT_GE(Clock::now() - start, milliseconds(150));

    // Killed, not cleaned up: the kernel lets go of its lock.
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(hold[1]);
    {
        const DeviceLink::Sequence sequence(link);
        EXPECT_TRUE(sequence.exclusive());
        EXPECT_FALSE(nodeIsFree());
    }
    EXPECT_TRUE(nodeIsFree());
}

TEST_F(HidrawFileNode, ASequenceWaitsForTheHolderThenProceeds) {
    // A descriptor of its own stands for another process: flock belongs to the open file.
    const int holder = ::open(node().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    std::atomic<bool> released{false};
    std::atomic<int> linesBeforeRelease{0};
    std::atomic<int> lines{0};
    link.setTrace([&](std::string_view) {
        ++lines;
        if (!released.load()) ++linesBeforeRelease;
    });
    std::thread sequence([&] { link.handshake(); });
    // The holder's own work; the handshake must not send meanwhile.
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(lines.load(), 0);
    released = true;
    ::flock(holder, LOCK_UN);
    sequence.join();
    ::close(holder);
    EXPECT_EQ(linesBeforeRelease.load(), 0);
    EXPECT_GT(lines.load(), 0);  // it went on: the probes were sent
    EXPECT_TRUE(nodeIsFree());
}

}  // namespace
}  // namespace rx
