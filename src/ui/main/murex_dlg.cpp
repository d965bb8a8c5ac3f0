#include "ui/main/murex_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <utility>

#include "device/notifier.h"
#include "macros/macro_codec.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profile/function_names.h"
#include "profile/ini_file.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "skin/app_icon.h"
#include "skin/skin_folders.h"
#include "ui/dialogs/popup_button_dialogs.h"
#include "ui/dialogs/profiles_dialog.h"
#include "ui/dialogs/skins_dialog.h"
#include "ui/dialogs/unsaved_questions.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/key_settings_page.h"
#include "ui/main/manual.h"
#include "ui/main/profile_editing.h"
#include "ui/main/window_accessible.h"
#include "ui/main/window_keyboard.h"

namespace rx {

namespace {
constexpr int kHoverDelayMs = 10;
constexpr int kModalRetryMs = 50;
constexpr int kFolderSettleMs = 150;
}  // namespace

CMurexDlg::CMurexDlg(const MainWindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | (services.trayAvailable ? Qt::Tool : Qt::Window)),
      services_(services),
      texts_(services.language),
      document_(services.paths, services.language),
      session_(*services.backend, *services.messages, services.notifier,
               [this](int code, int value) { onDeviceNotice(code, value); }),
      canvas_(skin_, texts_) {
    // Before anything asks for the window's interface: it is made once and kept.
    installWindowAccessibility();
    keyboard_ = std::make_unique<WindowKeyboard>(*this);
    setWindowTitle(QStringLiteral("RX-240"));
    setWindowIcon(applicationIcon());
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverDelayMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &CMurexDlg::hoverNotification);
    // A replaced file shows as a change of the folder's entries, one written in place as a
    // change of the file; several come with each save, and are looked at once.
    folderSettle_.setSingleShot(true);
    folderSettle_.setInterval(kFolderSettleMs);
    connect(&folderSettle_, &QTimer::timeout, this, &CMurexDlg::checkFolder);
    connect(&folderWatch_, &QFileSystemWatcher::directoryChanged, &folderSettle_,
            qOverload<>(&QTimer::start));
    connect(&folderWatch_, &QFileSystemWatcher::fileChanged, &folderSettle_,
            qOverload<>(&QTimer::start));
    pointer_ = services_.pointer;
    if (!pointer_) {
        noPointerSettings_ = makeNoPointerSettings();
        pointer_ = noPointerSettings_.get();
    }
    if (!services_.dialogs)
        ownDialogs_ = std::make_unique<PopupButtonDialogs>(skin_, services_.paths,
                                                           *services_.messages, services_.language);
}

CMurexDlg::~CMurexDlg() {
    page_.reset();
    session_.stop();
}

void CMurexDlg::initialise() {
    // A warning below waits in its own event loop, where a tray click or a second start may
    // ask for the window: that is done once the skin and the page are in place.
    initialising_ = true;
    if (!session_.start())
        services_.messages->show(texts_.text(ui_text::kMouseNotDetected), "Warning");

    const SkinSettings settings = document_.load(*services_.messages);
    folderWatch_.addPath(services_.paths.folder());
    seenMacros_ = readRegularFile(services_.paths.recordIni(), kMaxIniFileBytes).bytes;
    checkFolder();
    skin_.name = settings.skinName;
    skin_.folder = services_.paths.skinFolder(settings.skinName);
    skin_.textColour = QColor(settings.red, settings.green, settings.blue);
    loadSkin();
    // Without an icon to click, the window is the only way in: it gets its page at once.
    if (session_.connected() || !services_.trayAvailable) initPage(1);
    initialising_ = false;
    const OwedShow owed = std::exchange(owedShow_, OwedShow::None);
    if (owed == OwedShow::TrayClick)
        onTrayClick();
    else if (owed == OwedShow::Forward)
        bringForward();
}

