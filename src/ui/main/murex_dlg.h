// CMurexDlg: the main window, a view of the profile being edited (ProfileDocument) and of the
// connection to the mouse (DeviceSession). It keeps the window's life: hidden in the
// notification area, shown on a click there, the pages, painting and hover, OK / Apply / Cancel,
// device notices as balloons, arrival and removal of the mouse.
#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "device/device_session.h"
#include "profile/data_paths.h"
#include "profile/profile_document.h"
#include "profile/ui_texts.h"
#include "profiles/named_profiles.h"
#include "skin/skin_image.h"
#include "ui/main/main_canvas.h"
#include "ui/main/page.h"

class QMenu;

namespace rx {

class ButtonDialogs;
class PointerSettings;
class KeySettingsPage;
class Notifier;
class WindowKeyboard;

// What the window is given by the application; tests hand in their own.
struct MainWindowServices {
    DataPaths paths;
    HidBackend* backend = nullptr;
    Messages* messages = nullptr;
    Notifier* notifier = nullptr;
    bool trayAvailable = true;  // without it "hide" minimises, so the window stays reachable
    Language language = Language::English;
    // The popups of the key settings page; without them the window makes the real ones.
    ButtonDialogs* dialogs = nullptr;
    // The desktop's pointer settings; without them page 2 has none to set.
    PointerSettings* pointer = nullptr;
    // Where the program's own files (the manual) are looked for: the executable's folder when
    // empty. And what opens an address: the desktop's default program when empty.
    QString programFolder = {};
    // The notification icon's menu, also opened in the window (right click, Menu key): without
    // an icon it is the only way to its entries.
    QMenu* menu = nullptr;
    std::function<void(const QUrl&)> openUrl = {};
};

class CMurexDlg : public QWidget {
    Q_OBJECT
  public:
    explicit CMurexDlg(const MainWindowServices& services, QWidget* parent = nullptr);
    ~CMurexDlg() override;

    // Start-up after the single-instance check: texts, device, listener, files, skin.
    void initialise();

    // The notification icon was clicked.
    void onTrayClick();
    // A notification area came after the start: from now on the window lives in it.
    void onTrayAppeared();
    void onDeviceArrival();
    void onDeviceRemoval();
    void onDeviceNotice(int code, int value);
    // Clean-up, then the process ends with exit code 0.
    void exitProgram();
    // Hides to the notification area (minimises when there is none).
    void hideToTray();
    // Shows the window and brings it forward.
    void bringForward();
    // Makes the named profile current (the files all or nothing), sends what differs from the
    // last send to the mouse and says so in a balloon. Not while a popup is up. From the menu,
    // changes not applied yet are applied, discarded or kept (no switch) as the user answers;
    // an application's window switches only when there are none (see FocusFollower). An
    // application's profile keeps the settings from before when no profile was current; Back
    // with no name brings those back. True when the profile was switched to.
    enum class ProfileOrigin { Menu, Application, Back };
    bool switchProfile(const QString& name, ProfileOrigin origin = ProfileOrigin::Menu);
    // The same for a caller that asks for the switch itself and is told why not, in place of a
    // message: only when settled(). An empty name with Back brings the settings from before.
    ProfileSwitch takeProfile(const QString& name, ProfileOrigin origin);
    // The folder's settings taken over at once, after a caller changed them: only when
    // settled(). The mouse gets what differs from this connection's last send, or all of it
    // when whole. Whether the mouse got it.
    bool followFolder(bool whole);
    // Neither a popup open nor changes waiting to be applied or cancelled: what the focus
    // follower waits for.
    bool settled() const;

    // Takes the skin the skins dialog chose and paints the page anew with it.
    void applySkin(const SkinState& skin);

    int pageState() const { return pageState_; }
    void initPage(int page);
    bool reloadPending() const { return reloadPending_; }
    bool pageInitialised() const { return pageInitialised_; }

    // Whether a press at pressed and the pointer now at now, the button held, is a drag of the
    // window: once it has gone the desktop's drag distance. A plain click or a touchpad tap
    // moves it less and must not start a move.
    static bool dragMovesWindow(QPointF pressed, QPointF now);

