// One configurator per user: a lock that the system drops with the process, and a local
// socket through which a second start asks the first one to come forward. The second sends
// the data folder it was to use and gets back the one in use, so it can say when they differ.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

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
    // Which data folder this process uses, told to later starts.
    void setFolderInUse(const QString& folder) { folderInUse_ = folder; }

    struct Answer {
        bool reached = false;  // the running one got the request
        QString folderInUse;   // empty when it did not say
    };
    // A later start: asks the running one to show its window, naming the folder it was to use.
    Answer askFirstToShow(const QString& folder = {}) const;

    static QString defaultFolder();

  signals:
    void showRequested();

  private:
    QString lockPath() const;
    QString serverName() const;

    void answer(QLocalSocket* socket);

    QString folder_;
    QString folderInUse_;
    int fd_ = -1;
    QLocalServer* server_ = nullptr;
};

}  // namespace rx
