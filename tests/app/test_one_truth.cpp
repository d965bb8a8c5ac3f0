// One truth for the settings: after every completed action, from whichever side (rx240ctl run
// as its own process, the window's Apply and Cancel, the icon's menu, the focus follower,
// import, the profiles popup), config.bin and str.ini, the current named profile's file, the
// mark, what the window shows and what the mouse holds agree.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>

#include "app/configurator_service.h"
#include "app/focus_follower.h"
#include "app/profile_menu.h"
#include "device/device_link.h"
#include "profile/config_file.h"
#include "profile/data_transaction.h"
#include "profile/factory_profile.h"
#include "profile/function_names.h"
#include "profile/str_ini.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "profiles/profile_send.h"
#include "support/files.h"
#include "support/named_profile_files.h"
#include "support/private_bus.h"
#include "support/window_fixture.h"
#include "ui/dialogs/profiles_dialog.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/key_settings_page.h"
#include "ui/main/macro_editor.h"
#include "ui/main/temp_list.h"

namespace rx {
namespace {

using test::WindowFixture;

QPoint inside(SharedControl control) {
    return MainCanvas::rect(control).center();
}

// The report rate cells of page 1, left to right.
int rateCell(int hz) {
    const std::vector<int> cells = {125, 250, 500, 1000};
    return int(std::find(cells.begin(), cells.end(), hz) - cells.begin());
}

// Says which application has the focus when told.
class ToldWatcher : public ActiveWindowWatcher {
  public:
    void focus(const QString& app) { emit activeApplication(app, {}); }
};

struct OneTruth : WindowFixture {
    ToldWatcher* watcher = nullptr;
    std::unique_ptr<FocusFollower> follower;
    // The icon's menu, as the application builds it.
    QMenu menu;
    QAction* exit = menu.addAction("Exit");
    std::unique_ptr<ProfileMenu> profiles;
    // The configurator's interface, on a bus of the test's own.
    test::PrivateBus bus;
    std::unique_ptr<ConfiguratorService> service;

    OneTruth() {
        keepCurrentProfileInStep();
        test::writeNamedProfile(dir.path(), "Game", [](ProfileRecord& r) {
            r.setReportRate(8);  // 125 Hz
            r.setDpiLevel(0, 7);
        });
        test::writeNamedProfile(dir.path(), "Work", [](ProfileRecord& r) {
            r.setReportRate(1);  // 1000 Hz
            r.setDpiLevel(0, 2);
        });
        DataTransaction tx(dir.path());
        stageApplicationRules(tx, paths(), {{"paint", "Work"}});
        EXPECT_TRUE(tx.commit());
        start();
        auto told = std::make_unique<ToldWatcher>();
        watcher = told.get();
        follower = std::make_unique<FocusFollower>(
            std::move(told), paths(),
            [this](const QString& name, FocusFollower::Switch kind) {
                return window->switchProfile(name, kind == FocusFollower::Switch::Back
                                                       ? CMurexDlg::ProfileOrigin::Back
                                                       : CMurexDlg::ProfileOrigin::Application);
            },
            [this] { return !window->settled(); }, 50);
        profiles = std::make_unique<ProfileMenu>(
            menu, exit, paths(), Language::English,
            [this](const QString& name) { window->switchProfile(name); });
        service = std::make_unique<ConfiguratorService>(
            *window, ServiceFacts{paths(), Language::English, {}, true, {}});
        QString error;
        EXPECT_TRUE(service->publish(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "one-truth"),
            &error))
            << error.toStdString();
    }
    // A profile picked in the icon's menu; whether it is current then.
    bool pick(const QString& name) {
        emit menu.aboutToShow();
        for (QAction* a : menu.actions())
            if (a->text() == name) {
                a->trigger();
                return current() == name;
            }
        ADD_FAILURE() << "no entry " << name.toStdString() << " in the menu";
        return false;
    }
    ~OneTruth() {
        service.reset();
        QDBusConnection::disconnectFromBus("one-truth");
        DataTransaction::setCommitRule({});
    }

    DataPaths paths() const { return DataPaths(dir.path()); }
    QString current() { return currentProfile(paths()).value_or(QString()); }

