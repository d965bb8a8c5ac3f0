// The window's profiles popup: OK saves the settings the window shows under a name, renames the
// profile picked or deletes it, each one change of the folder with the mark and the
// applications' rules kept in step; what cannot be done is said and changes nothing; the header
// names the current profile; the whole of it works from the keyboard.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <functional>

#include "app/focus_follower.h"
#include "profile/data_transaction.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"
#include "support/files.h"
#include "support/key_events.h"
#include "support/named_profile_files.h"
#include "support/window_fixture.h"
#include "ui/dialogs/profiles_dialog.h"
#include "ui/main/profile_editing.h"
#include "ui/main/window_keyboard.h"

namespace rx {
namespace {

using test::WindowFixture;

QPoint inside(SharedControl control) {
    return MainCanvas::rect(control).center();
}

struct Profiles : WindowFixture {
    DataPaths paths() const { return DataPaths(dir.path()); }

    void save(const QString& name, uint8_t level) {
        test::writeNamedProfile(dir.path(), name, level);
    }
    std::optional<ProfileRecord> saved(const QString& name) {
        std::string error;
        const auto file =
            readProfileFile(test::readFile(profileFile(paths(), name)), name.toStdString(), error);
        if (!file) return std::nullopt;
        return file->record;
    }
    QStringList names() {
        QStringList out;
        for (const NamedProfile& p : listProfiles(paths())) out << p.name;
        return out;
    }
    QString current() { return currentProfile(paths()).value_or("(none)"); }

    // Opens the popup with a click on its button; work runs in it while it is up. Whether the
    // popup was still open when work was done.
    bool inPopup(const std::function<void(CProfilesDialog&)>& work) {
        bool ran = false;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<CProfilesDialog*>(QApplication::activeModalWidget());
            if (!popup) return;
            ran = true;
            work(*popup);
            stillOpen = popup->isVisible();
            if (stillOpen)
                QTest::mouseClick(popup, Qt::LeftButton, {}, PopupFrame::kCancelArea.center());
        });
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, inside(SharedControl::Profiles));
        EXPECT_TRUE(ran);
        return stillOpen;
    }
};

void pick(CProfilesDialog& popup, const QString& name) {
    QListWidget* list = popup.list();
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toString() == name) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            return;
        }
    ADD_FAILURE() << "no entry " << name.toStdString();
}

void choose(CProfilesDialog& popup, ProfileAction action) {
    QTest::mouseClick(&popup, Qt::LeftButton, {},
                      layout::popup::profiles::kTicks[int(action) - 1].centre());
}

