// KWin on a private session bus, as far as pointer settings go: org.kde.KWin with the input
// device manager and one object per device, their properties read and set through
// org.freedesktop.DBus.Properties, each set written to kcminputrc as KWin writes it
// ([Libinput][vendor][product][name], vendor and product in decimal). It also records the
// org.kde.KGlobalSettings notifyChange signals that go over the bus. GIO only: its "signals"
// clashes with Qt's keywords.
#pragma once

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/private_bus.h"

namespace rx::test {

// Runs a GLib main loop on its own thread. Property callbacks and the signal handler run there
// under mutex_, and the test's accessors take the same lock to copy results out.
class KWinStandIn {
  public:
    // sysName names the device's object path and its key in saved_. pointer also answers each
    // supports... property.
    struct Device {
        std::string sysName;
        std::string name;
        unsigned vendor;
        unsigned product;
        bool pointer;
        double acceleration;
        bool flat;
        bool adaptive;
    };

    // Serves devices on bus (from a thread of its own: the backend's calls block) until it ends.
    KWinStandIn(const std::string& address, std::vector<Device> devices, std::string kcminputrc)
        : devices_(std::move(devices)), kcminputrc_(std::move(kcminputrc)) {
        // The constructor waits until run has finished setting up, whether or not setup succeeded;
        // up() tells which.
        thread_ = std::thread([this, address] { run(address); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return started_; });
    }
    // The quit is queued onto the loop's own context, so it runs on the serving thread. context_
    // and loop_ are set before started_, so they are valid here.
    ~KWinStandIn() {
        if (thread_.joinable()) {
            g_main_context_invoke(
                context_,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                loop_);
            thread_.join();
        }
    }
    KWinStandIn(const KWinStandIn&) = delete;
    KWinStandIn& operator=(const KWinStandIn&) = delete;

    bool up() {
        std::lock_guard lock(mutex_);
        return up_;
    }
    // "sysName property value" of each Set, in order.
    std::vector<std::string> sets() {
        std::lock_guard lock(mutex_);
        return sets_;
    }
    // The (type, argument) pair of each notifyChange signal, in arrival order.
    std::vector<std::pair<int, int>> notifications() {
        std::lock_guard lock(mutex_);
        return notifications_;
    }
    // at throws std::out_of_range for a bad index.
    Device device(size_t i) {
        std::lock_guard lock(mutex_);
        return devices_.at(i);
    }
    // Later Gets see the new values. Object paths were registered at startup from the original
    // sysNames, though, and find matches by the current one.
    void setDevice(size_t i, const Device& device) {
        std::lock_guard lock(mutex_);
        devices_.at(i) = device;
    }
    // While refusing, every Set fails with AccessDenied and is neither recorded nor written.
    void refuseSets(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }

  private:
    // run registers interfaces[0] on the manager path and interfaces[1] on each device path, so
    // the order of the two interfaces matters.
    static constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.KWin.InputDeviceManager">
    <property name="devicesSysNames" type="as" access="read"/>
    <signal name="deviceAdded"><arg name="sysName" type="s"/></signal>
    <signal name="deviceRemoved"><arg name="sysName" type="s"/></signal>
  </interface>
  <interface name="org.kde.KWin.InputDevice">
    <property name="sysName" type="s" access="read"/>
    <property name="name" type="s" access="read"/>
    <property name="vendor" type="u" access="read"/>
    <property name="product" type="u" access="read"/>
    <property name="pointer" type="b" access="read"/>
    <property name="touchpad" type="b" access="read"/>
    <property name="supportsPointerAcceleration" type="b" access="read"/>
    <property name="pointerAcceleration" type="d" access="readwrite"/>
    <property name="supportsPointerAccelerationProfileFlat" type="b" access="read"/>
    <property name="supportsPointerAccelerationProfileAdaptive" type="b" access="read"/>
    <property name="pointerAccelerationProfileFlat" type="b" access="readwrite"/>
    <property name="pointerAccelerationProfileAdaptive" type="b" access="readwrite"/>
    <property name="scrollFactor" type="d" access="readwrite"/>
  </interface>
</node>)";

