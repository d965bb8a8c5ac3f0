// The configurator's own interface on the session bus (example.rx240.Configurator1 at
// /example/rx240/configurator, bus name example.rx240.configurator), owned while it runs: what
// rx240ctl and scripts use to change the settings through the one program that holds them.
// Every call goes through the same profile functions as the window, and the window follows at
// once; the mouse gets what differs from this connection's last send. A call that cannot be
// done gets a named error and changes nothing. The interface is described in
// res/dbus/example.rx240.Configurator1.xml.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "profile/data_paths.h"
#include "profile/language.h"

namespace rx {

class CMurexDlg;

using QStringMap = QMap<QString, QString>;

inline constexpr char kConfiguratorService[] = "example.rx240.configurator";
inline constexpr char kConfiguratorPath[] = "/example/rx240/configurator";
inline constexpr char kConfiguratorInterface[] = "example.rx240.Configurator1";

// What the service tells about the process that does not change while it runs.
struct ServiceFacts {
    DataPaths paths;
    Language language = Language::English;
    // Whose pointer settings page 2 edits (empty for none); asked when first wanted.
    std::function<QString()> pointerDesktop;
    bool applicationSwitching = false;  // applications' windows switch profiles here
    std::function<void()> showWindow;   // what a second start does
};

class ConfiguratorService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.rx240.Configurator1")
    Q_PROPERTY(bool Connected READ connected)
    Q_PROPERTY(int Sensor READ sensor)
    Q_PROPERTY(QString CurrentProfile READ currentProfileName)
    Q_PROPERTY(QStringList Profiles READ profiles)
    Q_PROPERTY(QStringMap Applications READ applications)
    Q_PROPERTY(QString DataFolder READ dataFolder)
    Q_PROPERTY(QString PointerDesktop READ pointerDesktop)
    Q_PROPERTY(bool ApplicationSwitching READ applicationSwitching)

  public:
    ConfiguratorService(CMurexDlg& window, ServiceFacts facts, QObject* parent = nullptr);
    ~ConfiguratorService() override;

    // The object on bus and the bus name; false with error (one line) when either is not to
    // be had (no bus, or another program owns the name).
    bool publish(const QDBusConnection& bus, QString* error);

    // Tells callers what changed since it was last looked at: the current profile, the
    // settings, the mouse's connection. The application calls it after whatever may have
    // changed them without a call (the window, the menu, a hot-plug, another program).
    void lookAgain();

    bool connected() const;
    int sensor() const;  // the connected mouse's sensor type; -1 when none is connected
    QString currentProfileName() const;
    QStringList profiles() const;
    QStringMap applications() const;  // application -> profile
    QString dataFolder() const;
    QString pointerDesktop() const;
    bool applicationSwitching() const { return facts_.applicationSwitching; }

    // The calls; each answers with a named error when it cannot be done (see the XML).
  public slots:
    // sent: whether the mouse got what changed.
    void SwitchProfile(const QString& name, bool& sent);
    void SaveProfile(const QString& name);
    void RenameProfile(const QString& from, const QString& to);
    void DeleteProfile(const QString& name);
    void SetApplications(const QString& profile, const QStringList& applications);
    void ApplyProfile(const QString& profile, const QStringList& parts, bool& sent);
    void Reload(bool whole, bool& sent);
    void ShowWindow();

  signals:
    void Notice(int code, int value, const QString& text);
    void MouseArrived();
    void MouseRemoved();
    void CurrentProfileChanged(const QString& name);
    void SettingsChanged();

  private:
    // Whether a call that changes the settings may run now; answers Busy when not.
    bool mayChange();
    bool refuse(const char* error, const QString& message);
    bool nameUsable(const QString& name);
    void emitPropertiesChanged(const QVariantMap& changed);

    CMurexDlg& window_;
    ServiceFacts facts_;
    QDBusConnection bus_;
    bool published_ = false;
    bool inCall_ = false;
    QString lastCurrent_;
    QByteArray lastSettings_;
    QStringList lastProfiles_;
    bool lastConnected_ = false;
};

}  // namespace rx