void CMurexDlg::loadSkin() {
    // Whether a skin can be used is told from its main.png header: nothing is decoded until
    // the window is first shown.
    const QStringList skinsFolders = services_.paths.skinsFolders();
    const QSize minimum = MainCanvas::fixedControlsExtent();
    const SkinCheck wanted = checkSkin(skinsFolders, skin_.name, minimum);
    std::optional<SkinCheck> used;
    if (wanted.usable()) {
        used = wanted;
    } else {
        used = fallbackSkin(skinsFolders, kFallbackSkinName, minimum, {skin_.name});
        if (used)
            reportSkinProblem("The skin \"" + skin_.name + "\" " + wanted.problem +
                              "; the skin \"" + used->name + "\" is used instead.");
        else
            reportSkinProblem("The skin \"" + skin_.name + "\" " + wanted.problem +
                              ", and no skin in " + skinsFolders.join(" or ") +
                              " has a usable main.png; the window is shown without its skin.");
    }
    if (used) {
        skin_.name = used->name;
        skin_.folder = used->folder;
        canvas_.setSkin(skin_);
        canvas_.deferCanvas(used->size);
    } else {
        // A name that leads out of Skins gives no folder at all, so nothing is drawn from there.
        skin_.folder = wanted.folder;
        canvas_.setSkin(skin_);
        canvas_.useBlankCanvas();
    }
    setFixedSize(canvas_.size());
}

void CMurexDlg::reportSkinProblem(const QString& text) {
    services_.messages->show(text.toStdString(), "Warning");
}

void CMurexDlg::applySkin(const SkinState& skin) {
    skin_ = skin;
    canvas_.setSkin(skin_);
    // The canvas keeps its size; the new skin shows when the page is rebuilt.
    const int page = pageState_ == 2 ? 2 : 1;
    pageState_ = 0;
    initPage(page);
    bringForward();
}

void CMurexDlg::firstPageInitialisation() {
    session_.link().refreshSensorBlock();
    if (document_.state().firstRunFlag == 0) document_.resetCaptionsForFirstRun(texts_);
    pageInitialised_ = true;
}

void CMurexDlg::initPage(int page) {
    // A popup of the page runs its own event loop, and the page's code waits under it: the page
    // must outlive it, so a rebuild asked for meanwhile (a hot-plug, a tray click) waits for it.
    if (page_ && QApplication::activeModalWidget()) {
        QTimer::singleShot(kModalRetryMs, this, [this, page] { initPage(page); });
        return;
    }
    // Page 1 may have been drawn before the mouse was there; its first initialisation is
    // still owed then.
    const bool firstTime = page == 1 && !pageInitialised_ && session_.connected();
    if (page == pageState_ && !firstTime) return;
    if (firstTime) firstPageInitialisation();
    if (page_) page_->teardown();
    page_.reset();
    pageState_ = page;
    if (page == 1)
        page_ = std::make_unique<KeySettingsPage>(pageContext());
    else if (page == 2)
        page_ = std::make_unique<AdvancedSettingsPage>(
            pageContext(), PointerContext{pointer_, &pointerRead_}, services_.paths.recordIni());
    drawPage();
    keyboard_->pageReplaced();
}

PageContext CMurexDlg::pageContext() {
    PageContext context;
    context.window = this;
    context.canvas = &canvas_;
    context.record = &document_.record();
    context.captions = &document_.captions();
    context.texts = &texts_;
    context.messages = services_.messages;
    context.dialogs = services_.dialogs ? services_.dialogs : ownDialogs_.get();
    context.sensorType = [this] { return int(session_.link().currentSensorType()); };
    return context;
}

KeySettingsPage* CMurexDlg::keySettingsPage() const {
    return pageState_ == 1 ? static_cast<KeySettingsPage*>(page_.get()) : nullptr;
}

void CMurexDlg::drawPage() {
    if (!shownOnce_) {
        pageOwed_ = true;
        return;
    }
    pageOwed_ = false;
    canvas_.setProfileName(currentProfile(services_.paths).value_or(QString()));
    canvas_.drawPage(this, pageState_, [this](QPainter& p) {
        if (page_) page_->paint(p);
    });
}

void CMurexDlg::showEvent(QShowEvent* event) {
    if (!shownOnce_) {
        shownOnce_ = true;
        if ((pageOwed_ || profileNameChanged()) && pageState_ != 0)
            drawPage();
        else
            canvas_.image();
        // main.png changed since its header was read: the window shows without it.
        if (!canvas_.canvasProblem().isEmpty())
            QTimer::singleShot(0, this, [this] {
                reportSkinProblem("The main.png of the skin \"" + skin_.name + "\" could not be " +
                                  "used (" + canvas_.canvasProblem() +
                                  "); the window is shown without it.");
            });
    } else if (pageState_ != 0 && profileNameChanged()) {
        // Switched, saved or renamed meanwhile, from the menu, the focus or rx240ctl.
        drawPage();
    }
    if (folderQuestionOwed_) QTimer::singleShot(0, this, &CMurexDlg::checkFolder);
    QWidget::showEvent(event);
}