void type(CProfilesDialog& popup, const QString& name) {
    QTest::keyClick(popup.nameEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(popup.nameEdit(), name);
}

void ok(CProfilesDialog& popup) {
    QTest::mouseClick(&popup, Qt::LeftButton, {}, PopupFrame::kOkArea.center());
}

// Whether anything is drawn where the header names the profile: the page's own colour
// everywhere there means nothing is.
bool nameDrawn(WindowFixture& f) {
    const QRect r = layout::kProfileName.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (f.pixel({x, y}) != test::kBasic.rgb()) return true;
    return false;
}

TEST(ProfilesPopup, SavesWhatTheWindowShowsThenRenamesAndDeletes) {
    Profiles f;
    f.save("Work", 2);
    f.save("Desk", 3);
    {
        DataTransaction tx(f.dir.path());
        stageApplicationRules(tx, f.paths(), {{"gimp", "Work"}});
        ASSERT_TRUE(tx.commit());
    }
    CMurexDlg& w = f.start();
    w.onTrayClick();
    EXPECT_FALSE(nameDrawn(f));

    // A DPI level set in the window and not applied is what gets saved.
    test::clickAt(w, layout::levelCell(1, 6).centre());
    const ProfileRecord shown = w.document().record();
    ASSERT_NE(shown.dpiLevel(0), factoryProfileRecord().dpiLevel(0));
    const QByteArray configBefore = test::readFile(f.dir.filePath("config.bin"));
    EXPECT_FALSE(f.inPopup([](CProfilesDialog& p) {
        EXPECT_EQ(p.action(), ProfileAction::Save);
        // The popup says what becomes of the change not applied.
        EXPECT_EQ(p.note(), unappliedSaveNote(Language::English, true)) << p.note().toStdString();
        type(p, "Evening");
        ok(p);
    }));
    ASSERT_TRUE(f.saved("Evening"));
    EXPECT_EQ(*f.saved("Evening"), shown);
    EXPECT_EQ(f.current(), "Evening");
    // Marked current, so applied with it: the folder and the mouse have it, the window holds
    // nothing unsaved.
    EXPECT_NE(test::readFile(f.dir.filePath("config.bin")), configBefore);
    EXPECT_EQ(test::readFile(f.dir.filePath("config.bin")).mid(1),
              QByteArray(reinterpret_cast<const char*>(shown.data()), ProfileRecord::kSize));
    EXPECT_FALSE(w.document().hasUnsavedEdits());
    EXPECT_EQ(f.mouse.memory().dpi, buildDpiBlock(shown, 0));
    EXPECT_EQ(w.canvas().profileName(), "Evening");
    EXPECT_TRUE(nameDrawn(f));

    // Renamed: the mark and the rule follow it.
    EXPECT_FALSE(f.inPopup([](CProfilesDialog& p) {
        pick(p, "Work");
        EXPECT_EQ(p.nameEdit()->text(), "Work");
        choose(p, ProfileAction::Rename);
        type(p, "Office");
        ok(p);
    }));
    EXPECT_EQ(f.names(), (QStringList{"Desk", "Evening", "Office"}));
    EXPECT_EQ(applicationRules(f.paths()), (std::vector<ApplicationRule>{{"gimp", "Office"}}));
    EXPECT_EQ(f.saved("Office")->dpiLevel(0), 2);

    EXPECT_FALSE(f.inPopup([](CProfilesDialog& p) {
        pick(p, "Evening");
        choose(p, ProfileAction::Rename);
        type(p, "Late");
        ok(p);
    }));
    EXPECT_EQ(f.current(), "Late");
    EXPECT_EQ(w.canvas().profileName(), "Late");

    // Deleted: the current one, so no profile is current and the header names none.
    EXPECT_FALSE(f.inPopup([](CProfilesDialog& p) {
        pick(p, "Late");
        choose(p, ProfileAction::Delete);
        ok(p);
    }));
    EXPECT_EQ(f.names(), (QStringList{"Desk", "Office"}));
    EXPECT_EQ(f.current(), "(none)");
    EXPECT_EQ(w.canvas().profileName(), "");
    EXPECT_FALSE(nameDrawn(f));
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ProfilesPopup, WhatCannotBeDoneIsSaidAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(CProfilesDialog&)> work;
        const char* said;
    };
    const Case cases[] = {
        {"save over a profile not picked",
         [](CProfilesDialog& p) {
             pick(p, "Desk");
             type(p, "Work");
             ok(p);
         },
         "There is a profile \"Work\" already."},
        {"rename onto another",
         [](CProfilesDialog& p) {
             pick(p, "Desk");
             choose(p, ProfileAction::Rename);
             type(p, "Work");
             ok(p);
         },
         "There is a profile \"Work\" already."},
        {"rename with nothing picked",
         [](CProfilesDialog& p) {
             p.list()->setCurrentRow(-1);
             choose(p, ProfileAction::Rename);
             type(p, "Other");
             ok(p);
         },
         "Please pick a profile in the list."},
        {"a name that leads out of the folder",
         [](CProfilesDialog& p) {
             type(p, "../escape");
             ok(p);
         },
         "A profile's name has 1 to 64 characters"},
        {"a name of spaces",
         [](CProfilesDialog& p) {
             type(p, "   ");
             ok(p);
         },
         "A profile's name has 1 to 64 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profiles f;
        f.save("Work", 2);
        f.save("Desk", 3);
        const QByteArray work = test::readFile(profileFile(f.paths(), "Work"));
        f.start().onTrayClick();
        EXPECT_TRUE(f.inPopup(c.work));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].first.rfind(c.said, 0), 0u) << f.messages.shown[0].first;
        EXPECT_EQ(f.messages.shown[0].second, "Profiles");
        EXPECT_EQ(f.names(), (QStringList{"Desk", "Work"}));
        EXPECT_EQ(test::readFile(profileFile(f.paths(), "Work")), work);
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("escape.json")));
        EXPECT_EQ(f.current(), "(none)");
    }
}

