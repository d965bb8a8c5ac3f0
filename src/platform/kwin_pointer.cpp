/*
 * Reads and changes pointer settings on KDE Plasma through two channels: KWin's input devices over
 * D-Bus for the acceleration profile and speed, and the kdeglobals file for the double-click time
 * and wheel lines. The factory connects to the bus and probes KWin's device manager once; the
 * settings object then owns that connection and releases it when destroyed. Every device-based
 * call lists the devices afresh through ourDevices, which fetches the sysNames, reads each device
 * with GetAll and sorts pointers from the RX-240's own. kdeglobals is re-read on each call,
 * replaced through a temporary file, and a KGlobalSettings signal follows each write.
 */
#include "platform/kwin_pointer.h"

// No Qt header here: GIO's name fields "signals", which Qt makes a keyword.
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/bus_connect.h"

namespace rx {

namespace {

// Bounds each synchronous call; ourDevices makes one call for the list plus one per device, so
// listing N devices can wait up to N+1 seconds when KWin stalls.
constexpr int kCallTimeoutMs = 1000;

// kProperties is the standard properties interface through which device fields are read (Get,
// GetAll) and written (Set).
constexpr const char* kService = "org.kde.KWin";
constexpr const char* kManagerPath = "/org/kde/KWin/InputDevice";
constexpr const char* kManagerInterface = "org.kde.KWin.InputDeviceManager";
constexpr const char* kDeviceInterface = "org.kde.KWin.InputDevice";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// The section header must be exactly "[KDE]" after trimming for its keys to count.
constexpr const char* kGroup = "KDE";
constexpr const char* kDoubleClickKey = "DoubleClickInterval";
constexpr const char* kWheelKey = "WheelScrollLines";
// KDE's own defaults where kdeglobals says nothing.
constexpr int kDefaultDoubleClickMs = 400;
constexpr int kDefaultWheelLines = 3;
// KGlobalSettings' change type "settings changed" with its category "mouse".
constexpr int kSettingsChanged = 3;
constexpr int kMouseSettings = 0;

// The answer of a call, or nullptr on an error or a timeout.
GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* args, const GVariantType* reply, const char* service = kService) {
    // NO_AUTO_START keeps the bus from starting KWin, so the call simply fails when it is absent.
    // A reply of another type than reply also counts as an error. A floating args variant is
    // consumed by the call, and the caller must unref the returned variant.
    return g_dbus_connection_call_sync(bus, service, path, interface, method, args, reply,
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                                       nullptr);
}

// One KWin input device as readDevice saw it; acceleration means something only when
// hasAcceleration is set, and flat and adaptive both false means KWin reported neither profile as
// active.
struct Device {
    std::string path;
    double acceleration = 0;
    bool flat = false;
    bool adaptive = false;
    bool hasAcceleration = false;
};

// Strips spaces, tabs and carriage returns from both ends: "  Key = 5\r" gives "Key = 5", and a
// line of only those gives "".
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// kdeglobals, read and written a line at a time so that all else in it stays as it was.
class KdeGlobals {
  public:
    explicit KdeGlobals(std::string path) : path_(std::move(path)) {}

    // The last matching key in any [KDE] section wins, so a malformed entry after a good one
    // yields nullopt. The value must be a whole integer: "400" gives 400, "400ms" stops with used
    // 3 of 5 characters and gives nullopt, and "abc" throws and gives nullopt. A missing file
    // yields no lines and nullopt.
    std::optional<int> read(const char* key) const {
        const auto lines = load();
        bool inGroup = false;
        std::optional<int> value;
        for (const std::string& line : lines) {
            const std::string text = trimmed(line);
            // Any other header, "[KDE][$i]" included, leaves the group, since isGroup wants an
            // exact match.
            if (!text.empty() && text[0] == '[') {
                inGroup = isGroup(text);
                continue;
            }
            if (!inGroup) continue;
            const auto eq = text.find('=');
            // Names are compared after trimming, so "WheelScrollLines = 3" matches but a suffixed
            // name such as "WheelScrollLines[$i]" does not.
            if (eq == std::string::npos || trimmed(text.substr(0, eq)) != key) continue;
            try {
                size_t used = 0;
                const std::string number = trimmed(text.substr(eq + 1));
                const int parsed = std::stoi(number, &used);
                value = used == number.size() ? std::optional<int>(parsed) : std::nullopt;
            } catch (...) {
                value = std::nullopt;
            }
        }
        return value;
    }

