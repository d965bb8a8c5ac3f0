// Arrival and removal of the RX-240, from the system's device events.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace rx {

// Whether a HID device's id ("0003:000004D9:0000A0FC": bus, vendor, product) is the RX-240's.
bool isMouseHidId(const std::string& hidId);

// Both interfaces of the mouse come and go together: events are gathered for a moment and
// the last one counts, so one plug-in runs discovery once.
class HotplugMonitor : public QObject {
    Q_OBJECT
  public:
    explicit HotplugMonitor(QObject* parent = nullptr);
    ~HotplugMonitor() override;

    // Watches hidraw devices; false when the system gives no device events.
    bool start();
    // For the virtual mouse and tests: as if the system had reported it.
    void report(bool arrived);

    static constexpr int kSettleMs = 250;

  signals:
    void arrived();
    void removed();

  private:
    void readEvents();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QSet<QString> mouseNodes_;  // hidraw nodes of the mouse seen so far
    QTimer settle_;
    bool lastArrived_ = false;
};

}  // namespace rx