    // rx240ctl as its own process, beside the window, as a user runs it.
    void ctl(const QStringList& args) {
        QProcess p;
        p.start(RX_BIN_DIR "/rx240ctl",
                QStringList{"--virtual-mouse", "--data-dir", dir.path(), "--force"} + args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // rx240ctl as a user runs it beside the configurator: through its interface. The window
    // answers from this thread while it runs.
    void through(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.address()));
        p.setProcessEnvironment(env);
        p.start(program, args);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void ctlThrough(const QStringList& args) {
        through(RX_BIN_DIR "/rx240ctl", QStringList{"--data-dir", dir.path()} + args);
    }
    void show() {
        window->onTrayClick();
        ASSERT_TRUE(window->isVisible());
    }
    void clickRate(int hz) {
        show();
        if (window->pageState() != 1) test::clickAt(*window, inside(SharedControl::Page1));
        test::clickAt(*window, layout::reportRateCell(rateCell(hz)).centre());
    }
    void click(SharedControl control) { test::clickAt(*window, inside(control)); }
    // Button k's list opened and its Mid Click picked, as the user does it.
    void pickMidClick(int k) {
        show();
        if (window->pageState() != 1) test::clickAt(*window, inside(SharedControl::Page1));
        test::clickAt(*window, layout::buttonBox(k).centre());
        TempList* list = window->keySettingsPage()->buttonList();
        ASSERT_NE(list, nullptr);
        const QPoint row = list->rowRect(2).center();
        test::moveTo(*window, row);
        pump();
        test::clickAt(*window, row);
        pump();
    }

    // Whether everything agrees now; why not, when not.
    std::string disagreement() {
        const QByteArray config = test::readFile(paths().configBin());
        if (config.size() != kConfigFileSize) return "config.bin unreadable";
        ProfileRecord onDisk;
        std::copy(config.constBegin() + 1, config.constEnd(), onDisk.data());
        if (window->document().hasUnsavedEdits()) return "the window holds unsaved edits";
        if (window->profile().record != onDisk) return "the window shows another profile";
        const ButtonCaptions names = StrIni(paths().strIni(), Language::English).readCaptions();
        if (window->captions() != names) return "the window shows other button names";
        FolderProfile folder = readFolderProfile(paths(), 0, messages);
        if (!folder.profile) return "the folder's profile cannot be read";
        if (const QString name = current(); !name.isEmpty()) {
            std::string error;
            const std::optional<ProfileFile> file = readProfileFile(
                test::readFile(profileFile(paths(), name)), name.toStdString(), error);
            if (!file) return "the current profile's file cannot be read: " + error;
            if (file->record != onDisk || file->captions != folder.profile->captions)
                return "the current profile's file holds another profile";
        }
        if (window->canvas().profileName() != current() && window->isVisible())
            return "the header names another profile";
        // The mouse holds what a whole Apply of the folder's profile gives a fresh mouse.
        QTemporaryDir scratch;
        test::writeFile(scratch.filePath("config.bin"), factoryConfigBin());
        VirtualMouse fresh(0);
        DeviceLink link(fresh, messages);
        if (!link.discover() || !link.handshake()) return "no fresh mouse";
        sendProfileFile(link, DataPaths(scratch.path()), *folder.profile, Language::English,
                        messages);
        VirtualMouse::Memory want = fresh.memory();
        VirtualMouse::Memory have = mouse.memory();
        if (want.reportRate != have.reportRate) return "the mouse has another report rate";
        if (want.dpi != have.dpi) return "the mouse has other DPI stages";
        if (want.keyMatrices != have.keyMatrices) return "the mouse has other buttons";
        if (want.macros != have.macros) return "the mouse has other macros";
        if (want.led0 != have.led0 || want.led2 != have.led2 || want.effect != have.effect)
            return "the mouse has other lighting";
        return {};
    }
    void expectAgreement() {
        std::string why;
        const bool agreed = QTest::qWaitFor([&] { return (why = disagreement()).empty(); }, 10000);
        EXPECT_TRUE(agreed) << why;
    }
    int rateHz() { return reportRateHz(window->profile().record.reportRate()); }
};

// Answers each question popup that comes up, as the user would; how many came up.
class Answering {
  public:
    explicit Answering(std::function<void(CQuestionDialog&)> answer) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* popup = qobject_cast<CQuestionDialog*>(QApplication::activeModalWidget());
            if (!popup || !popup->isVisible()) return;
            ++asked;
            texts.push_back(popup->question());
            answer(*popup);
        });
        timer_.start();
    }
    int asked = 0;
    QStringList texts;

  private:
    QTimer timer_;
};

std::function<void(CQuestionDialog&)> clickAnswer(int i) {
    return [i](CQuestionDialog& popup) {
        QTest::mouseClick(&popup, Qt::LeftButton, {}, CQuestionDialog::kAnswerAreas[i].center());
    };
}

