// Arrival and removal of the RX-240, from the system's device events.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace rx {

// Whether a HID device's id ("0003:000004D9:0000A0FC": bus, vendor, product) is the RX-240's.
bool isMouseHidId(const std::string& hidId);

// Both interfaces of the mouse come and go together: events are gathered for a moment and
// the last one counts, so one plug-in runs discovery once. An arrival is reported once both
// collections the configurator uses are there (the ready check), so an interface that probes
// slowly does not give a false "not detected"; after kMaxWaitMs it is reported all the same.
class HotplugMonitor : public QObject {
    Q_OBJECT
  public:
    explicit HotplugMonitor(QObject* parent = nullptr);
    ~HotplugMonitor() override;

    // Watches hidraw devices; false when the system gives no device events.
    bool start();
    // For the virtual mouse and tests: as if the system had reported it.
    void report(bool arrived);
    // Whether the mouse's interfaces are all there; none set counts as yes.
    void setReadyCheck(std::function<bool()> ready) { ready_ = std::move(ready); }
    void setMaxWaitMs(int ms) { deadline_.setInterval(ms); }

    static constexpr int kSettleMs = 250;
    // USB gives a stalled control request 5 s; a sibling slower than this is not coming.
    static constexpr int kMaxWaitMs = 8000;

  signals:
    void arrived();
    void removed();

  private:
    void readEvents();
    void settled();
    void arrivedNow();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QSet<QString> mouseNodes_;  // hidraw nodes of the mouse seen so far
    QTimer settle_;
    QTimer deadline_;  // runs from the first arrival event until it is reported
    bool lastArrived_ = false;
    std::function<bool()> ready_;
};

}  // namespace rx