bool CMurexDlg::profileNameChanged() const {
    return currentProfile(services_.paths).value_or(QString()) != canvas_.profileName();
}

void CMurexDlg::showCurrentProfileName() {
    // A hidden window checks again when it is shown.
    if (isVisible() && shownOnce_ && pageState_ != 0 && profileNameChanged()) drawPage();
}

void CMurexDlg::hideEvent(QHideEvent* event) {
    // Where the user left it, to come back there.
    if (!isMinimized() && !event->spontaneous()) placeWhenHidden_ = pos();
    comingBackTo_.reset();
    // The pointer is over no control of a hidden window: nothing stays lit for its next showing.
    hoverTimer_.stop();
    canvas_.clearHot(this);
    if (page_) page_->clearHot();
    QWidget::hideEvent(event);
}

void CMurexDlg::onDeviceNotice(int code, int value) {
    if (exiting_) return;
    const auto balloon = balloonForNotice(code, value, texts_, document_.record(),
                                          session_.link().currentSensorType());
    if (balloon && services_.notifier) services_.notifier->notify(*balloon);
    emit noticeShown(code, value, balloon ? QString::fromStdString(balloon->text) : QString());
}

void CMurexDlg::onTrayClick() {
    if (initialising_) {
        owedShow_ = OwedShow::TrayClick;
        return;
    }
    if (!session_.connected()) {
        session_.remindNotConnected();
        return;
    }
    if (reloadPending_) {
        reloadPending_ = false;
        const int page = pageState_ == 2 ? 2 : 1;
        if (page == 1) document_.reloadCaptions();
        pageState_ = 0;
        initPage(page);
    } else if (!pageInitialised_ || pageState_ == 0) {
        initPage(1);
    }
    bringForward();
}

void CMurexDlg::bringForward() {
    if (initialising_) {
        if (owedShow_ == OwedShow::None) owedShow_ = OwedShow::Forward;
        return;
    }
    if (isMinimized()) showNormal();
    if (!isVisible() && placeWhenHidden_) {
        move(*placeWhenHidden_);
        // A window manager that places the window anew as it maps it is told again once it
        // has (moveEvent).
        comingBackTo_ = placeWhenHidden_;
    }
    show();
    raise();
    activateWindow();
}

void CMurexDlg::hideToTray() {
    if (!services_.trayAvailable) {
        showMinimized();
        return;
    }
    hide();
    // A window kept open when the notification area came turns into the area's kind here.
    if (windowType() != Qt::Tool) setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
}

void CMurexDlg::onTrayAppeared() {
    services_.trayAvailable = true;
    // Shown only for want of an icon to click, the window goes into the area now. Once the
    // user works in it, taking it away would lose their place: it stays until hidden.
    if (userActed_ && isVisible() && !isMinimized()) return;
    hideToTray();
}

void CMurexDlg::onDeviceArrival() {
    const DeviceSession::Found found = session_.rediscover();
    if (found == DeviceSession::Found::Missing) hideToTray();
    if (found != DeviceSession::Found::Connected) return;
    if (pageState_ == 1 && !pageInitialised_)
        initPage(1);  // refreshes the sensor block too
    else
        session_.link().refreshSensorBlock();
}

void CMurexDlg::onDeviceRemoval() {
    // Another RX-240 may still be there.
    if (session_.rediscover() == DeviceSession::Found::Missing) hideToTray();
}

bool CMurexDlg::applyToMouse(bool hideAfter) {
    if (!session_.connected()) return false;
    session_.apply(document_, services_.paths.folder());
    // Only values that came from this desktop or from the user go back to it: before page 2
    // has read the desktop, the record holds what was saved on another day, and sending that
    // would undo changes made in the desktop's own settings since.
    if (pointerRead_) ApplyPointerSettings(document_.record(), *pointer_, *services_.messages);
    if (hideAfter) hideToTray();
    return true;
}

bool CMurexDlg::settled() const {
    return !QApplication::activeModalWidget() && !document_.hasUnsavedEdits();
}

bool CMurexDlg::switchProfile(const QString& name, ProfileOrigin origin) {
    // A popup works on the profile: it is not pulled from under it.
    if (QApplication::activeModalWidget()) return false;
    if (document_.hasUnsavedEdits()) {
        // Only the user's own choice of a profile may touch what they have not applied.
        if (origin != ProfileOrigin::Menu) return false;
        switch (askBeforeSwitch(skin_, *services_.messages, services_.language, name, this)) {
            case UnsavedChoice::Save:
                if (!applyToMouse(false)) return false;
                break;
            case UnsavedChoice::Discard:
                document_.revert();
                break;
            case UnsavedChoice::Cancel:
                return false;
        }
    }
    const ProfileSwitch done = takeProfile(name, origin);
    if (done.result != ProfileSwitch::Result::Done) {
        const std::string which = name.isEmpty() ? "The settings from before were"
                                                 : "The profile \"" + name.toStdString() + "\" was";
        services_.messages->show(which + " not switched to: " + done.error + ".", "Warning");
        return false;
    }
    return true;
}