std::optional<ProfileRecord> namedRecord(const DataPaths& paths, const QString& name) {
    std::string error;
    const std::optional<ProfileFile> file =
        readProfileFile(test::readFile(profileFile(paths, name)), "test", error);
    if (!file) return std::nullopt;
    return file->record;
}

struct Step {
    const char* what;
    std::function<void(OneTruth&)> act;
    int hz;            // the report rate everything agrees on afterwards
    const char* mark;  // the current profile afterwards
};

TEST(OneTruth, EveryPathLeavesTheFilesTheProfileTheWindowAndTheMouseInAgreement) {
    const auto menu = [](const char* name) {
        return [name](OneTruth& t) { ASSERT_TRUE(t.pick(name)); };
    };
    const auto focus = [](const char* app) {
        return [app](OneTruth& t) {
            const QString before = t.current();
            t.watcher->focus(app);
            // The follower's own time to settle, then what it does.
            if (!QTest::qWaitFor([&] { return t.current() != before; }, 3000))
                ADD_FAILURE() << "the focus switched nothing";
        };
    };
    const auto apply = [](int hz) {
        return [hz](OneTruth& t) {
            t.clickRate(hz);
            t.click(SharedControl::Apply);
        };
    };
    const auto cliSet = [](const char* hz) {
        return [hz](OneTruth& t) { t.ctl({"set", "report-rate", hz}); };
    };
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
        {"Apply reaches the current profile's file",
         {{"switch to Game", menu("Game"), 125, "Game"},
          {"250 Hz applied", apply(250), 250, "Game"},
          {"switch to Work", menu("Work"), 1000, "Work"},
          {"back to Game", menu("Game"), 250, "Game"}}},
        {"rx240ctl's change shows in the window, and its Apply keeps it",
         {{"switch to Work", menu("Work"), 1000, "Work"},
          {"rx240ctl set 500 Hz", cliSet("500"), 500, "Work"},
          {"Apply in the window",
           [](OneTruth& t) {
               t.show();
               t.click(SharedControl::Apply);
           },
           500, "Work"},
          {"switch to Game and back",
           [](OneTruth& t) {
               ASSERT_TRUE(t.pick("Game"));
               ASSERT_TRUE(t.pick("Work"));
           },
           500, "Work"}}},
        {"a window no rule names brings back what was there, with no profile current",
         {{"no profile current, 250 Hz applied",
           [](OneTruth& t) {
               DataTransaction tx(t.dir.path());
               stageCurrentProfile(tx, t.paths(), {});
               ASSERT_TRUE(tx.commit());
               t.clickRate(250);
               t.click(SharedControl::Ok);
           },
           250, ""},
          {"rx240ctl set 500 Hz", cliSet("500"), 500, ""},
          {"paint's window", focus("paint"), 1000, "Work"},
          {"another window", focus("xterm"), 500, ""}}},
        {"rx240ctl through the configurator: the window follows at once, and its Apply keeps it",
         {{"switch to Work", menu("Work"), 1000, "Work"},
          {"rx240ctl set 500 Hz",
           [](OneTruth& t) {
               t.ctlThrough({"set", "report-rate", "500"});
           },
           500, "Work"},
          {"Apply in the window",
           [](OneTruth& t) {
               t.show();
               t.click(SharedControl::Apply);
           },
           500, "Work"},
          {"rx240ctl profile switch Game",
           [](OneTruth& t) {
               t.ctlThrough({"profile", "switch", "Game"});
           },
           125, "Game"},
          {"rx240ctl import Work's file",
           [](OneTruth& t) {
               t.ctlThrough({"import", profileFile(t.paths(), "Work")});
           },
           500, "Game"},
          {"gdbus: Work's report rate only",
           [](OneTruth& t) {
               std::string error;
               auto work =
                   readProfileFile(test::readFile(profileFile(t.paths(), "Work")), "Work", error);
               ASSERT_TRUE(work) << error;
               work->record.setReportRate(4);  // 250 Hz
               t.through("gdbus",
                         {"call", "--address", QString::fromStdString(t.bus.address()), "--dest",
                          kConfiguratorService, "--object-path", kConfiguratorPath, "--method",
                          QString(kConfiguratorInterface) + ".ApplyProfile",
                          QString::fromUtf8(writeProfileFile(*work)), "['report-rate']"});
           },
           250, "Game"},
          {"switch to Work and back",
           [](OneTruth& t) {
               ASSERT_TRUE(t.pick("Work"));
               ASSERT_TRUE(t.pick("Game"));
           },
           250, "Game"}}},
        {"import from rx240ctl shows in the window",
         {{"switch to Game", menu("Game"), 125, "Game"},
          {"import Work's file",
           [](OneTruth& t) {
               t.ctl({"import", profileFile(t.paths(), "Work")});
           },
           1000, "Game"},
          {"switch to Work and back",
           [](OneTruth& t) {
               ASSERT_TRUE(t.pick("Work"));
               ASSERT_TRUE(t.pick("Game"));
           },
           1000, "Game"}}},
        {"Cancel brings back the saved rate and button names",
         {{"switch to Game", menu("Game"), 125, "Game"},
          {"500 Hz and Mid Click for button 2, then Cancel, then Apply",
           [](OneTruth& t) {
               t.clickRate(500);
               t.pickMidClick(2);
               t.click(SharedControl::Cancel);
               t.show();
               t.click(SharedControl::Apply);
               EXPECT_NE(StrIni(t.paths().strIni(), Language::English).readCaptions().modeA[1],
                         "Mid Click");
           },
           125, "Game"}}},
        {"a profile saved from the popup with changes not applied is what is active",
         {{"switch to Game", menu("Game"), 125, "Game"},
          {"250 Hz clicked, saved as Test",
           [](OneTruth& t) {
               t.clickRate(250);
               QTimer::singleShot(0, [&t] {
                   auto* popup = qobject_cast<CProfilesDialog*>(QApplication::activeModalWidget());
                   ASSERT_NE(popup, nullptr);
                   QTest::keyClick(popup->nameEdit(), Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClicks(popup->nameEdit(), "Test");
                   QTest::mouseClick(popup, Qt::LeftButton, {}, PopupFrame::kOkArea.center());
               });
               t.click(SharedControl::Profiles);
           },
           250, "Test"},
          {"switch to Game", menu("Game"), 125, "Game"},
          {"switch to Test", menu("Test"), 250, "Test"}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        // Nothing is sent at the start: each sequence begins with a step that sends.
        OneTruth t;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(t);
            t.expectAgreement();
            EXPECT_EQ(t.rateHz(), step.hz);
            EXPECT_EQ(t.current(), step.mark);
        }
        EXPECT_TRUE(t.messages.shown.empty()) << t.messages.shown.front().first;
    }
}

// A switch from the icon's menu while the window holds a change not applied asks first: Apply
// keeps the change in the profile left, Discard drops it, Cancel and closing keep it in the
// window and switch nothing.
TEST(OneTruth, AMenuSwitchOverChangesNotAppliedAsksApplyDiscardOrCancel) {
    const auto close = [](CQuestionDialog& popup) {
        QTest::mouseClick(&popup, Qt::LeftButton, {}, PopupFrame::kCloseArea.center());
    };
    struct Case {
        const char* what;
        std::function<void(CQuestionDialog&)> answer;
        const char* current;
        uint8_t gameRate;  // in Game's file afterwards
        bool editStays;
    };
    const Case cases[] = {
        {"Apply", clickAnswer(0), "Work", 4, false},
        {"Discard", clickAnswer(1), "Work", 8, false},
        {"Cancel", clickAnswer(2), "Game", 8, true},
        {"closed", close, "Game", 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneTruth t;
        ASSERT_TRUE(t.pick("Game"));
        t.clickRate(250);
        Answering answering(c.answer);
        EXPECT_EQ(t.pick("Work"), !c.editStays);
        EXPECT_EQ(answering.asked, 1);
        EXPECT_EQ(t.current(), c.current);
        EXPECT_EQ(namedRecord(t.paths(), "Game")->reportRate(), c.gameRate);
        EXPECT_EQ(t.window->document().hasUnsavedEdits(), c.editStays);
        if (c.editStays)
            EXPECT_EQ(t.window->profile().record.reportRate(), 4);
        else
            t.expectAgreement();
    }
}

// Another program changes the settings while the window holds a change not applied: asked
// once, when the window is on the screen. Keep leaves the window's change to be applied over
// it; Take shows the new settings.
TEST(OneTruth, AnOutsideChangeOverChangesNotAppliedAsksOnceWhenShown) {
    struct Case {
        const char* what;
        int answer;
        bool hiddenFirst;
        int hz;  // what the window shows afterwards
    };
    const Case cases[] = {
        {"keep mine", 0, false, 250},
        {"take the new settings", 1, false, 500},
        {"hidden, then shown: take", 1, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneTruth t;
        ASSERT_TRUE(t.pick("Game"));
        t.clickRate(250);
        if (c.hiddenFirst) t.click(SharedControl::Hide);
        Answering answering(clickAnswer(c.answer));
        QSignalSpy checked(t.window.get(), &CMurexDlg::folderChecked);
        t.ctl({"set", "report-rate", "500"});
        if (c.hiddenFirst) {
            // Looked at, and nothing asked of a window that is not there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() >= 1; }, 10000));
            EXPECT_EQ(answering.asked, 0);
            t.show();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answering.asked == 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
        EXPECT_EQ(t.rateHz(), c.hz);
        if (c.answer == 1) {
            t.expectAgreement();
            continue;
        }
        // Kept: the same change is not asked about again, however often the folder is looked
        // at; the window's Apply wins.
        const int before = checked.count();
        test::writeFile(t.paths().configBin(), test::readFile(t.paths().configBin()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() > before; }, 10000));
        EXPECT_EQ(answering.asked, 1);
        t.click(SharedControl::Apply);
        t.expectAgreement();
        EXPECT_EQ(t.rateHz(), 250);
    }
}

// A macro added by rx240ctl while the window is hidden is in the macro list when it is shown
// again; while it is shown, the macro half keeps what the user is working on.
TEST(OneTruth, MacrosAddedOutsideShowInTheListAtTheNextShowing) {
    OneTruth t;
    t.show();
    t.click(SharedControl::Page2);
    ASSERT_EQ(t.window->pageState(), 2);
    t.click(SharedControl::Hide);
    t.ctl({"macro", "new", "Reload"});
    const auto listed = [&] {
        auto* page = static_cast<AdvancedSettingsPage*>(t.window->page());
        QListWidget* list = page ? page->macroEditor().macroList() : nullptr;
        return list && !list->findItems("Reload", Qt::MatchExactly).isEmpty();
    };
    // The change is seen while hidden, then shown at the showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.window->reloadPending(); }, 10000));
    t.show();
    EXPECT_TRUE(listed());
}

// What the mouse was sent is forgotten after sleep (it may have been without power): the next
// switch sends everything, as Apply does, where it would otherwise send what differs.
TEST(OneTruth, AfterSleepTheNextSwitchSendsEverything) {
    const auto commands = [](const std::vector<Frame>& log) {
        std::set<uint8_t> out;
        for (const Frame& frame : log) out.insert(frame[0]);
        return out;
    };
    OneTruth t;
    ASSERT_TRUE(t.pick("Game"));
    t.mouse.clearCommandLog();
    ASSERT_TRUE(t.pick("Work"));
    const std::set<uint8_t> changed = commands(t.mouse.commandLog());
    t.show();
    t.mouse.clearCommandLog();
    t.click(SharedControl::Apply);
    const std::set<uint8_t> whole = commands(t.mouse.commandLog());
    ASSERT_LT(changed.size(), whole.size());

    t.window->session().forgetSent();
    t.mouse.clearCommandLog();
    ASSERT_TRUE(t.pick("Game"));
    EXPECT_EQ(commands(t.mouse.commandLog()), whole);
    t.expectAgreement();
}

// Cancel puts back the saved record and its button names, and the picture shows them the
// moment the window is back, whichever way it comes back.
TEST(OneTruth, CancelBringsBackTheSavedNamesAndThePictureAtOnce) {
    OneTruth t;
    ASSERT_TRUE(t.pick("Game"));
    t.show();
    const ButtonCaptions saved = t.window->captions();
    ASSERT_TRUE(t.window->profile().record.stageEnabled(0));
    t.click(SharedControl::Page1);
    test::clickAt(*t.window, layout::stageTick(1).centre());
    ASSERT_FALSE(t.window->profile().record.stageEnabled(0)) << "stage 1 is the only one on";
    EXPECT_EQ(t.pixel(layout::stageTick(1).centre()), test::kPane.rgb());
    t.pickMidClick(2);
    ASSERT_NE(t.window->captions(), saved);

    t.click(SharedControl::Cancel);
    EXPECT_FALSE(t.window->isVisible());
    EXPECT_EQ(t.window->captions(), saved);
    EXPECT_FALSE(t.window->document().hasUnsavedEdits());
    // Brought forward (a second start, no notification area) rather than by the icon.
    t.window->bringForward();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.window.get()));
    EXPECT_EQ(t.pixel(layout::stageTick(1).centre()), test::kTick.rgb());
    t.expectAgreement();
}

}  // namespace
}  // namespace rx
