// One configurator per user: a lock that the system drops with the process, and a local
// socket through which a second start asks the first one to come forward.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace rx {

inline constexpr char kInstanceName[] = "Jgflod-DB025Xykcm";

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // folder: where the lock lives (the user's runtime folder by default).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; it then listens for later starts.
    bool acquire();
    // A later start: asks the running one to show its window. True when it answered.
    bool askFirstToShow() const;

    static QString defaultFolder();

  signals:
    void showRequested();

  private:
    QString lockPath() const;
    QString serverName() const;

    QString folder_;
    int fd_ = -1;
    QLocalServer* server_ = nullptr;
};

}  // namespace rx
