// TrayBalloon: a notice shown at the icon in an XEmbed tray, for a desktop without a
// notification service.
#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace rx {

// A balloon at the icon in an XEmbed tray. It closes when its time is up, also under the
// pointer, or when clicked; it waits until the icon has its place in the tray, so that it never
// shows in a corner of the screen.
class TrayBalloon : public QWidget {
  public:
    TrayBalloon();

    // Shows title and text for ms at the icon, in place of the balloon shown or waiting.
    void showNotice(const QString& title, const QString& text, const QIcon& icon, int ms);
    // Where the icon is on the screen; an empty rectangle while it has no place.
    void setAnchor(const QRect& icon);
    bool waiting() const { return waiting_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void showNow();
    void place();

    QString title_;
    QString text_;
    QIcon icon_;
    int ms_ = 0;
    QRect anchor_;
    bool waiting_ = false;
    bool above_ = true;  // the balloon above the icon, its tip pointing down
    int tipX_ = 0;
    QTimer timer_;
};

}  // namespace rx