ProfileSwitch CMurexDlg::takeProfile(const QString& name, ProfileOrigin origin) {
    ProfileSwitch done =
        origin == ProfileOrigin::Back && name.isEmpty()
            ? switchToProfileFromBefore(services_.paths)
            : switchNamedProfile(services_.paths, name, origin == ProfileOrigin::Application);
    if (done.result != ProfileSwitch::Result::Done) return done;
    document_.load(*services_.messages);
    document_.reloadCaptions();
    rebuildPage();
    session_.applyChanged(document_, services_.paths.folder());
    if (services_.notifier) {
        const QString said =
            name.isEmpty()
                ? languageText(services_.language, kSettingsBack)
                : languageText(services_.language, kProfileActive).arg(printableText(name));
        services_.notifier->notify(Balloon{said.toStdString(), "RX-240", kMinBalloonMs});
    }
    return done;
}

bool CMurexDlg::followFolder(bool whole) {
    declinedFolder_.clear();
    folderQuestionOwed_ = false;
    document_.load(*services_.messages);
    document_.reloadCaptions();
    seenMacros_ = readRegularFile(services_.paths.recordIni(), kMaxIniFileBytes).bytes;
    rebuildPage();
    showCurrentProfileName();
    if (!session_.connected()) return false;
    if (whole)
        session_.apply(document_, services_.paths.folder());
    else
        session_.applyChanged(document_, services_.paths.folder());
    return true;
}

void CMurexDlg::rebuildPage() {
    // The page shows the document when it is next shown, or at once when it is.
    if (isVisible() && page_) {
        const int page = pageState_ == 2 ? 2 : 1;
        pageState_ = 0;
        initPage(page);
    } else {
        reloadPending_ = true;
    }
}

void CMurexDlg::checkFolder() {
    // Files replaced by a rename leave the watch: watched again each time.
    for (const QString& file : {services_.paths.configBin(), services_.paths.strIni()})
        if (!folderWatch_.files().contains(file) && QFileInfo::exists(file))
            folderWatch_.addPath(file);
    if (exiting_ || initialising_ || askingFolder_) return;
    // A popup works on the profile: the change is looked at once it is closed.
    if (QApplication::activeModalWidget()) {
        folderSettle_.start();
        return;
    }
    lookAtFolder();
    emit folderChecked();
}

void CMurexDlg::lookAtFolder() {
    showCurrentProfileName();
    // Macros changed by another program: the macro list shows them when the window is next
    // shown (while it is shown, the macro half keeps what the user is working on).
    const QByteArray macros = readRegularFile(services_.paths.recordIni(), kMaxIniFileBytes).bytes;
    if (macros != seenMacros_ && !isVisible()) reloadPending_ = true;
    seenMacros_ = macros;
    const FileReadResult config = readRegularFile(services_.paths.configBin(), kConfigFileSize + 1);
    const FileReadResult names = readRegularFile(services_.paths.strIni(), kMaxIniFileBytes);
    if (config.status != FileReadStatus::Ok || config.bytes.size() != kConfigFileSize ||
        (names.status != FileReadStatus::Ok && names.status != FileReadStatus::Missing))
        return;
    ProfileRecord record;
    std::copy(config.bytes.constBegin() + 1, config.bytes.constEnd(), record.data());
    if (!document_.savedDiffersFrom(record, document_.strIni().captionsIn(names.bytes))) {
        folderQuestionOwed_ = false;
        return;
    }
    if (!document_.hasUnsavedEdits()) {
        folderQuestionOwed_ = false;
        takeFolderSettings();
        return;
    }
    // The outside state, to ask about each one once.
    const QByteArray seen = config.bytes + '\0' + names.bytes;
    if (seen == declinedFolder_) return;
    // Asked where the edits are seen: a hidden window asks when it is next shown.
    if (!isVisible()) {
        folderQuestionOwed_ = true;
        return;
    }
    folderQuestionOwed_ = false;
    askingFolder_ = true;
    const FolderChoice choice =
        askAfterOutsideChange(skin_, *services_.messages, services_.language, this);
    askingFolder_ = false;
    if (choice == FolderChoice::KeepMine) {
        declinedFolder_ = seen;
        return;
    }
    document_.revert();
    takeFolderSettings();
}

