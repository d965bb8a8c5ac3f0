/*
 * Watches udev for the mouse's hidraw nodes and turns their add and remove events into arrived and
 * removed signals. start opens the netlink monitor and records the nodes already present.
 * readEvents, driven by a socket notifier, keeps mouseNodes_ up to date and hands each relevant
 * event to report, which restarts the settle timer so that the last event of a burst decides. On
 * arrival a deadline timer also runs, so a ready check that never passes still ends in arrived.
 */
#include "app/hotplug.h"

#include <libudev.h>

#include <QSocketNotifier>

#include "device/protocol.h"
#include "platform/hidraw_backend.h"

namespace rx {

namespace {

// Whether a hidraw device belongs to the RX-240, from its HID parent's id.
bool isMouse(udev_device* dev) {
    // Called only for enumerated nodes and add events; a remove event is matched by syspath in
    // mouseNodes_ instead.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (!hid) return false;
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    return id && isMouseHidId(id);
}

}  // namespace

bool isMouseHidId(const std::string& hidId) {
    // Reuses the uevent parser by giving it the line it expects; an id it cannot parse counts as
    // not the mouse.
    const auto parsed = parseHidUevent("HID_ID=" + hidId);
    return parsed && isMouseId(parsed->vendorId, parsed->productId);
}

HotplugMonitor::HotplugMonitor(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &HotplugMonitor::settled);
    deadline_.setSingleShot(true);
    deadline_.setInterval(kMaxWaitMs);
    // Fires kMaxWaitMs after the first arrival event of a run and reports it even if the ready
    // check still fails; after a removal it does nothing.
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Discovery says what is missing.
        if (lastArrived_) arrivedNow();
    });
}

void HotplugMonitor::settled() {
    if (!lastArrived_) {
        emit removed();
        return;
    }
    // The next interface's add event brings us back here.
    if (ready_ && !ready_()) return;
    arrivedNow();
}

void HotplugMonitor::arrivedNow() {
    // Stopping both timers keeps one arrival from being reported twice, once by the deadline and
    // again by a later settle.
    deadline_.stop();
    settle_.stop();
    emit arrived();
}

HotplugMonitor::~HotplugMonitor() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

bool HotplugMonitor::start() {
    // A second call does nothing.
    if (monitor_) return true;
    udev_ = udev_new();
    if (!udev_) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        // On failure udev_ is kept, and the destructor frees it.
        if (monitor_) udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return false;
    }
    // Nodes present now: their removal must be recognised without their parent.
    if (udev_enumerate* e = udev_enumerate_new(udev_)) {
        udev_enumerate_add_match_subsystem(e, "hidraw");
        udev_enumerate_scan_devices(e);
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
            udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (!dev) continue;
            if (isMouse(dev)) mouseNodes_.insert(QString::fromUtf8(udev_device_get_syspath(dev)));
            udev_device_unref(dev);
        }
        udev_enumerate_unref(e);
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HotplugMonitor::readEvents);
    return true;
}

void HotplugMonitor::readEvents() {
    // Reads until the monitor has nothing left, so one notifier activation empties the queue.
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        const QString action = QString::fromUtf8(udev_device_get_action(dev));
        const QString path = QString::fromUtf8(udev_device_get_syspath(dev));
        if (action == "add" && isMouse(dev)) {
            mouseNodes_.insert(path);
            report(true);
        } else if (action == "remove" && mouseNodes_.remove(path)) {
            report(false);
        }
        udev_device_unref(dev);
    }
}

void HotplugMonitor::report(bool arrival) {
    lastArrived_ = arrival;
    // A removal cancels the deadline; repeated arrivals keep it running from the first one instead
    // of restarting it.
    if (!arrival)
        deadline_.stop();
    else if (!deadline_.isActive())
        deadline_.start();
    settle_.start();
}

}  // namespace rx