    // false when the file cannot be written, or KDE's own marks lock the group or the key.
    bool write(const char* key, int value) const {
        auto lines = load();
        const std::string entry = std::string(key) + "=" + std::to_string(value);
        bool inGroup = false;
        bool done = false;
        std::optional<size_t> groupEnd;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string text = trimmed(lines[i]);
            if (!text.empty() && text[0] == '[') {
                // Matched as a prefix and checked before anything is saved, so a locked group
                // leaves the file untouched even if an entry was already replaced in memory.
                if (text.rfind(std::string("[") + kGroup + "][$i]", 0) == 0) return false;
                inGroup = isGroup(text);
                // groupEnd stays just past the group's last non-blank, non-comment line, so a new
                // entry lands after "[KDE]" and "A=1" in "[KDE]", "A=1", "", "[Other]" (at index
                // 2) rather than after trailing blanks. With several [KDE] sections the last one
                // gets it.
                if (inGroup) groupEnd = i + 1;
                continue;
            }
            if (!inGroup) continue;
            if (!text.empty() && text[0] != '#') groupEnd = i + 1;
            const auto eq = text.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = trimmed(text.substr(0, eq));
            if (name == std::string(key) + "[$i]") return false;
            // Every copy of the key in the group is rewritten, not only the first.
            if (name == key) {
                lines[i] = entry;
                done = true;
            }
        }
        if (!done) {
            if (groupEnd) {
                lines.insert(lines.begin() + long(*groupEnd), entry);
            } else {
                // No [KDE] group anywhere: one is appended, set off by a blank line unless the
                // file is empty or already ends blank.
                if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back("");
                lines.push_back(std::string("[") + kGroup + "]");
                lines.push_back(entry);
            }
        }
        return save(lines);
    }

  private:
    static bool isGroup(const std::string& text) { return text == std::string("[") + kGroup + "]"; }

    // getline drops each '\n' and save adds one per line, so a file lacking a final newline gains
    // one; an unreadable file reads as empty.
    std::vector<std::string> load() const {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Beside the old file first, synced, then renamed over it: a crash or a full disk leaves
    // one or the other. A link (a dotfiles manager's) stays a link: its target is replaced.
    bool save(const std::vector<std::string>& lines) const {
        std::string target = path_;
        // Resolving the link puts the temporary file beside the real file, so the rename replaces
        // the target; when the file does not exist yet, realpath fails and path_ is used as given.
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
        // Creates a missing config folder; its result is not checked because the open below fails
        // anyway when the folder cannot be made.
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::string text;
        for (const std::string& line : lines) text += line + '\n';
        const std::string temp = target + ".rx240-tmp";
        // O_TRUNC empties any temporary file left from an earlier failed save.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool ok = true;
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            // Short writes continue from where they stopped and EINTR retries; a zero or other
            // failing write ends the loop with ok false.
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += size_t(n);
        }
        struct stat st {};
        // The replaced file keeps the old file's permission bits; a brand-new file keeps the 0600
        // given at open, less the umask.
        if (ok && ::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        ok = ok && ::fsync(fd) == 0;
        // close runs even when ok is already false, so the descriptor never leaks, and its own
        // failure also counts.
        ok = ::close(fd) == 0 && ok;
        // On any failure the temporary file is removed and the original stays as it was.
        if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
            std::remove(temp.c_str());
            return false;
        }
        // Syncing the folder makes the rename itself durable; its failure is ignored because the
        // new file is already in place.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

    std::string path_;
};

// Owns one reference to bus_ from the factory and drops it in the destructor; copying is deleted
// so that reference is never released twice.
class KWinPointerSettings final : public PointerSettings {
  public:
    KWinPointerSettings(GDBusConnection* bus, const std::string& configDir)
        : bus_(bus), globals_(configDir + "/kdeglobals") {}
    ~KWinPointerSettings() override { g_object_unref(bus_); }
    KWinPointerSettings(const KWinPointerSettings&) = delete;
    KWinPointerSettings& operator=(const KWinPointerSettings&) = delete;

    std::string desktopName() const override { return "KDE Plasma"; }

    bool available(PointerSetting) const override { return true; }
    // KDE's wheel turns lines only.
    bool pageScrollAvailable() const override { return false; }
    // Rx240 only when at least one listed pointer carries the RX-240's vendor and product ids; a
    // failed listing leaves rx240 false and reads as EveryPointer.
    PointerScope scope() override {
        bool rx240 = false;
        ourDevices(&rx240);
        return rx240 ? PointerScope::Rx240 : PointerScope::EveryPointer;
    }

