// The configurator's interface on a private session bus, called by outside clients as a user's
// script calls it (gdbus, and a client of its own for wrong types): each property read, each
// method's effect on the files, the window and the mouse, the signals, and bad calls that get a
// named error and change nothing.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <set>

#include "app/configurator_service.h"
#include "device/protocol.h"
#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profile/function_names.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/private_bus.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

// Bus name, object path and interface the service is published under; error names are formed as
// kInterface + ".Error." + a name.
const QString kService = QStringLiteral("example.rx240.configurator");
const QString kPath = QStringLiteral("/example/rx240/configurator");
const QString kInterface = QStringLiteral("example.rx240.Configurator1");

// Exit status and trimmed output of one call; exit stays -1 when the program never started.
struct Outcome {
    int exit = -1;
    QString out;
    QString err;
};

// The configurator's window with its interface on a bus of the test's own.
struct Service : test::WindowFixture {
    // Declared before address so the bus already exists when address is read from it.
    test::PrivateBus bus;
    QString address = QString::fromStdString(bus.address());
    // Reset in the destructor before its connection is dropped from the bus.
    std::unique_ptr<ConfiguratorService> service;
    // Incremented by the show callback given in ServiceFacts; ShowWindow is expected to raise it
    // to 1.
    int shown = 0;

    // Writes two named profiles, Game at rate code 8 with DPI level 7 and Desk with DPI level 3,
    // then starts the window and publishes the service on a connection named "service".
    Service() {
        keepCurrentProfileInStep();
        test::writeNamedProfile(dir.path(), "Game", [](ProfileRecord& r) {
            r.setReportRate(8);  // 125 Hz
            r.setDpiLevel(0, 7);
        });
        test::writeNamedProfile(dir.path(), "Desk", [](ProfileRecord& r) { r.setDpiLevel(0, 3); });
        start();
        service = std::make_unique<ConfiguratorService>(
            *window, ServiceFacts{paths(), Language::English, [] { return QStringLiteral("sway"); },
                                  true, [this] { ++shown; }});
        QString error;
        EXPECT_TRUE(service->publish(QDBusConnection::connectToBus(address, "service"), &error))
            << error.toStdString();
    }
    // Service first, then its connection; the commit rule is static to DataTransaction, so it is
    // cleared to keep it out of later tests.
    ~Service() {
        service.reset();
        QDBusConnection::disconnectFromBus("service");
        DataTransaction::setCommitRule({});
    }
    DataPaths paths() const { return DataPaths(dir.path()); }

    // An outside program; the service answers from this thread while it runs.
    static Outcome outside(const QString& program, const QStringList& args) {
        // QTest::qWaitFor keeps this thread's event loop running while the program works; a
        // blocking waitForFinished would stall the service, so the client's call would never get
        // an answer.
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted()) return {};
        const bool ended =
            QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000);
        EXPECT_TRUE(ended) << program.toStdString() << " did not end";
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
    // Arguments are passed on in gdbus's text form, for example "['report-rate']" for a string
    // list.
    Outcome gdbus(const QString& method, const QStringList& args = {}) {
        return outside(
            "gdbus", QStringList{"call", "--address", address, "--dest", kService, "--object-path",
                                 kPath, "--method", kInterface + "." + method} +
                         args);
    }
    // GetAll prints every property as GVariant text, which the tests search for substrings.
    Outcome properties() {
        return outside("gdbus",
                       {"call", "--address", address, "--dest", kService, "--object-path", kPath,
                        "--method", "org.freedesktop.DBus.Properties.GetAll", kInterface});
    }
    // A client of the bus in this process, for what no command line can carry.
    Outcome call(const QString& method, const QVariantList& args) {
        // A fresh connection named "client" for each call, removed afterwards so the next call can
        // use the name again.
        QDBusConnection client = QDBusConnection::connectToBus(address, "client");
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        message.setArguments(args);
        // Asynchronous, with the event loop spun by qWaitFor, so the service in this thread can
        // answer.
        QDBusPendingCall pending = client.asyncCall(message, 60000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 60000));
        const QDBusMessage reply = pending.reply();
        QDBusConnection::disconnectFromBus("client");
        // Only a normal reply counts as success; any error becomes exit 1 with "name: message" in
        // err.
        if (reply.type() == QDBusMessage::ReplyMessage) return {0, {}, {}};
        return {1, {}, reply.errorName() + ": " + reply.errorMessage()};
    }

    // Everything the folder holds, to tell that nothing changed.
    QMap<QString, QByteArray> folder() const {
        // Hidden files are included and .lock files skipped; profile files are keyed under
        // "profiles/", so a before/after comparison covers both folders.
        QMap<QString, QByteArray> files;
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!name.endsWith(".lock")) files[name] = test::readFile(dir.filePath(name));
        for (const QString& name : QDir(profilesFolder(paths())).entryList(QDir::Files))
            files["profiles/" + name] = test::readFile(profilesFolder(paths()) + "/" + name);
        return files;
    }
    // The window's report-rate code turned into Hz: codes 8, 4, 2 and 1 give 125, 250, 500 and
    // 1000 here.
    int rateHz() const { return reportRateHz(window->profile().record.reportRate()); }
    ProfileRecord onDisk() const;
    // First byte of each logged frame; being a set, a command sent several times counts once.
    std::set<uint8_t> sentCommands() const {
        std::set<uint8_t> out;
        for (const Frame& frame : mouse.commandLog()) out.insert(frame[0]);
        return out;
    }
};

