// A sysfs and /dev tree of hidraw nodes in a temporary folder, laid out as the kernel lays it
// out, for the backend and for the programs (through RX240_SYSFS_ROOT and RX240_DEV_ROOT):
//   sys/class/hidraw/hidrawN -> ../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.I/
//                               0003:04D9:A0FC.000K/hidraw/hidrawN
//   .../hidrawN/device -> ../../../0003:04D9:A0FC.000K (the HID device: uevent with HID_ID and
//                         HID_NAME, report_descriptor), whose parent is the USB interface.
// A device node is a FIFO standing in for the device, or nothing for a stand-in kernel.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rx::test {

class FakeHidTree {
  public:
    FakeHidTree() {
        QDir(root()).mkpath("sys/class/hidraw");
        QDir(root()).mkpath("sys/devices");
        QDir(root()).mkpath("dev");
        openToAll();
    }

    // The uevent text the kernel writes for a HID device ("0003:000004D9:0000A0FC").
    static std::string uevent(const std::string& hidId, const std::string& name = "RX-240") {
        return "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=" + name +
               "\nHID_PHYS=usb-0000:00:14.0-2/input0\nHID_UNIQ=\nMODALIAS=hid:b0003g0001\n";
    }
    static constexpr const char* kMouseId = "0003:000004D9:0000A0FC";

    // A hidraw node on USB interface `interface` of the device at `port`. Leaves out the uevent
    // or descriptor file when given nullopt. Returns the sysfs folder of the HID device.
    std::string addNode(const std::string& name, const std::optional<std::string>& ueventText,
                        const std::optional<std::vector<uint8_t>>& descriptor, int interface = 0,
                        const std::string& port = "1-2") {
        char hidDir[64];
        std::snprintf(hidDir, sizeof hidDir, "0003:04D9:A0FC.%04X", ++devices_);
        const std::string usbInterface =
            usbRoot() + "/" + port + "/" + port + ":1." + std::to_string(interface);
        const std::string hid = usbInterface + "/" + hidDir;
        const std::string node = hid + "/hidraw/" + name;
        QDir().mkpath(QString::fromStdString(node));
        write(usbInterface + "/bInterfaceNumber", "0" + std::to_string(interface) + "\n");
        write(usbRoot() + "/" + port + "/idVendor", "04d9\n");
        write(usbRoot() + "/" + port + "/idProduct", "a0fc\n");
        if (ueventText) write(hid + "/uevent", *ueventText);
        if (descriptor)
            write(hid + "/report_descriptor", std::string(descriptor->begin(), descriptor->end()));
        write(node + "/dev", "241:" + std::to_string(devices_) + "\n");
        link("../../../" + std::string(hidDir), node + "/device");
        link("../../devices/pci0000:00/0000:00:14.0/usb1/" + port + "/" + port + ":1." +
                 std::to_string(interface) + "/" + hidDir + "/hidraw/" + name,
             sys() + "/class/hidraw/" + name);
        return hid;
    }

    // A node of the mouse with the given descriptor whose device node is a FIFO of this mode.
    std::string addFifoNode(const std::string& name,
                            const std::optional<std::vector<uint8_t>>& descriptor,
                            mode_t mode = 0600, int interface = 0) {
        if (descriptor) addNode(name, uevent(kMouseId), descriptor, interface);
        const std::string path = dev() + "/" + name;
        ::mkfifo(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        return path;
    }
    QString addMouseNode(const QString& name, std::span<const uint8_t> descriptor, mode_t mode) {
        return QString::fromStdString(addFifoNode(
            name.toStdString(), std::vector<uint8_t>(descriptor.begin(), descriptor.end()), mode));
    }

    std::string sys() const { return root().toStdString() + "/sys"; }
    std::string dev() const { return root().toStdString() + "/dev"; }
    QString sysPath() const { return QString::fromStdString(sys()); }
    QString devPath() const { return QString::fromStdString(dev()); }
    // Everyone may look into the tree, as into the real /sys and /dev; the nodes keep their
    // own modes.
    void openToAll() const { ::chmod(root().toLocal8Bit().constData(), 0755); }

  private:
    QString root() const { return dir_.path(); }
    std::string usbRoot() const { return sys() + "/devices/pci0000:00/0000:00:14.0/usb1"; }
    static void write(const std::string& path, const std::string& bytes) {
        QFile f(QString::fromStdString(path));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static void link(const std::string& target, const std::string& at) {
        if (::symlink(target.c_str(), at.c_str()) != 0) std::perror(at.c_str());
    }

    QTemporaryDir dir_;
    int devices_ = 0;
};

}  // namespace rx::test
