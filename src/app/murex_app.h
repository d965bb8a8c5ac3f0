// CMurexApp: the application object. It makes the one instance of everything the process
// shares (the HID backend, the messages, the tray, the main window) and runs them.
#pragma once

#include <QApplication>
#include <QString>
#include <memory>
#include <optional>

namespace rx {

struct StartOptions {
    std::optional<int> virtualSensor;  // --virtual-mouse[=SENSOR]
    QString dataDir;                   // empty: beside the executable
};

class CMurexApp : public QApplication {
  public:
    CMurexApp(int& argc, char** argv);
    // The whole life of the program; returns the exit code.
    int run(const StartOptions& options);
};

}  // namespace rx