    // Only the first device is read; flat is tested first, so a device reporting both profiles
    // reads as off, and no devices or neither profile reads as unknown.
    std::optional<bool> precision() override {
        const auto devices = ourDevices();
        if (devices.empty()) return std::nullopt;
        if (devices.front().flat) return false;
        if (devices.front().adaptive) return true;
        return std::nullopt;
    }

    // The first device's acceleration becomes a speed, e.g. 0.5 gives 10 + round(0.5 × 10) = 15.
    std::optional<int> mouseSpeed() override {
        const auto devices = ourDevices();
        if (devices.empty() || !devices.front().hasAcceleration) return std::nullopt;
        return speedForAccelSpeed(devices.front().acceleration);
    }

    // An absent or malformed key gives KDE's default of 3, while a present value of zero or less
    // gives nullopt.
    std::optional<int> scrollLines() override {
        const auto lines = globals_.read(kWheelKey);
        if (!lines) return kDefaultWheelLines;
        return *lines > 0 ? lines : std::nullopt;
    }

    // Same rule as scrollLines: no key gives 400, "DoubleClickInterval=0" gives nullopt.
    std::optional<int> doubleClickMs() override {
        const auto ms = globals_.read(kDoubleClickKey);
        if (!ms) return kDefaultDoubleClickMs;
        return *ms > 0 ? ms : std::nullopt;
    }

    // Each device that is not so already; an accelerating profile is KWin's adaptive one.
    bool setPrecision(bool on) override {
        // Fails only when there are no devices; otherwise every device is tried, and set() sits
        // before && so a failure does not skip later devices. Only the chosen profile's property
        // is set to true.
        const auto devices = ourDevices();
        if (devices.empty()) return false;
        bool ok = true;
        for (const Device& device : devices) {
            if (on ? device.adaptive : device.flat) continue;
            ok = set(device.path,
                     on ? "pointerAccelerationProfileAdaptive" : "pointerAccelerationProfileFlat",
                     g_variant_new_boolean(TRUE)) &&
                 ok;
        }
        return ok;
    }

    // Devices without acceleration or already at this speed are skipped, so a list of only those
    // returns true with nothing written. Speed 5 writes -5/9 ≈ -0.556.
    bool setMouseSpeed(int speed) override {
        const auto devices = ourDevices();
        if (devices.empty()) return false;
        bool ok = true;
        for (const Device& device : devices) {
            if (!device.hasAcceleration || speedForAccelSpeed(device.acceleration) == speed)
                continue;
            ok = set(device.path, "pointerAcceleration",
                     g_variant_new_double(accelSpeedToWrite(device.acceleration, speed))) &&
                 ok;
        }
        return ok;
    }

    bool setScrollLines(int lines) override {
        // Refused before the file is touched, so no entry of zero, a negative count or kPageScroll
        // is ever written.
        if (lines == kPageScroll || lines <= 0) return false;
        return writeGlobal(kWheelKey, lines, scrollLines());
    }

    bool setDoubleClickMs(int ms) override {
        return writeGlobal(kDoubleClickKey, ms, doubleClickMs());
    }

