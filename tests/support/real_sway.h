// A real sway, headless, with no input devices, on a socket of its own. It refuses to run as
// root, so it runs as nobody in a folder of nobody's; its clients (exec) run there too.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace rx::test {

class RealSway {
  public:
    RealSway() = default;
    RealSway(const RealSway&) = delete;
    RealSway& operator=(const RealSway&) = delete;
    ~RealSway() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    // Why sway cannot run here (not installed, not root), or empty once it answers.
    std::string start() {
        const QString sway = QStandardPaths::findExecutable("sway");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (sway.isEmpty() || setpriv.isEmpty())
            return "sway is not installed (apt-get install sway)";
        if (::geteuid() != 0) return "sway runs here as nobody, which needs root";
        if (!dir_.isValid()) return "no temporary folder";
        const std::string folder = dir_.path().toStdString();
        const std::string config = folder + "/config";
        { std::ofstream(config) << "# empty\n"; }
        if (::chmod(config.c_str(), 0644) != 0 || ::chown(folder.c_str(), 65534, 65534) != 0 ||
            ::chmod(folder.c_str(), 0700) != 0)
            return "the folder cannot be given to nobody";
        socket_ = folder + "/ipc.sock";
        log_ = folder + "/sway.log";
        pid_ = ::fork();
        if (pid_ < 0) return "fork failed";
        if (pid_ == 0) {
            const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            const std::string runtime = "XDG_RUNTIME_DIR=" + folder;
            const std::string swaysock = "SWAYSOCK=" + socket_;
            const std::string setprivPath = setpriv.toStdString();
            const std::string swayPath = sway.toStdString();
            ::execl(setprivPath.c_str(), "setpriv", "--reuid=nobody", "--regid=nogroup",
                    "--init-groups", "env", "-i", runtime.c_str(), swaysock.c_str(),
                    "PATH=/usr/local/bin:/usr/bin:/bin", "WLR_BACKENDS=headless",
                    "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", swayPath.c_str(), "-c",
                    config.c_str(), nullptr);
            ::_exit(127);
        }
        // Until its socket is there, or sway has ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!socketUp() && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // reaped: nothing to end later
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return socketUp() ? std::string() : "sway did not start; see " + log_;
    }
    const std::string& socket() const { return socket_; }

  private:
    bool socketUp() const {
        struct stat st {};
        return ::stat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }

    QTemporaryDir dir_;
    std::string socket_;
    std::string log_;
    pid_t pid_ = -1;
};

}  // namespace rx::test
