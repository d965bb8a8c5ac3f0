/*
 * Sway's pointer settings are read by sending a get_inputs request through SwayIpc and picking one
 * device's libinput block with shownPointer; they are written as run_command lines aimed at every
 * pointer. Each request opens its own IpcSocket, sends the framed message, checks the echoed
 * header and reads the payload, so no connection outlives a call. Writes first read the current
 * value and send nothing when it already matches. The factory probes the socket once and gives no
 * backend when nothing answers there.
 */
#include "platform/sway_pointer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstring>

#include "platform/ipc_socket.h"

namespace rx {

namespace {

// Six chars with no terminating null, so sizeof is 6 and the header is 6 + 4 + 4 = 14 bytes.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr size_t kHeaderSize = sizeof(kMagic) + 2 * sizeof(uint32_t);
// No answer of ours comes near this; a larger length is a broken stream.
constexpr uint32_t kMaxPayload = 16u << 20;

constexpr const char* kAdaptive = "adaptive";
constexpr const char* kFlat = "flat";

// The libinput block of the pointer whose settings the page shows.
std::optional<QJsonObject> shownPointer(const std::string& inputs) {
    // Anything other than a JSON array gives nullopt. Devices with no libinput block are skipped.
    // Missing ids read as -1, so they never match the RX-240. The RX-240 wins at once, even when
    // other pointers come before it.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(inputs));
    if (!doc.isArray()) return std::nullopt;
    std::optional<QJsonObject> first;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject device = value.toObject();
        if (device.value("type").toString() != "pointer") continue;
        const QJsonObject libinput = device.value("libinput").toObject();
        if (libinput.isEmpty()) continue;
        if (device.value("vendor").toInt(-1) == kRx240Vendor &&
            device.value("product").toInt(-1) == kRx240Product)
            return libinput;
        if (!first) first = libinput;
    }
    return first;
}

class SwayPointerSettings final : public PointerSettings {
  public:
    explicit SwayPointerSettings(std::string path) : ipc_(std::move(path)) {}

    std::string desktopName() const override { return "sway"; }
    // Written to "type:pointer": every pointer device sway has.
    PointerScope scope() override { return PointerScope::EveryPointer; }

    bool available(PointerSetting setting) const override {
        return setting == PointerSetting::Precision || setting == PointerSetting::MouseSpeed;
    }

    std::optional<bool> precision() override {
        const auto profile = pointerValue("accel_profile");
        if (!profile || !profile->isString()) return std::nullopt;
        if (profile->toString() == kAdaptive) return true;
        if (profile->toString() == kFlat) return false;
        // Nullopt here also covers any profile string other than adaptive or flat.
        return std::nullopt;  // "none": a device without acceleration profiles
    }

    std::optional<int> mouseSpeed() override {
        const auto speed = pointerValue("accel_speed");
        if (!speed || !speed->isDouble()) return std::nullopt;
        // The double is rounded to a 1..20 speed, so 0.0, the libinput default, reads as 10.
        return speedForAccelSpeed(speed->toDouble());
    }

    std::optional<int> scrollLines() override { return std::nullopt; }
    std::optional<int> doubleClickMs() override { return std::nullopt; }

    // What sway already holds is not sent again, so writing back what was read changes nothing.
    bool setPrecision(bool on) override {
        // An unreadable profile (nullopt) compares unequal to on, so the command is still sent.
        if (precision() == on) return true;
        return ipc_.runCommand(std::string("input type:pointer accel_profile ") +
                               (on ? kAdaptive : kFlat));
    }

    bool setMouseSpeed(int speed) override {
        if (mouseSpeed() == speed) return true;
        // Fixed six decimals, so speed 10 is sent as "pointer_accel 0.000000".
        const QByteArray value = QByteArray::number(accelSpeedForSpeed(speed), 'f', 6);
        return ipc_.runCommand("input type:pointer pointer_accel " + value.toStdString());
    }

    bool setScrollLines(int) override { return true; }
    bool setDoubleClickMs(int) override { return true; }

  private:
    // Each call is a fresh get_inputs round trip, so precision() and mouseSpeed() each query sway
    // separately.
    std::optional<QJsonValue> pointerValue(const char* key) const {
        const auto inputs = ipc_.request(SwayIpc::GetInputs, "");
        if (!inputs) return std::nullopt;
        const auto libinput = shownPointer(*inputs);
        if (!libinput || !libinput->contains(key)) return std::nullopt;
        return libinput->value(key);
    }

    SwayIpc ipc_;
};

}  // namespace

std::optional<std::string> SwayIpc::request(uint32_t type, const std::string& payload) const {
    IpcSocket socket(path_);
    // An oversized payload is refused before anything is written.
    if (!socket.connected() || payload.size() > kMaxPayload) return std::nullopt;
    std::string message(kMagic, sizeof(kMagic));
    const uint32_t header[] = {uint32_t(payload.size()), type};
    // Length and type go out in the machine's own byte order, as i3's framing uses.
    message.append(reinterpret_cast<const char*>(header), sizeof(header));
    message += payload;
    if (!socket.writeAll(message)) return std::nullopt;
    const auto head = socket.readExactly(kHeaderSize);
    if (!head || std::memcmp(head->data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
    uint32_t answer[2];
    std::memcpy(answer, head->data() + sizeof(kMagic), sizeof(answer));
    // answer[0] is the payload length and answer[1] the type. A reply of a different type, or a
    // length over the cap, is taken as a broken stream.
    if (answer[1] != type || answer[0] > kMaxPayload) return std::nullopt;
    return socket.readExactly(answer[0]);
}

bool SwayIpc::runCommand(const std::string& command, std::string* error) const {
    const auto answer = request(RunCommand, command);
    if (!answer) {
        if (error) *error = "no answer from sway";
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*answer));
    // An empty array counts as a failure, not as zero commands that all succeeded.
    if (!doc.isArray() || doc.array().isEmpty()) {
        if (error) *error = "an answer sway does not give";
        return false;
    }
    // One result per command of the line; all must have succeeded.
    for (const QJsonValue& result : doc.array()) {
        if (!result.toObject().value("success").toBool(false)) {
            // Only the first failing result's error is kept.
            if (error) *error = result.toObject().value("error").toString().toStdString();
            return false;
        }
    }
    return true;
}

std::unique_ptr<PointerSettings> makeSwayPointerSettings(const std::string& socketPath) {
    // Probing first means a stale SWAYSOCK gives nullptr, so the caller can try another backend.
    if (!socketAnswers(socketPath)) return nullptr;
    return std::make_unique<SwayPointerSettings>(socketPath);
}

}  // namespace rx
