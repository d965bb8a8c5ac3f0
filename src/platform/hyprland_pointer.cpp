/*
 * Reads and sets Hyprland's pointer acceleration and sensitivity over its request socket. Each
 * request goes through hyprlandRequest, which opens a fresh IpcSocket, writes the request and
 * reads the answer until the socket closes, so every request gets its own connection. Readers send
 * "j/getoption" and take one field from the JSON object that comes back. Setters first read the
 * current value and send a "keyword" only when it differs. Scroll lines and double-click time are
 * not supported here: their getters give nothing, and their setters report success without sending
 * anything.
 */
#include "platform/hyprland_pointer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/ipc_socket.h"

namespace rx {

namespace {

constexpr const char* kSensitivity = "input:sensitivity";
constexpr const char* kProfile = "input:accel_profile";
constexpr const char* kFlat = "flat";
constexpr const char* kAdaptive = "adaptive";

class HyprlandPointerSettings final : public PointerSettings {
  public:
    explicit HyprlandPointerSettings(std::string path) : path_(std::move(path)) {}

    std::string desktopName() const override { return "Hyprland"; }

    bool available(PointerSetting setting) const override {
        // Only these two settings have requests behind them; the other two getters return nothing.
        return setting == PointerSetting::Precision || setting == PointerSetting::MouseSpeed;
    }

    // "custom" and libinput's own profile accelerate too; only "flat" does not.
    std::optional<bool> precision() override {
        const auto option = getOption(kProfile);
        if (!option || !option->value("str").isString()) return std::nullopt;
        // The trimmed profile is compared with "flat", so an empty profile (libinput's own) and
        // "custom" both give true.
        return option->value("str").toString().trimmed() != kFlat;
    }

    std::optional<int> mouseSpeed() override {
        const auto option = getOption(kSensitivity);
        if (!option || !option->value("float").isDouble()) return std::nullopt;
        return speedForAccelSpeed(option->value("float").toDouble());
    }

    std::optional<int> scrollLines() override { return std::nullopt; }
    std::optional<int> doubleClickMs() override { return std::nullopt; }

    // What Hyprland already holds is not sent again: a profile of the user's own stays.
    bool setPrecision(bool on) override {
        // A failed read gives nullopt, which equals neither true nor false, so the keyword is
        // still sent.
        if (precision() == on) return true;
        return keyword(kProfile, on ? kAdaptive : kFlat);
    }

    bool setMouseSpeed(int speed) override {
        if (mouseSpeed() == speed) return true;
        // Formatted with six decimals: 0.25 becomes "0.250000", giving "keyword input:sensitivity
        // 0.250000".
        return keyword(kSensitivity,
                       QByteArray::number(accelSpeedForSpeed(speed), 'f', 6).toStdString());
    }

    bool setScrollLines(int) override { return true; }
    bool setDoubleClickMs(int) override { return true; }

  private:
    std::optional<QJsonObject> getOption(const char* name) const {
        // A separate connection for each read, since the socket takes one request per connection.
        const auto answer = hyprlandRequest(path_, std::string("j/getoption ") + name);
        if (!answer) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*answer));
        if (!doc.isObject()) return std::nullopt;  // "no such option" and the like
        return doc.object();
    }

    bool keyword(const char* name, const std::string& value) const {
        const auto answer = hyprlandRequest(path_, std::string("keyword ") + name + " " + value);
        // Only an answer of exactly "ok", once surrounding whitespace is trimmed, counts as
        // success. An error text or no answer at all is failure.
        return answer && QByteArray::fromStdString(*answer).trimmed() == "ok";
    }

    std::string path_;
};

}  // namespace

std::string hyprlandSocketPath(const std::string& runtimeDir, const std::string& signature) {
    // For example, runtimeDir "/run/user/1000" and signature "abc" give
    // "/run/user/1000/hypr/abc/.socket.sock".
    return runtimeDir + "/hypr/" + signature + "/.socket.sock";
}

std::string hyprlandEventSocketPath(const std::string& runtimeDir, const std::string& signature) {
    return runtimeDir + "/hypr/" + signature + "/.socket2.sock";
}

std::optional<std::string> hyprlandRequest(const std::string& socketPath,
                                           const std::string& request) {
    IpcSocket socket(socketPath);
    // The write and the read share the socket's single deadline, so the whole request takes at
    // most kIpcTimeout.
    if (!socket.writeAll(request)) return std::nullopt;
    return socket.readToEnd();
}

std::unique_ptr<PointerSettings> makeHyprlandPointerSettings(const std::string& socketPath) {
    // A probe connection that is closed again at once; each later request connects anew.
    if (!socketAnswers(socketPath)) return nullptr;
    return std::make_unique<HyprlandPointerSettings>(socketPath);
}

}  // namespace rx