  private:
    // What kdeglobals already holds is not written again, nor announced.
    bool writeGlobal(const char* key, int value, std::optional<int> current) {
        // An optional compared with an int: an unknown current value never matches, so it always
        // writes. With the key absent (current 3) and value 3, nothing is written and the file
        // gains no entry.
        if (current == value) return true;
        if (!globals_.write(key, value)) return false;
        // A null destination broadcasts the signal; flushing before returning sends it out even if
        // the caller exits right after. An emit failure does not change the result.
        g_dbus_connection_emit_signal(
            bus_, nullptr, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange",
            g_variant_new("(ii)", kSettingsChanged, kMouseSettings), nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
        return true;
    }

    // The floating value is sunk into the Set message; no reply type is demanded, so any reply
    // that is not an error counts as success.
    bool set(const std::string& path, const char* property, GVariant* value) {
        GVariant* reply = call(bus_, path.c_str(), kProperties, "Set",
                               g_variant_new("(ssv)", kDeviceInterface, property, value), nullptr);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

    // The RX-240's pointers where KWin lists any, else every pointer; rx240 says which.
    std::vector<Device> ourDevices(bool* rx240 = nullptr) {
        std::vector<Device> ours, pointers;
        GVariant* names = call(bus_, kManagerPath, kProperties, "Get",
                               g_variant_new("(ss)", kManagerInterface, "devicesSysNames"),
                               G_VARIANT_TYPE("(v)"));
        if (!names) return ours;
        GVariant* list = nullptr;
        g_variant_get(names, "(v)", &list);
        g_variant_unref(names);
        // Any other type from KWin is treated as no devices.
        if (!g_variant_is_of_type(list, G_VARIANT_TYPE_STRING_ARRAY)) {
            g_variant_unref(list);
            return ours;
        }
        gsize count = 0;
        // The returned array points into list's own strings, so only the array is freed, and list
        // is released after the loop.
        const gchar** sysNames = g_variant_get_strv(list, &count);
        for (gsize i = 0; i < count; ++i) {
            // Object paths take [A-Za-z0-9_] only; KWin's sysNames ("event5") are of those.
            if (!g_variant_is_object_path((std::string(kManagerPath) + "/" + sysNames[i]).c_str()))
                continue;
            readDevice(std::string(kManagerPath) + "/" + sysNames[i], ours, pointers);
        }
        g_free(sysNames);
        g_variant_unref(list);
        if (rx240) *rx240 = !ours.empty();
        // An empty ours means no RX-240 pointer was found, and the full list of pointers is used
        // instead.
        return ours.empty() ? pointers : ours;
    }

    void readDevice(const std::string& path, std::vector<Device>& ours,
                    std::vector<Device>& pointers) {
        // Properties missing from the dictionary keep the defaults above: a device without
        // "pointer" is dropped, and one without "pointerAcceleration" has no acceleration.
        GVariant* reply = call(bus_, path.c_str(), kProperties, "GetAll",
                               g_variant_new("(s)", kDeviceInterface), G_VARIANT_TYPE("(a{sv})"));
        if (!reply) return;
        // get_child_value returns its own reference, so reply can be released at once.
        GVariant* all = g_variant_get_child_value(reply, 0);
        g_variant_unref(reply);
        GVariantDict dict;
        g_variant_dict_init(&dict, all);
        gboolean pointer = FALSE, flat = FALSE, adaptive = FALSE;
        guint vendor = 0, product = 0;
        double acceleration = 0;
        g_variant_dict_lookup(&dict, "pointer", "b", &pointer);
        g_variant_dict_lookup(&dict, "vendor", "u", &vendor);
        g_variant_dict_lookup(&dict, "product", "u", &product);
        Device device;
        device.path = path;
        device.hasAcceleration =
            g_variant_dict_lookup(&dict, "pointerAcceleration", "d", &acceleration);
        // supports starts TRUE so a device without this property is judged by pointerAcceleration
        // alone; only an explicit false clears hasAcceleration.
        gboolean supports = TRUE;
        if (g_variant_dict_lookup(&dict, "supportsPointerAcceleration", "b", &supports) &&
            !supports)
            device.hasAcceleration = false;
        device.acceleration = acceleration;
        g_variant_dict_lookup(&dict, "pointerAccelerationProfileFlat", "b", &flat);
        g_variant_dict_lookup(&dict, "pointerAccelerationProfileAdaptive", "b", &adaptive);
        device.flat = flat;
        device.adaptive = adaptive;
        g_variant_dict_clear(&dict);
        g_variant_unref(all);
        // Non-pointer devices are read but discarded; an RX-240 pointer goes into both lists.
        if (!pointer) return;
        pointers.push_back(device);
        if (vendor == unsigned(kRx240Vendor) && product == unsigned(kRx240Product))
            ours.push_back(device);
    }

    GDBusConnection* bus_;
    KdeGlobals globals_;
};

}  // namespace

std::unique_ptr<PointerSettings> makeKWinPointerSettings(const std::string& busAddress,
                                                         const std::string& configDir) {
    // An empty address is refused without any connection attempt.
    if (busAddress.empty()) return nullptr;
    GDBusConnection* bus = connectBusWithin(busAddress);
    if (!bus) return nullptr;
    // KWin on Wayland has the device manager; KWin on X11 and every other desktop have not.
    GVariant* names =
        call(bus, kManagerPath, kProperties, "Get",
             g_variant_new("(ss)", kManagerInterface, "devicesSysNames"), G_VARIANT_TYPE("(v)"));
    // A failed probe (KWin absent, no device manager, or a timeout) releases the connection before
    // returning.
    if (!names) {
        g_object_unref(bus);
        return nullptr;
    }
    g_variant_unref(names);
    // The connection's reference passes to the settings object.
    return std::make_unique<KWinPointerSettings>(bus, configDir);
}

}  // namespace rx
