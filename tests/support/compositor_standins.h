// Stand-ins for the compositors whose sockets carry pointer settings, written from their
// published IPC: sway's i3-style messages (RUN_COMMAND 0, GET_INPUTS 100) and Hyprland's
// request socket. Each keeps the settings it was given and the commands it received.
#pragma once

#include <fcntl.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/socket_standin.h"

namespace rx::test {

// sway with a list of input devices; "input type:pointer ..." changes each pointer's libinput
// block and is checked as sway checks it.
class SwayStandIn {
  public:
    struct Device {
        std::string identifier;
        std::string type;  // "pointer", "keyboard", "touchpad"
        int vendor;
        int product;
        double accelSpeed;
        std::string profile;  // "adaptive", "flat", "none"
    };

    SwayStandIn(const std::string& path, std::vector<Device> devices)
        : devices_(std::move(devices)), socket_(path, [this](int fd) { serve(fd); }) {}

    bool up() const { return socket_.up(); }
    const std::string& path() const { return socket_.path(); }

    std::vector<std::string> commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    Device device(size_t i) {
        std::lock_guard lock(mutex_);
        return devices_.at(i);
    }
    void setDevice(size_t i, const Device& device) {
        std::lock_guard lock(mutex_);
        devices_.at(i) = device;
    }
    // Every command fails, as under a configuration sway will not take.
    void refuseAll(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }
    // Answers with a message of another type (a broken peer).
    void answerWrongType(bool wrong) {
        std::lock_guard lock(mutex_);
        wrongType_ = wrong;
    }

  private:
    void serve(int fd) {
        char head[14];
        while (SocketStandIn::readExactly(fd, head, sizeof(head))) {
            if (std::memcmp(head, "i3-ipc", 6) != 0) return;
            // Each message starts with a 14-byte header: the 6 bytes "i3-ipc", then the payload
            // size and the message type, each 4 bytes in host byte order. The loop serves one
            // message after another on the connection until a read fails or the magic is wrong;
            // for example, "input type:pointer accel_profile flat" arrives with size 37 and type
            // 0.
            uint32_t size, type;
            std::memcpy(&size, head + 6, 4);
            std::memcpy(&type, head + 10, 4);
            std::string payload(size, '\0');
            if (!SocketStandIn::readExactly(fd, payload.data(), size)) return;
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                // The lock covers both the answer and the wrongType_ read, so a test thread's
                // setDevice or refuseAll can't interleave with one message. Types other than 0 and
                // 100 get a bare failure object.
                answer = type == 0     ? runCommand(payload)
                         : type == 100 ? inputs()
                                       : R"({"success": false})";
                if (wrongType_) type = 1;
            }
            std::string message = "i3-ipc";
            // The answer goes back under the request's type, or type 1 when wrongType_ is set,
            // with the size taken from the answer text.
            const uint32_t header[] = {uint32_t(answer.size()), type};
            message.append(reinterpret_cast<const char*>(header), sizeof(header));
            SocketStandIn::writeAll(fd, message + answer);
        }
    }

    // The result is a one-element JSON array, as RUN_COMMAND replies come; failures add
    // parse_error true and the error text.
    static std::string result(bool ok, const QString& error = {}) {
        QJsonObject object{{"success", ok}};
        if (!ok) {
            object["parse_error"] = true;
            object["error"] = error;
        }
        return QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact).toStdString();
    }

    std::string runCommand(const std::string& command) {
        // Every command is recorded before any check, so refused and malformed ones still appear
        // in commands().
        commands_.push_back(command);
        if (refuse_) return result(false, "Refused");
        const QStringList words = QString::fromStdString(command).split(' ', Qt::SkipEmptyParts);
        // The command must be exactly four words after splitting on spaces with empties dropped,
        // so extra spaces between words are tolerated but any trailing argument fails.
        if (words.size() != 4 || words[0] != "input" || words[1] != "type:pointer")
            return result(false, "Unknown/invalid command");
        if (words[2] == "pointer_accel") {
            bool ok = false;
            const double value = words[3].toDouble(&ok);
            if (!ok) return result(false, "Invalid pointer accel; expected float.");
            // The bounds are inclusive: "-1" and "1" pass, "1.5" fails and leaves every device
            // unchanged.
            if (value < -1 || value > 1) return result(false, "Input out of range [-1, 1]");
            // Only devices whose type is exactly "pointer" change; touchpads keep their values.
            for (Device& d : devices_)
                if (d.type == "pointer") d.accelSpeed = value;
            return result(true);
        }
        if (words[2] == "accel_profile") {
            // Only adaptive and flat are accepted here, although a Device may be built with
            // profile "none".
            if (words[3] != "adaptive" && words[3] != "flat")
                return result(false, "Expected 'accel_profile <adaptive|flat>'");
            for (Device& d : devices_)
                if (d.type == "pointer") d.profile = words[3].toStdString();
            return result(true);
        }
        return result(false, "Unknown/invalid command");
    }

    // The identifier doubles as the name. Keyboards get no libinput block, and unlike result()
    // this output is indented JSON.
    std::string inputs() const {
        QJsonArray list;
        for (const Device& d : devices_) {
            QJsonObject device{{"identifier", QString::fromStdString(d.identifier)},
                               {"name", QString::fromStdString(d.identifier)},
                               {"vendor", d.vendor},
                               {"product", d.product},
                               {"type", QString::fromStdString(d.type)}};
            if (d.type != "keyboard") {
                device["libinput"] = QJsonObject{
                    {"send_events", "enabled"},
                    {"accel_speed", d.accelSpeed},
                    {"accel_profile", QString::fromStdString(d.profile)},
                };
            }
            list.append(device);
        }
        return QJsonDocument(list).toJson().toStdString();
    }

    std::mutex mutex_;
    std::vector<Device> devices_;
    std::vector<std::string> commands_;
    bool refuse_ = false;
    bool wrongType_ = false;
    SocketStandIn socket_;  // last: its thread ends before the state it serves
};