// Without the popup: the messages in the other languages, and a profile gone meanwhile.
TEST(ProfilesPopup, EditsSayWhyInTheUsersLanguage) {
    Profiles f;
    f.save("Work", 2);
    const auto none = [] { return QByteArray(); };
    EXPECT_EQ(editProfiles(f.paths(), Language::SimplifiedChinese, ProfileAction::Delete, "Gone",
                           "", none),
              QStringLiteral("配置文件“Gone”已不存在。"));
    EXPECT_EQ(
        editProfiles(f.paths(), Language::TraditionalChinese, ProfileAction::Rename, "", "x", none),
        QStringLiteral("請在清單中選擇一個設定檔。"));
    // Settings that cannot be read save nothing.
    EXPECT_EQ(editProfiles(f.paths(), Language::English, ProfileAction::Save, "", "New", none),
              "The current settings could not be read as a profile.");
    // Nor do settings a switch back would refuse.
    const QString refused = editProfiles(f.paths(), Language::English, ProfileAction::Save, "",
                                         "New", [] { return QByteArray("{\"version\": 1}"); });
    EXPECT_TRUE(refused.startsWith("The current settings could not be read as a profile.\n"))
        << refused.toStdString();
    EXPECT_EQ(f.names(), QStringList{"Work"});
}

// The popup says whether applications' windows switch profiles on this desktop, under its list.
TEST(ProfilesPopup, SaysWhetherApplicationsSwitchProfilesHere) {
    for (const bool withNote : {false, true}) {
        Profiles f;
        CMurexDlg& w = f.start();
        if (withNote) w.setFocusNote(focusNote(Language::English, "", DesktopSession{}));
        w.onTrayClick();
        QImage face;
        f.inPopup([&](CProfilesDialog& p) {
            EXPECT_EQ(p.list()->accessibleDescription(), p.note());
            face = p.grab().toImage();
        });
        ASSERT_FALSE(face.isNull());
        const QRect note = layout::popup::profiles::kNote.rect();
        const qreal ratio = face.devicePixelRatio();
        const QRgb background = face.pixel(QPoint(note.left(), note.top()) * ratio);
        bool drawn = false;
        for (int y = note.top(); y <= note.bottom() && !drawn; ++y)
            for (int x = note.left(); x <= note.right() && !drawn; ++x)
                drawn = face.pixel(QPoint(x, y) * ratio) != background;
        EXPECT_EQ(drawn, withNote);
    }
}