// The record config.bin holds.
ProfileRecord recordOf(const DataPaths& paths) {
    // Only a file of exactly kConfigFileSize is read, and its first byte is not part of the
    // record; any other size gives a default ProfileRecord.
    const QByteArray config = test::readFile(paths.configBin());
    ProfileRecord r;
    if (config.size() == kConfigFileSize)
        std::copy(config.constBegin() + 1, config.constEnd(), r.data());
    return r;
}

ProfileRecord Service::onDisk() const {
    return recordOf(paths());
}

// The service tests skip unless both programs are found on the search path.
bool hasGdbus() {
    return !QStandardPaths::findExecutable("gdbus").isEmpty() &&
           !QStandardPaths::findExecutable("dbus-daemon").isEmpty();
}

// The export form of the factory profile with change made.
QString profileText(const std::function<void(ProfileRecord&)>& change) {
    // The factory record with one change, in the same text form ApplyProfile receives.
    ProfileFile file;
    file.record = factoryProfileRecord();
    change(file.record);
    return QString::fromUtf8(writeProfileFile(file));
}

TEST(ConfiguratorService, AnOutsideClientReadsEachPropertyAndEachCallReachesFilesWindowAndMouse) {
    if (!hasGdbus()) GTEST_SKIP() << "no gdbus or dbus-daemon";
    Service s;
    ASSERT_FALSE(s.address.isEmpty());

    Outcome r = s.properties();
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // DataFolder reports the canonical path, so a temporary folder reached through a symlink is
    // compared in that form.
    const QString canonical = QFileInfo(s.dir.path()).canonicalFilePath();
    // Profiles are listed sorted, CurrentProfile is empty because none has been chosen yet, and
    // PointerDesktop is what the fixture's lambda returns.
    for (const QString& expected :
         {QString("'Connected': <true>"), QString("'Sensor': <0>"),
          QString("'CurrentProfile': <''>"), QString("'Profiles': <['Desk', 'Game']>"),
          QString("'Applications': <@a{ss} {}>"), "'DataFolder': <'" + canonical + "'>",
          QString("'PointerDesktop': <'sway'>"), QString("'ApplicationSwitching': <true>")})
        EXPECT_TRUE(r.out.contains(expected))
            << expected.toStdString() << " in " << r.out.toStdString();

    // A switch: the files, the header, the mouse; only what differs is sent.
    s.mouse.clearCommandLog();
    r = s.gdbus("SwitchProfile", {"Game"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // gdbus prints a reply holding one boolean as "(true,)".
    EXPECT_EQ(r.out, "(true,)");
    EXPECT_EQ(currentProfile(s.paths()), "Game");
    EXPECT_EQ(s.rateHz(), 125);
    EXPECT_EQ(s.onDisk(), s.window->profile().record);
    EXPECT_EQ(s.mouse.memory().reportRate, 8);
    const std::set<uint8_t> changed = s.sentCommands();
    EXPECT_FALSE(changed.empty());

    // Desk differs from Game in report rate and DPI only: nothing else goes to the mouse.
    s.mouse.clearCommandLog();
    ASSERT_EQ(s.gdbus("SwitchProfile", {"Desk"}).exit, 0);
    const std::set<uint8_t> desk = s.sentCommands();
    s.mouse.clearCommandLog();
    ASSERT_EQ(s.gdbus("Reload", {"true"}).out, "(true,)");
    const std::set<uint8_t> whole = s.sentCommands();
    EXPECT_LT(desk.size(), whole.size());
    EXPECT_EQ(currentProfile(s.paths()), "Desk");

    // Some of a profile: the report rate only, the DPI stages as they are.
    const uint8_t deskDpi = s.window->profile().record.dpiLevel(0);
    // Only 'report-rate' is listed, so the text's DPI level 11 is ignored and Desk's DPI stays.
    r = s.gdbus("ApplyProfile", {profileText([](ProfileRecord& p) {
                                     p.setReportRate(2);  // 500 Hz
                                     p.setDpiLevel(0, 11);
                                 }),
                                 "['report-rate']"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(s.rateHz(), 500);
    EXPECT_EQ(s.window->profile().record.dpiLevel(0), deskDpi);
    EXPECT_EQ(s.mouse.memory().reportRate, 2);
    EXPECT_EQ(s.onDisk(), s.window->profile().record);
    // The current profile's file follows, as after Apply in the window.
    std::string error;
    // Desk is current, so its profile file is expected to hold the same record as config.bin.
    const auto deskFile =
        readProfileFile(test::readFile(profileFile(s.paths(), "Desk")), "Desk", error);
    ASSERT_TRUE(deskFile) << error;
    EXPECT_EQ(deskFile->record, s.onDisk());

    // A whole profile.
    ASSERT_EQ(
        s.gdbus("ApplyProfile", {profileText([](ProfileRecord& p) { p.setReportRate(4); }), "[]"})
            .exit,
        0);
    // An empty part list takes the whole profile: rate code 4 gives 250 Hz and DPI returns to
    // factory.
    EXPECT_EQ(s.rateHz(), 250);
    EXPECT_EQ(s.window->profile().record.dpiLevel(0), factoryProfileRecord().dpiLevel(0));

    // Named profiles: saved, renamed, given applications, deleted.
    ASSERT_EQ(s.gdbus("SaveProfile", {"Quarter"}).exit, 0);
    EXPECT_EQ(currentProfile(s.paths()), "Quarter");
    ASSERT_EQ(s.gdbus("RenameProfile", {"Quarter", "Office"}).exit, 0);
    EXPECT_EQ(currentProfile(s.paths()), "Office");
    ASSERT_EQ(s.gdbus("SetApplications", {"Office", "['libreoffice', 'gimp']"}).exit, 0);
    r = s.properties();
    EXPECT_TRUE(r.out.contains("'Applications': <{'gimp': 'Office', 'libreoffice': 'Office'}>"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("'Profiles': <['Desk', 'Game', 'Office']>")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("'CurrentProfile': <'Office'>")) << r.out.toStdString();
    ASSERT_EQ(s.gdbus("DeleteProfile", {"Office"}).exit, 0);
    EXPECT_FALSE(QFileInfo::exists(profileFile(s.paths(), "Office")));
    // Deleting the current profile leaves none current and drops its application rules.
    EXPECT_EQ(currentProfile(s.paths()), std::nullopt);
    EXPECT_TRUE(applicationRules(s.paths()).empty());

    // Reload: what another program wrote into the folder, taken by the window and the mouse.
    ProfileRecord outside = s.onDisk();
    outside.setReportRate(1);
    test::writeFile(s.paths().configBin(), configFileBytes(outside, 1));
    ASSERT_EQ(s.gdbus("Reload", {"false"}).out, "(true,)");
    EXPECT_EQ(s.rateHz(), 1000);
    EXPECT_EQ(s.mouse.memory().reportRate, 1);

    ASSERT_EQ(s.gdbus("ShowWindow").exit, 0);
    EXPECT_EQ(s.shown, 1);
    EXPECT_TRUE(s.messages.shown.empty()) << s.messages.shown.front().first;
}

TEST(ConfiguratorService, BadCallsGetANamedErrorAndChangeNothing) {
    if (!hasGdbus()) GTEST_SKIP() << "no gdbus or dbus-daemon";
    Service s;
    // Desk is made current first so every case can check it is still current afterwards.
    ASSERT_EQ(s.gdbus("SwitchProfile", {"Desk"}).exit, 0);
    const QString valid = profileText([](ProfileRecord& p) { p.setReportRate(2); });
    // 100000 characters, far over the 64-character limit for a name.
    const QString huge(100000, QChar('x'));
    struct Case {
        const char* what;
        QString method;
        QStringList args;
        const char* error;    // the error's name after the interface's
        const char* message;  // a part of its message
    };
    const std::vector<Case> cases = {
        {"a profile that is not there",
         "SwitchProfile",
         {"Nope"},
         "UnknownProfile",
         "there is no profile 'Nope'"},
        {"a name too long", "SwitchProfile", {huge}, "InvalidArgument", "at most 64 characters"},
        {"a name with a slash", "SaveProfile", {"a/b"}, "InvalidArgument", "a/b"},
        {"renaming onto another",
         "RenameProfile",
         {"Desk", "Game"},
         "ProfileExists",
         "there is a profile 'Game' already"},
        {"renaming one not there", "RenameProfile", {"Nope", "New"}, "UnknownProfile", "Nope"},
        {"deleting one not there", "DeleteProfile", {"Nope"}, "UnknownProfile", "Nope"},
        {"an application with a space",
         "SetApplications",
         {"Desk", "['my app']"},
         "InvalidArgument",
         "my app"},
        {"applications of a profile not there",
         "SetApplications",
         {"Nope", "['gimp']"},
         "UnknownProfile",
         "Nope"},
        {"text that is not JSON", "ApplyProfile", {"nonsense", "[]"}, "InvalidProfile", "not JSON"},
        {"JSON that is no profile",
         "ApplyProfile",
         {"[1, 2]", "[]"},
         "InvalidProfile",
         "not a JSON object"},
        {"a report rate the mouse has not",
         "ApplyProfile",
         {R"({"report-rate": 300})", "['report-rate']"},
         "InvalidProfile",
         "125, 250, 500 or 1000"},
        {"a part no profile has",
         "ApplyProfile",
         {valid, "['colour']"},
         "InvalidProfile",
         "there is no part 'colour'"},
        {"a part missing from what is given",
         "ApplyProfile",
         {"{}", "['dpi']"},
         "InvalidProfile",
         "has no 'dpi'"},
    };
    // For each case the folder, the mouse's memory and the current profile are captured before the
    // call and must be identical after the named error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = s.folder();
        const VirtualMouse::Memory mouse = s.mouse.memory();
        const Outcome r = s.gdbus(c.method, c.args);
        EXPECT_NE(r.exit, 0);
        EXPECT_TRUE(r.err.contains(kInterface + ".Error." + c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(s.folder(), before);
        EXPECT_TRUE(s.mouse.memory() == mouse);
        EXPECT_EQ(currentProfile(s.paths()), "Desk");
    }

    // More than any profile file holds, as only a program sends it.
    const auto before = s.folder();
    // 33 MiB of spaces, more than a profile file may hold, and 300 application names; gdbus cannot
    // pass either, so the in-process client sends them.
    Outcome big = s.call("ApplyProfile", {QString(33 * 1024 * 1024, QChar(' ')), QStringList()});
    EXPECT_TRUE(big.err.contains(kInterface + ".Error.InvalidProfile")) << big.err.toStdString();
    EXPECT_TRUE(big.err.contains("larger than a profile file can be")) << big.err.toStdString();
    big = s.call("SetApplications", {"Desk", QStringList(300, "app")});
    EXPECT_TRUE(big.err.contains(kInterface + ".Error.InvalidArgument")) << big.err.toStdString();
    EXPECT_EQ(s.folder(), before);

    // Wrong types, or too few arguments, never reach the service.
    Outcome r = s.call("SwitchProfile", {42});
    EXPECT_TRUE(r.err.contains("org.freedesktop.DBus.Error.UnknownMethod")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("No such method 'SwitchProfile'")) << r.err.toStdString();
    r = s.call("ApplyProfile", {"{}"});
    EXPECT_TRUE(r.err.contains("org.freedesktop.DBus.Error.UnknownMethod")) << r.err.toStdString();
    EXPECT_EQ(s.folder(), before);

    // Changes not applied in the window: the user's work is not taken from under them.
    s.window->onTrayClick();
    // Picking 125 Hz in the window without applying leaves unsaved edits; each call that writes
    // must then answer Busy and keep those edits.
    test::clickAt(*s.window, layout::reportRateCell(0).centre());  // 125 Hz, not applied
    ASSERT_TRUE(s.window->document().hasUnsavedEdits());
    for (const auto& [method, args] :
         std::vector<std::pair<QString, QStringList>>{{"SwitchProfile", {"Game"}},
                                                      {"ApplyProfile", {valid, "[]"}},
                                                      {"Reload", {"true"}},
                                                      {"SaveProfile", {"Other"}}}) {
        SCOPED_TRACE(method.toStdString());
        r = s.gdbus(method, args);
        EXPECT_TRUE(r.err.contains(kInterface + ".Error.Busy")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("apply or cancel them there first")) << r.err.toStdString();
        EXPECT_EQ(s.folder(), before);
        EXPECT_TRUE(s.window->document().hasUnsavedEdits());
    }
    EXPECT_TRUE(s.messages.shown.empty()) << s.messages.shown.front().first;
}

// An outside client that listens (gdbus monitor) is told of the mouse's notices, of profiles
// switched and settings changed by whoever, and of the mouse leaving and coming back.
TEST(ConfiguratorService, ListenersAreToldOfNoticesProfilesSettingsAndTheMouse) {
    if (!hasGdbus()) GTEST_SKIP() << "no gdbus or dbus-daemon";
    Service s;
    QProcess monitor;
    // Watches only messages to and from the service's name; it keeps running until it is killed at
    // the end.
    monitor.start("gdbus", {"monitor", "--address", s.address, "--dest", kService});
    ASSERT_TRUE(monitor.waitForStarted());
    QString heard;
    // Polls the monitor's output for up to 10 s, then drops everything up to and including the
    // match, so each line has to arrive after the one before.
    const auto hears = [&](const QString& line) {
        const bool came = QTest::qWaitFor(
            [&] {
                heard += QString::fromUtf8(monitor.readAllStandardOutput());
                return heard.contains(line);
            },
            10000);
        EXPECT_TRUE(came) << line.toStdString() << " not in:\n" << heard.toStdString();
        // What came after it is for the next one.
        heard.remove(0, heard.indexOf(line) + line.size());
    };
    // The monitor is listening once it has said which name it watches.
    hears("Monitoring signals");

    // The mouse's DPI-stage notice with value 2 must come out as a Notice signal carrying the
    // code, the value and its text.
    s.mouse.sendNotice(kNoticeDpiStage, 2);
    hears("example.rx240.Configurator1.Notice (7, 2, 'Switch DPI into the second stage 1000')");

    // A switch by a client yields both the service's own signal and the standard PropertiesChanged
    // for CurrentProfile.
    ASSERT_EQ(s.gdbus("SwitchProfile", {"Game"}).exit, 0);
    hears("example.rx240.Configurator1.CurrentProfileChanged ('Game',)");
    hears(
        "org.freedesktop.DBus.Properties.PropertiesChanged ('example.rx240.Configurator1', "
        "{'CurrentProfile': <'Game'>}");

    // Another program's change of the folder, once the window has looked at it.
    ProfileRecord outside = s.onDisk();
    outside.setReportRate(2);
    test::writeFile(s.paths().configBin(), configFileBytes(outside, 1));
    hears("example.rx240.Configurator1.SettingsChanged ()");

    // After the window is told of the removal, lookAgain makes the service notice it:
    // MouseRemoved, then Connected false and Sensor -1.
    s.mouse.unplug();
    s.window->onDeviceRemoval();
    s.service->lookAgain();
    hears("example.rx240.Configurator1.MouseRemoved ()");
    hears("{'Connected': <false>, 'Sensor': <-1>}");
    s.mouse.plug();
    s.window->onDeviceArrival();
    s.service->lookAgain();
    hears("example.rx240.Configurator1.MouseArrived ()");
    monitor.kill();
    monitor.waitForFinished();
}

// The members of the interface in an introspection text: "method Name(in s a, out b b)",
// "signal Name(s a)", "property Name a{ss} read"; annotations left out.
std::set<QString> members(const QString& xml) {
    // Tokens are read in document order; `inside` is true only between the start and end of the
    // element for kInterface, so standard interfaces in live introspection are skipped.
    std::set<QString> out;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString member;
    QStringList args;
    while (!reader.atEnd()) {
        reader.readNext();
        // Attributes are read for every token but used only on start elements.
        const auto a = reader.attributes();
        if (reader.isStartElement() && reader.name() == u"interface")
            inside = a.value("name") == kInterface;
        if (!inside) continue;
        // A method or signal starts a new entry; its arguments accumulate in args until its end
        // element writes the entry.
        if (reader.isStartElement() && (reader.name() == u"method" || reader.name() == u"signal")) {
            member = reader.name().toString() + " " + a.value("name").toString();
            args.clear();
        } else if (reader.isStartElement() && reader.name() == u"arg") {
            // A signal's arguments go out only; some say so, some do not.
            const QString direction =
                member.startsWith("signal") ? QString() : a.value("direction").toString();
            // No direction gives just "type name", so a signal's arguments compare alike whether
            // or not the file marks them out.
            args << (direction.isEmpty() ? QString() : direction + " ") +
                        a.value("type").toString() + " " + a.value("name").toString();
        } else if (reader.isEndElement() &&
                   (reader.name() == u"method" || reader.name() == u"signal")) {
            out.insert(member + "(" + args.join(", ") + ")");
        } else if (reader.isStartElement() && reader.name() == u"property") {
            // Properties have no child elements, so they are written as soon as they start.
            out.insert("property " + a.value("name").toString() + " " + a.value("type").toString() +
                       " " + a.value("access").toString());
        } else if (reader.isEndElement() && reader.name() == u"interface") {
            inside = false;
        }
    }
    return out;
}

// The real configurator on a private session bus: it owns its name while it runs, answers as
// the installed interface file says, and rx240ctl's commands that write go through it. Once it
// has ended, rx240ctl works on the folder directly again.
TEST(ConfiguratorProcess, OwnsItsNameAndRx240ctlGoesThroughIt) {
    if (!hasGdbus()) GTEST_SKIP() << "no gdbus or dbus-daemon";
    test::PrivateBus bus;
    const QString address = QString::fromStdString(bus.address());
    ASSERT_FALSE(address.isEmpty());
    // The data folder gets the built config.bin, str.ini and skins; scratch holds files made for
    // import.
    QTemporaryDir runtime, data, scratch;
    for (const char* name : {"config.bin", "str.ini"})
        ASSERT_TRUE(QFile::copy(QString(RX_BIN_DIR "/") + name, data.filePath(name)));
    test::copyTree(RX_BIN_DIR "/Skins", data.filePath("Skins"));
    const DataPaths paths(data.path());
    // The configurator and every rx240ctl run share this environment: the private bus, a temporary
    // runtime folder and the offscreen platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RX240_REPORT_READY", "1");
    env.insert("LC_ALL", "C.UTF-8");
    QProcess configurator;
    configurator.setProcessEnvironment(env);
    configurator.start(RX_BIN_DIR "/rx240", {"--virtual-mouse", "--data-dir", data.path()});
    QByteArray said;
    // RX240_REPORT_READY makes the configurator print "ready" once it is up; each read waits up to
    // 20 s.
    while (!said.contains("ready\n") && configurator.waitForReadyRead(20000))
        said += configurator.readAllStandardOutput();
    ASSERT_TRUE(said.contains("ready\n")) << configurator.readAllStandardError().toStdString();

    // A blocking wait is fine here, because the configurator answers from its own process.
    const auto run = [&](const QString& program, const QStringList& args,
                         const QProcessEnvironment& with) {
        QProcess p;
        p.setProcessEnvironment(with);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    };
    const auto ctl = [&](const QStringList& args) {
        return run(RX_BIN_DIR "/rx240ctl", QStringList{"--data-dir", data.path()} + args, env);
    };

    // It answers as the installed description says, member for member.
    Outcome r = run(
        "gdbus",
        {"introspect", "--address", address, "--dest", kService, "--object-path", kPath, "--xml"},
        env);
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const std::set<QString> live = members(r.out);
    const std::set<QString> described = members(QString::fromUtf8(
        test::readFile(RX_SOURCE_DIR "/res/dbus/example.rx240.Configurator1.xml")));
    const auto listed = [](const std::set<QString>& set) {
        return QStringList(set.begin(), set.end()).join('\n').toStdString();
    };
    // Compared as joined text so that a mismatch prints both member lists; the file describes 21
    // members.
    EXPECT_EQ(listed(live), listed(described));
    EXPECT_EQ(described.size(), 21u);

    r = ctl({"status"});
    EXPECT_TRUE(r.out.contains(QString("changes go: through the running configurator (process %1)")
                                   .arg(configurator.processId())))
        << r.out.toStdString();

    // The commands that write: the same words and statuses as without the configurator.
    r = ctl({"profile", "save", "Work"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "saved the current profile as 'Work'\n");
    // 500 Hz is stored as rate code 2 in config.bin.
    r = ctl({"set", "report-rate", "500"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "saved " + paths.configBin() + "\n");
    EXPECT_EQ(recordOf(paths).reportRate(), 2);
    r = ctl({"profile", "save", "Game"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The Game profile gets DPI level 9 at stage 1, applied, so its stage-0 level differs from the
    // factory one.
    r = ctl({"set", "dpi", "1", "--level", "9", "--apply"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "applied the profile of " + data.path() + "\n");
    const uint8_t gameLevel = recordOf(paths).dpiLevel(0);
    EXPECT_NE(gameLevel, factoryProfileRecord().dpiLevel(0));
    // Switching to Work brings the factory DPI back while keeping the 500 Hz set before Game was
    // saved.
    r = ctl({"profile", "switch", "Work"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "switched to 'Work'\napplied the profile of " + data.path() + "\n");
    EXPECT_EQ(recordOf(paths).dpiLevel(0), factoryProfileRecord().dpiLevel(0));
    // Work kept the 500 Hz set while it was current.
    EXPECT_EQ(recordOf(paths).reportRate(), 2);

    const QString exported = scratch.filePath("game.json");
    test::writeFile(exported, test::readFile(profileFile(paths, "Game")));
    // Importing a copy of Game's profile file with --apply brings Game's DPI level back.
    r = ctl({"import", exported, "--apply"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "imported " + exported + " into " + data.path() + "\napplied the profile of " +
                         data.path() + "\n");
    EXPECT_EQ(recordOf(paths).dpiLevel(0), gameLevel);
    r = ctl({"apply"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    const QString events = scratch.filePath("jump.txt");
    test::writeFile(events, "A   Dn\n50 ms\nA   Up\n");
    // The three lines become a macro named Jump in record.ini; encoding then writes the macros
    // into config.bin.
    r = ctl({"macro", "import", "Jump", events});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "saved " + paths.configBin() + "\n");
    EXPECT_TRUE(test::readFile(paths.recordIni()).contains("[Jump]"));
    r = ctl({"macros", "--encode"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "macros encoded into " + paths.configBin() + "\n");
    r = ctl({"profile", "apps", "Game", "supertuxkart"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(applicationRules(paths), (std::vector<ApplicationRule>{{"supertuxkart", "Game"}}));
    r = ctl({"profile", "rename", "Game", "Race"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    r = ctl({"profile", "delete", "Race"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();

    // Refusals keep their words and statuses.
    r = ctl({"profile", "switch", "Nope"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.err, "rx240ctl: there is no profile 'Nope'; nothing was switched.\n");
    r = ctl({"profile", "rename", "Work", "Work2"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    r = ctl({"profile", "delete", "Work"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.err, "rx240ctl: there is no profile 'Work'; nothing was deleted.\n");

    // listen hears the configurator's notices, and ends with it.
    QProcess listen;
    listen.setProcessEnvironment(env);
    listen.start(RX_BIN_DIR "/rx240ctl", {"--data-dir", data.path(), "listen"});
    QByteArray heard;
    while (!heard.contains("through the configurator") && listen.waitForReadyRead(10000))
        heard += listen.readAllStandardOutput();
    EXPECT_TRUE(heard.contains("listening for notices through the configurator; Ctrl+C ends"));

    // Once the configurator ends, listen must end too and say so.
    configurator.terminate();
    ASSERT_TRUE(configurator.waitForFinished(10000));
    EXPECT_TRUE(listen.waitForFinished(10000));
    heard += listen.readAllStandardOutput();
    EXPECT_TRUE(heard.contains("the configurator has ended")) << heard.toStdString();

    // Gone: the folder and the mouse directly, as before.
    r = ctl({"--virtual-mouse", "set", "report-rate", "250"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(recordOf(paths).reportRate(), 4);
    r = ctl({"status"});
    EXPECT_TRUE(r.out.contains("changes go: to the folder and the mouse directly"))
        << r.out.toStdString();
}

}  // namespace
}  // namespace rx