// Hyprland's request socket: one request a connection, answered and closed. getoption answers
// in the current JSON form ({"option": ..., "float": ..., "set": ...}, "str" for strings).
class HyprlandStandIn {
  public:
    // The sensitivity and profile given here are what getoption reports until a keyword request or
    // set() changes them.
    HyprlandStandIn(const std::string& path, double sensitivity, std::string profile)
        : sensitivity_(sensitivity),
          profile_(std::move(profile)),
          socket_(path, [this](int fd) { serve(fd); }) {}

    bool up() const { return socket_.up(); }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    double sensitivity() {
        std::lock_guard lock(mutex_);
        return sensitivity_;
    }
    std::string profile() {
        std::lock_guard lock(mutex_);
        return profile_;
    }
    void set(double sensitivity, const std::string& profile) {
        std::lock_guard lock(mutex_);
        sensitivity_ = sensitivity;
        profile_ = profile;
    }
    void refuseAll(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }

  private:
    // Whatever one recv returns, up to 8192 bytes, is taken as the whole request; an empty or
    // failed read sends no answer.
    void serve(int fd) {
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        std::string answer;
        {
            std::lock_guard lock(mutex_);
            answer = handle(std::string(buffer, size_t(n)));
        }
        SocketStandIn::writeAll(fd, answer);
    }

    std::string handle(const std::string& request) {
        // The raw request, including any "j/" prefix, is what requests() returns.
        requests_.push_back(request);
        QString text = QString::fromStdString(request);
        bool json = false;
        // The "j/" prefix only switches getoption to JSON answers; keyword answers are the same
        // text either way.
        if (text.startsWith("j/")) {
            json = true;
            text = text.mid(2);
        }
        const QStringList words = text.split(' ', Qt::SkipEmptyParts);
        if (words.size() == 2 && words[0] == "getoption") {
            if (words[1] == "input:sensitivity") {
                // With sensitivity 0.25, the JSON form is {"option": "input:sensitivity", "float":
                // 0.250000, "set": true } and the plain form is "float: 0.250000\nset: true\n".
                // Six decimals are always written.
                return json ? QString(
                                  R"({"option": "input:sensitivity", "float": %1, "set": true })")
                                  .arg(sensitivity_, 0, 'f', 6)
                                  .toStdString()
                            : QString("float: %1\nset: true\n")
                                  .arg(sensitivity_, 0, 'f', 6)
                                  .toStdString();
            }
            if (words[1] == "input:accel_profile") {
                return json ? QString(
                                  R"({"option": "input:accel_profile", "str": "%1", "set": true })")
                                  .arg(QString::fromStdString(profile_))
                                  .toStdString()
                            : "str: " + profile_ + "\nset: true\n";
            }
            return "no such option";
        }
        // refuse_ applies only to keyword requests; getoption keeps answering with the stored
        // values.
        if (words.size() == 3 && words[0] == "keyword") {
            if (refuse_) return "config option <" + words[1].toStdString() + "> refused";
            if (words[1] == "input:sensitivity") {
                bool ok = false;
                const double value = words[2].toDouble(&ok);
                if (!ok) return "invalid value";
                // An out-of-range value is clamped rather than refused: "2.5" stores 1.0 and still
                // answers "ok".
                sensitivity_ = std::clamp(value, -1.0, 1.0);
                return "ok";
            }
            if (words[1] == "input:accel_profile") {
                // Any word is taken as the profile, with no check against known profiles.
                profile_ = words[2].toStdString();
                return "ok";
            }
            return "config option <" + words[1].toStdString() + "> does not exist.";
        }
        return "unknown request";
    }

    std::mutex mutex_;
    double sensitivity_;
    std::string profile_;
    std::vector<std::string> requests_;
    bool refuse_ = false;
    // socket_ is declared last for the same reason as in SwayStandIn, so it is destroyed first and
    // its thread stops before the state it serves.
    SocketStandIn socket_;
};

}  // namespace rx::test