    ProfileDocument& document() { return document_; }
    DeviceSession& session() { return session_; }
    ProfileState& profile() { return document_.state(); }
    DeviceLink& link() { return session_.link(); }
    Listener& listener() { return session_.listener(); }
    MainCanvas& canvas() { return canvas_; }
    // The page shown now, and page 1 when it is that one.
    Page* page() const { return page_.get(); }
    KeySettingsPage* keySettingsPage() const;
    const SkinState& skin() const { return skin_; }
    ButtonCaptions& captions() { return document_.captions(); }
    const UiTexts& texts() const { return texts_; }

    // A left click at a client point, as the mouse gives it: the shared controls, then the
    // page's. True when a control took it. The keyboard works the controls through it.
    bool clickAt(QPoint point);
    // Focus, keys and the focus mark of the painted controls.
    WindowKeyboard& keyboard() const { return *keyboard_; }

  signals:
    // The application ends the process with this code.
    void exitRequested(int code);
    // A drag on no control handed the window to the window manager to move.
    void systemMoveStarted();
    // The window has looked at the data folder after a change there (and taken it over, asked
    // about it, or left the question for its next showing).
    void folderChecked();
    // A notice of the mouse, with the balloon's text for it (empty when it has none).
    void noticeShown(int code, int value, const QString& text);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void loadSkin();
    void drawPage();
    PageContext pageContext();
    void reportSkinProblem(const QString& text);
    void firstPageInitialisation();
    bool applyToMouse(bool hideAfter);
    void cancel();
    // The page drawn anew from the document, at once when shown, else at the next showing.
    void rebuildPage();
    // The folder changed: taken over when the window holds nothing unsaved, else the user
    // is asked (once the window is on the screen).
    void checkFolder();
    void lookAtFolder();
    void takeFolderSettings();
    void hoverNotification();
    // After a popup: lit is what the pointer is over now, nothing else.
    void hoverAfterPopup();
    void openWebSite();
    void openSkinsDialog();
    void openProfilesDialog();
    // The current named profile is not the one the header shows.
    bool profileNameChanged() const;

  public slots:
    // The header shows the current named profile again if it is not the one shown.
    void showCurrentProfileName();

  public:
    // What the profiles popup says about applications' windows switching profiles; none
    // unless set.
    void setFocusNote(const QString& note) { focusNote_ = note; }

  private:
    // The profile the window shows, as a named profile's file; empty when it cannot be made.
    QByteArray shownProfile();

    MainWindowServices services_;
    const UiTexts texts_;
    ProfileDocument document_;
    DeviceSession session_;
    SkinState skin_;
    MainCanvas canvas_;
    QString focusNote_;

    // The real popups, when the application did not hand in others.
    std::unique_ptr<ButtonDialogs> ownDialogs_;
    std::unique_ptr<PointerSettings> noPointerSettings_;
    PointerSettings* pointer_ = nullptr;
    // The desktop's pointer settings are read into the record once per run.
    bool pointerRead_ = false;
    std::unique_ptr<Page> page_;
    int pageState_ = 0;
    bool pageInitialised_ = false;
    bool reloadPending_ = false;
    bool exiting_ = false;
    // A click or key in the window: it is being worked in.
    bool userActed_ = false;
    // A showing asked for while start-up still waits on a warning.
    enum class OwedShow { None, TrayClick, Forward };
    bool initialising_ = false;
    OwedShow owedShow_ = OwedShow::None;
    // Until the window is first shown no picture is decoded: the page is drawn then.
    bool shownOnce_ = false;
    bool pageOwed_ = false;
    // Where the window was when it was last hidden: it comes back there, also where the
    // window manager places it anew as it shows it.
    std::optional<QPoint> placeWhenHidden_;
    std::optional<QPoint> comingBackTo_;
    // Where a press on no control began, while it may still become a move of the window.
    std::optional<QPointF> movePress_;
    // Changes of the folder by other programs: its entries and the files in it.
    QFileSystemWatcher folderWatch_;
    QTimer folderSettle_;
    // An outside change the user chose to keep their edits over, by its config.bin and names.
    QByteArray declinedFolder_;
    bool folderQuestionOwed_ = false;
    // record.ini as last looked at.
    QByteArray seenMacros_;
    bool askingFolder_ = false;
    QTimer hoverTimer_;
    QPoint hoverPoint_;
    std::unique_ptr<WindowKeyboard> keyboard_;
};

}  // namespace rx