void CMurexDlg::takeFolderSettings() {
    declinedFolder_.clear();
    document_.load(*services_.messages);
    document_.reloadCaptions();
    rebuildPage();
    // The mouse gets what differs from what this program last sent it; whoever changed the
    // files may have sent it already, or not at all.
    session_.applyChanged(document_, services_.paths.folder());
}

void CMurexDlg::cancel() {
    document_.revert();
    // The picture shows the restored profile at once, whichever way the window comes back.
    if (page_) {
        const int page = pageState_ == 2 ? 2 : 1;
        pageState_ = 0;
        initPage(page);
    }
    hideToTray();
}

void CMurexDlg::exitProgram() {
    exiting_ = true;
    session_.stop();
    hide();
    emit exitRequested(0);
}

void CMurexDlg::openSkinsDialog() {
    CSkinsDialog dialog(skin_, services_.paths, *services_.messages, services_.language, this);
    if (dialog.exec() != QDialog::Accepted) {
        hoverAfterPopup();
        return;
    }
    SkinState chosen = skin_;
    QString error;
    if (!applySkinChoice(dialog.result(), chosen, document_.strIni(), &error))
        services_.messages->show("The skin could not be saved to " +
                                     document_.strIni().path().toStdString() + ": " +
                                     error.toStdString(),
                                 "Warning");
    applySkin(chosen);
    hoverAfterPopup();
}

void CMurexDlg::hoverAfterPopup() {
    // The popup had the pointer: the window saw it leave no control, so only what it is over
    // now is lit.
    canvas_.clearHot(this);
    if (page_) page_->clearHot();
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (!isVisible() || !rect().contains(at)) return;
    hoverPoint_ = at;
    hoverNotification();
}

void CMurexDlg::openProfilesDialog() {
    QStringList names;
    for (const NamedProfile& p : listProfiles(services_.paths)) names << p.name;
    const QString current = currentProfile(services_.paths).value_or(QString());
    // A profile saved under a name is marked current only when it is what is active: changes
    // not applied yet are applied with it, as Apply does, where there is a mouse to take them.
    // Room for two lines: what saving does with those changes matters more then.
    const QString note = document_.hasUnsavedEdits()
                             ? unappliedSaveNote(services_.language, session_.connected())
                             : focusNote_;
    CProfilesDialog dialog(
        skin_, *services_.messages, services_.language, names, current, note,
        [this](ProfileAction action, const QString& picked, const QString& name) {
            // Changes not applied go to the profile saved, which becomes current with them:
            // the one current before keeps what it had.
            const bool unapplied = action == ProfileAction::Save && document_.hasUnsavedEdits();
            const bool applies = unapplied && session_.connected();
            const QString refused = editProfiles(
                services_.paths, services_.language, action, picked, name,
                [this] { return shownProfile(); }, !unapplied || applies);
            if (refused.isEmpty() && applies) applyToMouse(false);
            return refused;
        },
        this);
    dialog.exec();
    // The name beside the button, whatever was done.
    drawPage();
    hoverAfterPopup();
}

QByteArray CMurexDlg::shownProfile() {
    // The folder gives the names of the other languages and the macros; the window what it
    // shows now, applied or not.
    FolderProfile read = readFolderProfile(services_.paths, 0, *services_.messages);
    std::optional<ProfileFile>& profile = read.profile;
    if (!profile) return {};
    profile->record = document_.record();
    for (int l = 0; l < kProfileLanguageCount; ++l)
        if (kProfileLanguages[l] == services_.language)
            profile->captions[size_t(l)] = document_.captions();
    for (size_t k = 0; k < profile->macros.size() && k < size_t(kMacroCount); ++k)
        profile->macros[k].loopCount =
            macroLoopCount(std::as_const(profile->record).macroSlot(int(k)));
    return writeProfileFile(*profile);
}

void CMurexDlg::openWebSite() {
    // The address is the maker's; what opens is this program's own manual when it is there.
    const QString manual =
        manualFile(services_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : services_.programFolder);
    const auto open = [this](const QUrl& url) {
        if (services_.openUrl)
            services_.openUrl(url);
        else
            QDesktopServices::openUrl(url);
    };
    if (!manual.isEmpty()) {
        open(QUrl::fromLocalFile(manual));
        return;
    }
    const QString address = texts_.qtext(ui_text::kWebSite);
    if (!address.isEmpty()) open(QUrl(address));
}

