// The computer going to sleep and waking: logind's PrepareForSleep on the system bus. A mouse
// may have been powered off meanwhile, so what it was last sent cannot be taken as what it
// holds once the computer is back.
#pragma once

#include <QDBusConnection>
#include <QObject>

namespace rx {

class SleepWatch : public QObject {
    Q_OBJECT

  public:
    // bus: the system bus in the program; a private one in tests. Without logind nothing is
    // ever told, which is no error.
    explicit SleepWatch(const QDBusConnection& bus, QObject* parent = nullptr);

  signals:
    // The computer is back from sleep.
    void resumed();

  private slots:
    void prepareForSleep(bool sleeping);
};

}  // namespace rx
