// The running configurator as rx240ctl reaches it: its interface on the session bus
// (example.rx240.Configurator1), when it answers for the data folder the command works on.
// Commands that write go through it then, so that the window, the files and the mouse follow
// one owner.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace rx {
class DataPaths;
}

namespace rx::ctl {

class ConfiguratorClient {
  public:
    ~ConfiguratorClient();
    ConfiguratorClient(const ConfiguratorClient&) = delete;
    ConfiguratorClient& operator=(const ConfiguratorClient&) = delete;

    // The configurator running on paths' folder; nullptr when there is no session bus, none
    // runs, or it runs on another folder. Never waits long on a bus that does not answer.
    static std::unique_ptr<ConfiguratorClient> find(const DataPaths& paths);

    struct Answer {
        bool ok = false;
        QVariantList values;
        QString error;    // the error's name, when not ok
        QString message;  // its message, one line
        bool errorIs(const char* suffix) const { return error.endsWith(QLatin1String(suffix)); }
    };
    // A call of the interface; a configurator that does not answer in time is an error too.
    Answer call(const QString& method, const QVariantList& args = {});
    // A property of the interface; invalid when it could not be read.
    QVariant property(const char* name);

    // The connection, for signals.
    QDBusConnection& bus() { return bus_; }

  private:
    explicit ConfiguratorClient(const QString& address);

    QString name_;
    QDBusConnection bus_;
};

// Ends `listen`'s event loop, also from a notice that came before the loop runs.
void endListening();

// Prints the configurator's notices as they come, and ends the event loop with it.
class ConfiguratorNotices : public QObject {
    Q_OBJECT
  public:
    // Ends the listening after this many notices; 0: until interrupted.
    int count = 0;
  public slots:
    void notice(int code, int value, const QString& text);
    void ended(const QString& name, const QString& oldOwner, const QString& owner);
};

}  // namespace rx::ctl