bool CMurexDlg::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A text drawn shortened can be read whole under the pointer.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString whole = canvas_.shortenedTextAt(help->pos());
        if (whole.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), whole, this);
        return true;
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::FocusIn) announceControlFocus(*this);
    return handled;
}

void CMurexDlg::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The canvas is in device pixels; it maps the logical rectangle itself.
    canvas_.paint(p, event->rect());
    // Over the picture, never on it: the canvas shows only what the record holds.
    keyboard_->paintMark(p);
    announceWindowChanges(*this);
}

void CMurexDlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!comingBackTo_ || pos() == *comingBackTo_) return;
    const QPoint back = *std::exchange(comingBackTo_, std::nullopt);
    move(back);
}

void CMurexDlg::mousePressEvent(QMouseEvent* event) {
    userActed_ = true;
    // From here on the user places the window.
    comingBackTo_.reset();
    if (event->button() != Qt::LeftButton) return;
    movePress_.reset();
    const QPoint point = event->position().toPoint();
    keyboard_->pointerPressed(point);
    if (clickAt(point)) return;
    // Nothing hit: the window moves with the pointer once it is dragged.
    movePress_ = event->globalPosition();
}

bool CMurexDlg::clickAt(QPoint point) {
    const auto control = MainCanvas::hitTest(point);
    if (control) {
        switch (*control) {
            case SharedControl::Ok:
                applyToMouse(true);
                return true;
            case SharedControl::Apply:
                applyToMouse(false);
                return true;
            case SharedControl::Skins:
                openSkinsDialog();
                return true;
            case SharedControl::Profiles:
                openProfilesDialog();
                return true;
            case SharedControl::Hide:
                hideToTray();
                return true;
            case SharedControl::Exit:
                exitProgram();
                return true;
            case SharedControl::Page1:
                initPage(1);
                return true;
            case SharedControl::Page2:
                initPage(2);
                return true;
            case SharedControl::Cancel:
                cancel();
                return true;
            case SharedControl::WebLink:
                openWebSite();
                return true;
        }
    }
    return page_ && page_->click(point);
}

bool CMurexDlg::dragMovesWindow(QPointF pressed, QPointF now) {
    return (now - pressed).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance();
}

void CMurexDlg::mouseMoveEvent(QMouseEvent* event) {
    if (movePress_) {
        // A release the window never saw (another window took it) ends the press too.
        if (!(event->buttons() & Qt::LeftButton)) {
            movePress_.reset();
        } else if (dragMovesWindow(*movePress_, event->globalPosition())) {
            movePress_.reset();
            if (windowHandle()) windowHandle()->startSystemMove();
            emit systemMoveStarted();
            return;
        }
    }
    hoverPoint_ = event->position().toPoint();
    const auto control = MainCanvas::hitTest(hoverPoint_);
    if ((control && MainCanvas::hovers(*control)) ||
        (page_ && page_->hoverTarget(hoverPoint_) >= 0)) {
        hoverTimer_.start();
        return;
    }
    hoverTimer_.stop();
    canvas_.clearHot(this);
    if (page_) page_->clearHot();
}

void CMurexDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) movePress_.reset();
    QWidget::mouseReleaseEvent(event);
}

void CMurexDlg::hoverNotification() {
    const auto control = MainCanvas::hitTest(hoverPoint_);
    if (pageState_ == 0) return;
    if (control && MainCanvas::hovers(*control))
        canvas_.setHot(this, *control);
    else if (page_ && page_->hoverTarget(hoverPoint_) >= 0)
        page_->setHot(page_->hoverTarget(hoverPoint_));
}

void CMurexDlg::keyPressEvent(QKeyEvent* event) {
    userActed_ = true;
    // A focused control or an open list takes its keys first; the rest are the window's.
    if (keyboard_->keyPress(event)) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        hideToTray();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CMurexDlg::focusNextPrevChild(bool next) {
    // A real control of the page that goes away hands the keyboard back to the window.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !focused->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    keyboard_->tab(next);
    return true;
}

void CMurexDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (!services_.menu) return;
    if (event->reason() == QContextMenuEvent::Keyboard) firstEntryWhenShown(*services_.menu);
    services_.menu->popup(event->globalPos());
    event->accept();
}

void CMurexDlg::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    event->ignore();
    hideToTray();
}

}  // namespace rx