// Every note the desktop may give is shown whole under the list, in each language: nothing of
// it is cut or left to a tooltip.
TEST(ProfilesPopup, EveryNoteFitsUnderTheList) {
    DesktopSession gnomeWayland;
    gnomeWayland.currentDesktop = "GNOME";
    gnomeWayland.waylandDisplay = "wayland-0";
    DesktopSession x11;
    x11.display = ":0";
    struct Note {
        const char* what;
        QString followedOn;
        const DesktopSession& desktop;
        GnomeExtension gnome;
    };
    const Note notes[] = {
        {"followed", "KDE Plasma", x11, GnomeExtension::Missing},
        {"GNOME on Wayland tells nothing", "", gnomeWayland, GnomeExtension::Missing},
        {"our extension is off", "", gnomeWayland, GnomeExtension::Installed},
        {"the desktop tells nothing", "", x11, GnomeExtension::Missing},
    };
    Profiles f;
    const SkinState skin{f.dir.filePath("Skins/Test"), QStringLiteral("Test"), Qt::white};
    const QRect box = layout::popup::profiles::kNote.rect();
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        for (const Note& n : notes) {
            const QString note = focusNote(language, n.followedOn, n.desktop, n.gnome);
            SCOPED_TRACE(n.what + (" " + note).toStdString());
            CProfilesDialog p(
                skin, f.messages, language, {"Desk"}, "Desk", note,
                [](ProfileAction, const QString&, const QString&) { return QString(); });
            const QImage face = p.grab().toImage();
            EXPECT_TRUE(p.textTipAt(box.center()).isEmpty());
            // And drawn: the box is not the picture alone.
            const QRgb background = face.pixel(box.topLeft() * face.devicePixelRatio());
            bool drawn = false;
            for (int y = box.top(); y <= box.bottom() && !drawn; ++y)
                for (int x = box.left(); x <= box.right() && !drawn; ++x)
                    drawn = face.pixel(QPoint(x, y) * face.devicePixelRatio()) != background;
            EXPECT_TRUE(drawn);
        }
    }
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ProfilesPopup, WorksFromTheKeyboardAlone) {
    Profiles f;
    f.save("Work", 2);
    CMurexDlg& w = f.start();
    w.onTrayClick();
    w.activateWindow();
    // On from Cancel, as the skins button.
    for (int i = 0; i < 80 && w.keyboard().focusedControl() != "profiles"; ++i)
        test::tap(&w, test::keys::kTab);
    ASSERT_EQ(w.keyboard().focusedControl(), "profiles");
    bool done = false;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<CProfilesDialog*>(QApplication::activeModalWidget());
        if (!popup) return;
        // It starts in the list, at the current profile; past the ticks is the name box,
        // Enter is OK.
        EXPECT_EQ(popup->focusWidget(), popup->list());
        test::tap(popup, test::keys::kTab);
        test::tap(popup, test::keys::kTab);
        EXPECT_EQ(popup->focusWidget(), popup->nameEdit());
        QTest::keyClick(popup->nameEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(popup->nameEdit(), "Keys");
        test::tap(popup, test::keys::kEnter);
        done = true;
    });
    test::tap(&w, test::keys::kSpace);
    ASSERT_TRUE(done);
    EXPECT_EQ(f.names(), (QStringList{"Keys", "Work"}));
    EXPECT_EQ(f.current(), "Keys");
}

// A name holding a right-to-left override shows it spelt out, in the list and in the box, and
// the name shown stands for the profile: saving over it keeps its real name.
TEST(ProfilesPopup, NamesShowTheirFormatCharactersAndStandForThemselves) {
    Profiles f;
    const QString rtl = QStringLiteral("rtl\u202eevil");
    f.save(rtl, 4);
    f.start();
    f.window->onTrayClick();
    EXPECT_FALSE(f.inPopup([&](CProfilesDialog& p) {
        pick(p, rtl);
        EXPECT_EQ(p.list()->currentItem()->text(), "rtl\\u202eevil");
        EXPECT_EQ(p.nameEdit()->text(), "rtl\\u202eevil");
        ok(p);
    }));
    EXPECT_EQ(f.names(), QStringList{rtl});
    EXPECT_EQ(f.current(), rtl);
}

// The Profiles and Skins buttons are lit while the pointer is over them. A popup they open takes
// the pointer; when it closes, the button stays lit only if the pointer is back over it.
TEST(ProfilesPopup, ButtonsAreLitAfterTheirPopupOnlyUnderThePointer) {
    for (const SharedControl control : {SharedControl::Profiles, SharedControl::Skins}) {
        for (const bool pointerStays : {false, true}) {
            SCOPED_TRACE(std::string(control == SharedControl::Profiles ? "Profiles" : "Skins") +
                         (pointerStays ? ", pointer on the button" : ", pointer elsewhere"));
            Profiles f;
            f.start();
            f.window->onTrayClick();
            const QRect button = MainCanvas::rect(control);
            const QPoint probe = button.topLeft() + QPoint(3, button.height() / 2);
            const QRgb normal = f.pixel(probe);
            test::moveTo(*f.window, button.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.pixel(probe) != normal; }, 2000));
            const QRgb lit = f.pixel(probe);
            QTimer::singleShot(0, [&] {
                auto* popup = qobject_cast<PopupFrame*>(QApplication::activeModalWidget());
                ASSERT_NE(popup, nullptr);
                // Where the pointer is when the popup goes.
                QCursor::setPos(
                    f.window->mapToGlobal(pointerStays ? button.center() : QPoint(440, 400)));
                QTest::mouseClick(popup, Qt::LeftButton, {}, PopupFrame::kCancelArea.center());
            });
            test::clickAt(*f.window, button.center());
            EXPECT_EQ(f.pixel(probe), pointerStays ? lit : normal);
        }
    }
}

}  // namespace
}  // namespace rx