    // Connects, claims org.kde.KWin, registers the manager and one object per device, subscribes
    // to notifyChange, then signals the constructor and serves until quit. A failed step clears ok
    // but the loop still runs, so the destructor can always stop it.
    void run(const std::string& address) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        bool ok = bus && info;
        if (ok) {
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.kde.KWin", 4u), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            ok = owned;
            if (owned) g_variant_unref(owned);
        }
        // No method handler: the objects answer only Properties Get and Set. The table is static
        // because it must outlive the registrations.
        static const GDBusInterfaceVTable vtable = {
            nullptr, &KWinStandIn::getProperty, &KWinStandIn::setProperty, {}};
        if (ok) {
            ok = g_dbus_connection_register_object(bus, "/org/kde/KWin/InputDevice",
                                                   info->interfaces[0], &vtable, this, nullptr,
                                                   nullptr) > 0;
            for (const Device& d : devices_) {
                const std::string path = "/org/kde/KWin/InputDevice/" + d.sysName;
                ok = ok && g_dbus_connection_register_object(bus, path.c_str(), info->interfaces[1],
                                                             &vtable, this, nullptr, nullptr) > 0;
            }
            // A null sender matches notifyChange from any connection on /KGlobalSettings.
            g_dbus_connection_signal_subscribe(
                bus, nullptr, "org.kde.KGlobalSettings", "notifyChange", "/KGlobalSettings",
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &KWinStandIn::notified, this, nullptr);
        }
        {
            std::lock_guard lock(mutex_);
            up_ = ok;
            started_ = true;
        }
        ready_.notify_all();
        g_main_loop_run(loop_);
        if (info) g_dbus_node_info_unref(info);
        if (bus) {
            // Flush so that replies still queued are sent before the connection is released.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // What the connection left queued goes before the context does.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    // Returns null for the manager path and for unknown paths.
    Device* find(const std::string& path) {
        for (Device& d : devices_)
            if ("/org/kde/KWin/InputDevice/" + d.sysName == path) return &d;
        return nullptr;
    }

    // The manager path answers with the list of sysNames; it gives an explicit length, so no
    // terminator is needed, and the strings stay valid because the lock is held. touchpad is
    // always false and scrollFactor always 1.0. Property names not matched fall through to the
    // last line.
    static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                 const gchar* name, GError** error, gpointer data) {
        auto* self = static_cast<KWinStandIn*>(data);
        std::lock_guard lock(self->mutex_);
        const std::string property = name;
        if (std::string(path) == "/org/kde/KWin/InputDevice") {
            std::vector<const gchar*> names;
            for (const Device& d : self->devices_) names.push_back(d.sysName.c_str());
            return g_variant_new_strv(names.data(), gssize(names.size()));
        }
        const Device* d = self->find(path);
        if (!d) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no device");
            return nullptr;
        }
        if (property == "sysName") return g_variant_new_string(d->sysName.c_str());
        if (property == "name") return g_variant_new_string(d->name.c_str());
        if (property == "vendor") return g_variant_new_uint32(d->vendor);
        if (property == "product") return g_variant_new_uint32(d->product);
        if (property == "pointer") return g_variant_new_boolean(d->pointer);
        if (property == "touchpad") return g_variant_new_boolean(FALSE);
        if (property == "pointerAcceleration") return g_variant_new_double(d->acceleration);
        if (property == "pointerAccelerationProfileFlat") return g_variant_new_boolean(d->flat);
        if (property == "pointerAccelerationProfileAdaptive")
            return g_variant_new_boolean(d->adaptive);
        if (property == "scrollFactor") return g_variant_new_double(1.0);
        return g_variant_new_boolean(d->pointer);  // the supports... properties
    }

    // Records e.g. "event5 pointerAcceleration 0.5", then stores the value. Acceleration is
    // clamped, so 1.7 becomes 1.0. A scrollFactor Set is recorded and written out but not stored.
    static gboolean setProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                const gchar* name, GVariant* value, GError** error, gpointer data) {
        auto* self = static_cast<KWinStandIn*>(data);
        std::lock_guard lock(self->mutex_);
        Device* d = self->find(path);
        if (!d || self->refuse_) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, "refused");
            return FALSE;
        }
        const std::string property = name;
        gchar* text = g_variant_print(value, FALSE);
        self->sets_.push_back(d->sysName + " " + property + " " + text);
        g_free(text);
        // KWin's profiles are one choice: setting one clears the other.
        if (property == "pointerAcceleration") {
            d->acceleration = std::clamp(g_variant_get_double(value), -1.0, 1.0);
        } else if (property == "pointerAccelerationProfileFlat") {
            d->flat = g_variant_get_boolean(value);
            d->adaptive = !d->flat;
        } else if (property == "pointerAccelerationProfileAdaptive") {
            d->adaptive = g_variant_get_boolean(value);
            d->flat = !d->adaptive;
        }
        // From now on this device's group appears in every rewrite.
        self->saved_[d->sysName] = true;
        self->writeKcminputrc();
        return TRUE;
    }

    // KWin's own form: a group per device that was configured, profile 1 flat, 2 adaptive.
    void writeKcminputrc() {
        // Truncated and rewritten from all saved devices on every Set. For example, vendor 1133,
        // product 49271, name Mouse, flat gives [Libinput][1133][49271][Mouse],
        // PointerAcceleration=0.5, PointerAccelerationProfile=1.
        std::ofstream out(kcminputrc_, std::ios::trunc);
        for (const Device& d : devices_) {
            if (!saved_.count(d.sysName)) continue;
            out << "[Libinput][" << d.vendor << "][" << d.product << "][" << d.name << "]\n";
            out << "PointerAcceleration=" << d.acceleration << "\n";
            out << "PointerAccelerationProfile=" << (d.flat ? 1 : 2) << "\n\n";
        }
    }

    static void notified(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) {
        auto* self = static_cast<KWinStandIn*>(data);
        // Signals whose parameters are not two int32 values are ignored.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"))) return;
        gint type = 0, arg = 0;
        g_variant_get(parameters, "(ii)", &type, &arg);
        std::lock_guard lock(self->mutex_);
        self->notifications_.emplace_back(type, arg);
    }

    // Guards every field below that both the serving thread and the test touch.
    std::mutex mutex_;
    std::condition_variable ready_;
    bool started_ = false;
    bool up_ = false;
    bool refuse_ = false;
    std::vector<Device> devices_;
    std::string kcminputrc_;
    // Only the keys are used: the devices set at least once.
    std::map<std::string, bool> saved_;
    std::vector<std::string> sets_;
    std::vector<std::pair<int, int>> notifications_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace rx::test
