/*
 * Reaches the configurator over the session bus. find opens a uniquely named connection and checks
 * that the configurator's well-known name has an owner. It also checks that the configurator's
 * DataFolder property names the same folder as paths, and only then returns a client. call and
 * property send blocking method calls that never start the service; call turns bus errors into
 * one-line messages. ConfiguratorNotices prints notices and quits the event loop, and endListening
 * queues its quit so that a quit asked for before the loop runs still takes effect.
 */
#include "cli/configurator_client.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <iostream>

#include "platform/bus_connect.h"
#include "platform/pointer_settings.h"
#include "profile/data_paths.h"

namespace rx::ctl {

namespace {

const QString kService = QStringLiteral("example.rx240.configurator");
const QString kPath = QStringLiteral("/example/rx240/configurator");
const QString kInterface = QStringLiteral("example.rx240.Configurator1");

// Long enough for a whole send to the mouse with its pauses and a save of the folder; a
// configurator that hangs is not waited on for good.
constexpr int kCallTimeoutMs = 20000;
// A loaded machine answers slowly; a wrong answer here would send the change the direct way, or
// refuse it, so the bus and the configurator are given time. A socket nobody listens on fails
// at once all the same.
constexpr int kAskTimeoutMs = 10000;
constexpr int kBusAnswersMs = 5000;

// Two spellings of one folder must compare equal. canonicalFilePath resolves symlinks but is empty
// for a path that does not exist, so the cleaned absolute path stands in: "/home/u/./data/"
// becomes "/home/u/data".
QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

}  // namespace

// A process-wide counter names each connection: the first client gets "rx240ctl-configurator-1",
// the next "-2". No two clients share one QDBusConnection, so one client's destructor never
// disconnects another's. The counter is atomic, so clients constructed concurrently still get
// distinct numbers.
ConfiguratorClient::ConfiguratorClient(const QString& address)
    : name_(QStringLiteral("rx240ctl-configurator-%1").arg([] {
          static std::atomic<int> n{0};
          return ++n;
      }())),
      bus_(QDBusConnection::connectToBus(address, name_)) {}

ConfiguratorClient::~ConfiguratorClient() {
    QDBusConnection::disconnectFromBus(name_);
}

std::unique_ptr<ConfiguratorClient> ConfiguratorClient::find(const DataPaths& paths) {
    const std::string address = DesktopSession::fromEnvironment().busAddress();
    // A bus that accepts but never answers would hold every command for D-Bus's 25 s.
    if (address.empty() || !busAnswers(address, kBusAnswersMs)) return nullptr;
    std::unique_ptr<ConfiguratorClient> client(
        new ConfiguratorClient(QString::fromStdString(address)));
    // connectToBus always returns an object, and isConnected tells whether the bus was reached.
    // Returning here destroys the client, which disconnects its name.
    if (!client->bus_.isConnected()) return nullptr;
    // The bus daemon answers this question, not the service. A missing configurator is therefore a
    // plain false rather than a failed call.
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << kService;
    const QDBusMessage has = client->bus_.call(owner, QDBus::Block, kAskTimeoutMs);
    // An error reply, a missing argument and any answer other than true all count as no
    // configurator.
    if (has.type() != QDBusMessage::ReplyMessage || has.arguments().value(0) != QVariant(true))
        return nullptr;
    const QVariant folder = client->property("DataFolder");
    // An unreadable DataFolder is an invalid QVariant and fails the type check. A configurator on
    // another folder is not used, so routeOf either goes direct or refuses.
    if (folder.metaType() != QMetaType::fromType<QString>() ||
        canonical(folder.toString()) != canonical(paths.folder()))
        return nullptr;
    return client;
}

ConfiguratorClient::Answer ConfiguratorClient::call(const QString& method,
                                                    const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(args);
    // A call never launches a configurator. If the configurator has ended, the call fails with a
    // bus error, which is mapped to a message below.
    message.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    Answer answer;
    if (reply.type() == QDBusMessage::ReplyMessage) {
        answer.ok = true;
        answer.values = reply.arguments();
        return answer;
    }
    answer.error = reply.errorName();
    answer.message = reply.errorMessage();
    // Timeouts and a vanished service get fixed wording. Any other error keeps the configurator's
    // own message.
    if (answer.error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        answer.error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        answer.message = QStringLiteral("the configurator did not answer in time");
    else if (answer.error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
             answer.error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        answer.message = QStringLiteral("the configurator has ended");
    // An error without a message still prints a reason.
    if (answer.message.isEmpty()) answer.message = QStringLiteral("the configurator refused");
    return answer;
}

QVariant ConfiguratorClient::property(const char* name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kInterface << QString::fromLatin1(name);
    message.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kAskTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get wraps the value in a D-Bus variant. It is unwrapped so that callers such as
    // sensorThrough and mouseThrough compare against plain types.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

void endListening() {
    // Queued: a quit before the loop runs would be lost.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void ConfiguratorNotices::notice(int code, int value, const QString& text) {
    std::cout << "notice " << code << " value " << value;
    if (!text.isEmpty()) std::cout << ": " << text.toStdString();
    std::cout << std::endl;
    // A count of 0 never ends the listening. With count 3, the third notice brings it to 0 and
    // ends the loop; count then stays 0, so later notices do not end it again.
    if (count > 0 && --count == 0) endListening();
}

void ConfiguratorNotices::ended(const QString&, const QString&, const QString& owner) {
    // Returns unless the new owner is empty, that is, unless the name was released. A new or
    // changed owner is ignored.
    if (!owner.isEmpty()) return;
    std::cout << "the configurator has ended" << std::endl;
    QCoreApplication::quit();
}

}  // namespace rx::ctl
