// A sysfs and /dev tree of hidraw nodes in a temporary folder, for the programs to find through
// RX240_SYSFS_ROOT and RX240_DEV_ROOT. Each node is a FIFO standing in for the device.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <span>

namespace rx::test {

class FakeHidTree {
  public:
    FakeHidTree() {
        QDir(root()).mkpath("sys/class/hidraw");
        QDir(root()).mkpath("dev");
        // Anyone may look into it, as into the real /sys and /dev.
        ::chmod(root().toLocal8Bit().constData(), 0755);
    }

    // A node of the mouse (vendor 04D9, product A0FC) with the given report descriptor, whose
    // device node has the given mode.
    QString addMouseNode(const QString& name, std::span<const uint8_t> descriptor, mode_t mode) {
        const QString device = root() + "/sys/devices/" + name + "/device";
        QDir().mkpath(device);
        write(device + "/uevent", "DRIVER=hid-generic\nHID_ID=0003:000004D9:0000A0FC\n");
        write(device + "/report_descriptor",
              QByteArray(reinterpret_cast<const char*>(descriptor.data()),
                         static_cast<qsizetype>(descriptor.size())));
        QFile::link(root() + "/sys/devices/" + name, root() + "/sys/class/hidraw/" + name);
        const QString node = root() + "/dev/" + name;
        ::mkfifo(node.toLocal8Bit().constData(), mode);
        ::chmod(node.toLocal8Bit().constData(), mode);
        return node;
    }

    QString sys() const { return root() + "/sys"; }
    QString dev() const { return root() + "/dev"; }

  private:
    QString root() const { return dir_.path(); }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    QTemporaryDir dir_;
};

}  // namespace rx::test
