/*
 * Puts the configurator on the D-Bus session bus, taking calls that switch, save, rename, delete,
 * apply and reload profiles and sending signals when things change. The current profile, the
 * profile names, the folder's settings bytes and the connection state are each cached in a last*
 * field. lookAgain compares fresh values with these caches after each call that changes something
 * and whenever the window reports folderChecked, then sends the matching signals and one
 * PropertiesChanged. Calls that change the window's profile go through mayChange, which refuses
 * them while the window is unsettled or while inCall_ is set. refuse sends a named D-Bus error
 * only when there is a D-Bus caller.
 */
#include "app/configurator_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>
#include <QVariantMap>
#include <utility>

#include "platform/messages.h"
#include "profile/atomic_file.h"
#include "profile/config_file.h"
#include "profile/ini_file.h"
#include "profiles/folder_profile.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_parts.h"
#include "ui/main/murex_dlg.h"

namespace rx {

namespace {

// The errors callers can tell apart, each with a message of one line.
constexpr char kBusy[] = "example.rx240.Configurator1.Error.Busy";
constexpr char kUnknownProfile[] = "example.rx240.Configurator1.Error.UnknownProfile";
constexpr char kProfileExists[] = "example.rx240.Configurator1.Error.ProfileExists";
constexpr char kInvalidArgument[] = "example.rx240.Configurator1.Error.InvalidArgument";
constexpr char kInvalidProfile[] = "example.rx240.Configurator1.Error.InvalidProfile";
constexpr char kNotConnected[] = "example.rx240.Configurator1.Error.NotConnected";
constexpr char kFailed[] = "example.rx240.Configurator1.Error.Failed";

// More applications than anyone names for one profile; a bound for a caller that sends lists
// of millions.
constexpr qsizetype kMaxApplications = 256;

// Messages of the window's own (a file that could not be read while following the folder)
// stay the window's; a caller is told by the call's answer.
class SilentMessages : public Messages {
  public:
    void show(const std::string&, const std::string&) override {}
};

// The settings as the folder holds them, to tell callers when they change.
QByteArray folderSettings(const DataPaths& paths) {
    // Each file's bytes are followed by a NUL, so a byte moving from the end of one file to the
    // start of the next still counts as a change; the read's status is ignored and only the bytes
    // it returns count.
    QByteArray all;
    for (const QString& path : {paths.configBin(), paths.strIni(), paths.recordIni()})
        all += readRegularFile(path, kMaxIniFileBytes).bytes + '\0';
    return all;
}

QString shown(const QString& name) {
    // Names in error messages are cut to 64 characters plus "..."; a 100-character name shows as
    // 67.
    return name.size() > 64 ? name.left(64) + QStringLiteral("...") : name;
}

}  // namespace

ConfiguratorService::ConfiguratorService(CMurexDlg& window, ServiceFacts facts, QObject* parent)
    : QObject(parent),
      window_(window),
      facts_(std::move(facts)),
      bus_(QStringLiteral("rx240-unpublished")) {
    // QStringMap has to be registered with the D-Bus type system before the applications map can
    // be marshalled.
    qDBusRegisterMetaType<QStringMap>();
    // The caches are seeded here, so the first lookAgain reports only real changes rather than
    // every property.
    lastCurrent_ = currentProfileName();
    lastSettings_ = folderSettings(facts_.paths);
    lastProfiles_ = profiles();
    lastConnected_ = connected();
    // Notices the window shows are forwarded unchanged as the Notice signal.
    connect(&window_, &CMurexDlg::noticeShown, this,
            [this](int code, int value, const QString& text) { emit Notice(code, value, text); });
    // Whoever changed the folder, the window has looked at it.
    connect(&window_, &CMurexDlg::folderChecked, this, &ConfiguratorService::lookAgain);
}

ConfiguratorService::~ConfiguratorService() {
    // Names and objects are given back only after a publish that succeeded.
    if (!published_) return;
    bus_.unregisterService(QLatin1String(kConfiguratorService));
    bus_.unregisterObject(QLatin1String(kConfiguratorPath));
}

bool ConfiguratorService::publish(const QDBusConnection& bus, QString* error) {
    bus_ = bus;
    if (!bus_.isConnected()) {
        if (error) *error = QStringLiteral("there is no session bus");
        return false;
    }
    // The object is registered before the name is claimed, so anyone who sees the name can already
    // find the object.
    if (!bus_.registerObject(QLatin1String(kConfiguratorPath), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                 QDBusConnection::ExportAllProperties)) {
        if (error) *error = QStringLiteral("the object could not be put on the session bus");
        return false;
    }
    // Never queued behind another owner: a second configurator is turned away before this.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
        bus_.interface()->registerService(QLatin1String(kConfiguratorService),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        // When the name cannot be had, the object is taken back off the bus and published_ stays
        // false.
        bus_.unregisterObject(QLatin1String(kConfiguratorPath));
        if (error)
            *error = QStringLiteral("another program owns the name %1 on the session bus")
                         .arg(QLatin1String(kConfiguratorService));
        return false;
    }
    published_ = true;
    return true;
}

void ConfiguratorService::lookAgain() {
    QVariantMap changed;
    // A new current profile gets its own signal as well as an entry among the changed properties.
    if (const QString current = currentProfileName(); current != lastCurrent_) {
        lastCurrent_ = current;
        changed.insert(QStringLiteral("CurrentProfile"), current);
        emit CurrentProfileChanged(current);
    }
    if (const QStringList names = profiles(); names != lastProfiles_) {
        lastProfiles_ = names;
        changed.insert(QStringLiteral("Profiles"), names);
    }
    // Settings changes are reported only through SettingsChanged, not as a property.
    if (QByteArray settings = folderSettings(facts_.paths); settings != lastSettings_) {
        lastSettings_ = std::move(settings);
        emit SettingsChanged();
    }
    // A change in connection also reports Sensor, which is -1 while no mouse is connected.
    if (const bool now = connected(); now != lastConnected_) {
        lastConnected_ = now;
        changed.insert(QStringLiteral("Connected"), now);
        changed.insert(QStringLiteral("Sensor"), sensor());
        if (now)
            emit MouseArrived();
        else
            emit MouseRemoved();
    }
    // All changed properties go out together in one PropertiesChanged signal.
    if (!changed.isEmpty()) emitPropertiesChanged(changed);
}

void ConfiguratorService::emitPropertiesChanged(const QVariantMap& changed) {
    // Nothing is sent before publish has succeeded.
    if (!published_) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kConfiguratorPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The arguments follow the standard Properties signal: the interface name, the changed map,
    // and an empty list of invalidated properties.
    signal << QLatin1String(kConfiguratorInterface) << changed << QStringList();
    bus_.send(signal);
}

bool ConfiguratorService::connected() const {
    return window_.session().connected();
}

int ConfiguratorService::sensor() const {
    return connected() ? int(window_.session().link().currentSensorType()) : -1;
}

QString ConfiguratorService::currentProfileName() const {
    // An empty string means there is no current profile.
    return currentProfile(facts_.paths).value_or(QString());
}

QStringList ConfiguratorService::profiles() const {
    QStringList names;
    for (const NamedProfile& p : listProfiles(facts_.paths)) names << p.name;
    return names;
}

QStringMap ConfiguratorService::applications() const {
    QStringMap map;
    // When two rules name the same application, the later one wins.
    for (const ApplicationRule& rule : applicationRules(facts_.paths)) map[rule.app] = rule.profile;
    return map;
}

QString ConfiguratorService::pointerDesktop() const {
    return facts_.pointerDesktop ? facts_.pointerDesktop() : QString();
}

QString ConfiguratorService::dataFolder() const {
    const QFileInfo info(facts_.paths.folder());
    // canonicalFilePath is empty when the folder does not exist, so the absolute path is used in
    // its place.
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

bool ConfiguratorService::refuse(const char* error, const QString& message) {
    // When the method is called directly rather than over D-Bus, it only returns false.
    if (calledFromDBus()) sendErrorReply(QLatin1String(error), message);
    return false;
}

bool ConfiguratorService::mayChange() {
    // A popup or changes not applied yet: the user is working on the profile in the window,
    // and nothing a caller does may take it from under them.
    if (inCall_ || !window_.settled())
        return refuse(kBusy,
                      QStringLiteral("the configurator's window has changes not applied or a "
                                     "popup open; apply or cancel them there first"));
    return true;
}

bool ConfiguratorService::nameUsable(const QString& name) {
    if (const QString why = profileNameProblem(name); !why.isEmpty())
        return refuse(kInvalidArgument, why + QStringLiteral(": '") + shown(name) + "'");
    return true;
}

namespace {
// An edit's answer: nothing, or the named error for what stopped it.
const char* editError(ProfileEdit::Result result) {
    switch (result) {
        case ProfileEdit::Result::Done:
            return nullptr;
        case ProfileEdit::Result::Missing:
            return kUnknownProfile;
        case ProfileEdit::Result::Exists:
            return kProfileExists;
        case ProfileEdit::Result::Locked:
            return kBusy;
        case ProfileEdit::Result::Failed:
            return kFailed;
    }
    // A value outside the listed results is treated as Failed.
    return kFailed;
}
}  // namespace

void ConfiguratorService::SwitchProfile(const QString& name, bool& sent) {
    // sent is set to false first, so every early return answers false.
    sent = false;
    // The name is checked before busyness, so a bad name gets InvalidArgument even while the
    // window is busy.
    if (!nameUsable(name) || !mayChange()) return;
    inCall_ = true;
    const ProfileSwitch done = window_.takeProfile(name, CMurexDlg::ProfileOrigin::Menu);
    inCall_ = false;
    // lookAgain runs before any refusal, so whatever did change is signalled whatever the result.
    lookAgain();
    switch (done.result) {
        case ProfileSwitch::Result::Done:
            // A switch counts as sent only when a mouse is connected to receive it.
            sent = connected();
            return;
        case ProfileSwitch::Result::Missing:
            refuse(kUnknownProfile, QString::fromStdString(done.error));
            return;
        case ProfileSwitch::Result::NotAccepted:
            refuse(kInvalidProfile, QString::fromStdString(done.error));
            return;
        case ProfileSwitch::Result::Failed:
            break;
    }
    refuse(kFailed, QString::fromStdString(done.error));
}

void ConfiguratorService::SaveProfile(const QString& name) {
    if (!nameUsable(name) || !mayChange()) return;
    SilentMessages quiet;
    // What the window shows, which is what the folder holds: nothing waits to be applied.
    const FolderProfile read = readFolderProfile(facts_.paths, 0, quiet);
    if (!read.profile) {
        refuse(kFailed, read.error.isEmpty()
                            ? QStringLiteral("%1 could not be read").arg(facts_.paths.configBin())
                            : read.error);
        return;
    }
    std::string why;
    const QByteArray bytes =
        writeAcceptedProfileFile(*read.profile, profileFile(facts_.paths, name).toStdString(), why);
    // Empty bytes mean the profile was not accepted, and why holds the reason.
    if (bytes.isEmpty()) {
        refuse(kInvalidProfile, QString::fromStdString(why));
        return;
    }
    const ProfileEdit edit = saveNamedProfile(facts_.paths, name, bytes);
    // The window refreshes the name it shows, since the save can change which profile is current.
    window_.showCurrentProfileName();
    lookAgain();
    if (const char* error = editError(edit.result)) refuse(error, edit.error);
}

void ConfiguratorService::RenameProfile(const QString& from, const QString& to) {
    // Renaming and deleting skip mayChange, so they run even while the window is busy; a lock
    // reported by the edit comes back as Busy through editError.
    if (!nameUsable(from) || !nameUsable(to)) return;
    const ProfileEdit edit = renameNamedProfile(facts_.paths, from, to);
    window_.showCurrentProfileName();
    lookAgain();
    // Missing and Exists get messages naming the profile; every other result goes through
    // editError with the edit's own message.
    if (edit.result == ProfileEdit::Result::Missing)
        refuse(kUnknownProfile, QStringLiteral("there is no profile '%1'").arg(from));
    else if (edit.result == ProfileEdit::Result::Exists)
        refuse(kProfileExists, QStringLiteral("there is a profile '%1' already").arg(to));
    else if (const char* error = editError(edit.result))
        refuse(error, edit.error);
}

void ConfiguratorService::DeleteProfile(const QString& name) {
    if (!nameUsable(name)) return;
    const ProfileEdit edit = deleteNamedProfile(facts_.paths, name);
    window_.showCurrentProfileName();
    lookAgain();
    if (edit.result == ProfileEdit::Result::Missing)
        refuse(kUnknownProfile, QStringLiteral("there is no profile '%1'").arg(name));
    else if (const char* error = editError(edit.result))
        refuse(error, edit.error);
}

void ConfiguratorService::SetApplications(const QString& profile, const QStringList& applications) {
    if (!nameUsable(profile)) return;
    // The length is checked before the names, so an oversized list is refused without checking
    // each entry.
    if (applications.size() > kMaxApplications) {
        refuse(kInvalidArgument, QStringLiteral("%1 applications at most").arg(kMaxApplications));
        return;
    }
    for (const QString& app : applications)
        if (const QString why = applicationNameProblem(app); !why.isEmpty()) {
            refuse(kInvalidArgument, why + QStringLiteral(": '") + shown(app) + "'");
            return;
        }
    const ProfileEdit edit = setProfileApplications(facts_.paths, profile, applications);
    lookAgain();
    if (edit.result == ProfileEdit::Result::Missing)
        refuse(kUnknownProfile, QStringLiteral("there is no profile '%1'").arg(profile));
    else if (const char* error = editError(edit.result))
        refuse(error, edit.error);
}

void ConfiguratorService::ApplyProfile(const QString& profile, const QStringList& parts,
                                       bool& sent) {
    sent = false;
    if (!mayChange()) return;
    SilentMessages quiet;
    // The sensor is passed only while a mouse is connected, otherwise 0.
    const FolderProfile base = readFolderProfile(facts_.paths, connected() ? sensor() : 0, quiet);
    std::string why;
    std::optional<ProfileFile> merged;
    if (base.profile) {
        // With a readable folder profile, only the parts named are taken from the given profile;
        // an empty parts list on an unreadable folder takes the whole given profile instead.
        merged = takeProfileParts(*base.profile, profile.toUtf8(), parts, why);
    } else if (parts.isEmpty()) {
        // A folder whose profile cannot be read is mended by a whole profile.
        merged = readProfileFile(profile.toUtf8(), "the profile given", why);
    } else {
        refuse(kFailed, (base.error.isEmpty()
                             ? QStringLiteral("%1 could not be read").arg(facts_.paths.configBin())
                             : base.error) +
                            QStringLiteral("; give the whole profile"));
        return;
    }
    if (!merged) {
        refuse(kInvalidProfile, QString::fromStdString(why));
        return;
    }
    // The merged profile is saved to the folder first; followFolder(false) then has the window
    // take it up without a whole reload.
    if (!saveFolderProfile(facts_.paths, *merged, why)) {
        refuse(kFailed, QString::fromStdString(why));
        return;
    }
    inCall_ = true;
    sent = window_.followFolder(false);
    inCall_ = false;
    lookAgain();
}

void ConfiguratorService::Reload(bool whole, bool& sent) {
    sent = false;
    if (!mayChange()) return;
    // A whole reload needs a connected mouse; a partial one does not.
    if (whole && !connected()) {
        refuse(kNotConnected, QStringLiteral("The system did not detect the gaming mouse!"));
        return;
    }
    inCall_ = true;
    sent = window_.followFolder(whole);
    inCall_ = false;
    lookAgain();
}

void ConfiguratorService::ShowWindow() {
    // When no showWindow callback was given, the call does nothing.
    if (facts_.showWindow) facts_.showWindow();
}

}  // namespace rx
