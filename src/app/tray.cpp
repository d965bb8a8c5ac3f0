#include "app/tray.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

namespace rx {

namespace {
// The notification service's expire timeout that means "the desktop's own default".
constexpr int kDesktopDefaultTimeout = -1;
}  // namespace

QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/rx240/rx240.png"));
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // A mouse outline in the maker's red, so the tray never shows an empty square.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 40, 50), 5));
    p.setBrush(QColor(30, 30, 34));
    p.drawRoundedRect(QRectF(14, 4, 36, 56), 18, 18);
    p.drawLine(QPointF(32, 6), QPointF(32, 26));
    return QIcon(pm);
}

TrayIcon::TrayIcon(const QString& exitText, QObject* parent) : QObject(parent) {
    menu_ = std::make_unique<QMenu>();
    exit_ = menu_->addAction(exitText);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitChosen);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = new QSystemTrayIcon(applicationIcon(), this);
    icon_->setToolTip(QStringLiteral("Gaming mouse setting"));
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit leftClicked();
    });
    icon_->show();
}

TrayIcon::~TrayIcon() {
    if (icon_) icon_->hide();
}

void TrayIcon::hide() {
    if (icon_) icon_->hide();
}

QAction* TrayIcon::addCheckableEntry(const QString& text, bool checked,
                                     std::function<bool(bool)> toggled) {
    QAction* a = new QAction(text, menu_.get());
    a->setCheckable(true);
    a->setChecked(checked);
    connect(a, &QAction::toggled, this, [a, toggled](bool on) {
        // What could not be done shows as it is.
        if (!toggled(on)) {
            const QSignalBlocker block(a);
            a->setChecked(!on);
        }
    });
    menu_->insertAction(exit_, a);
    return a;
}

void TrayIcon::addMenuEntry(const QString& text, std::function<void()> action) {
    QAction* a = new QAction(text, menu_.get());
    connect(a, &QAction::triggered, this, [action] { action(); });
    menu_->insertAction(exit_, a);
}

void TrayIcon::addMenuSeparator() {
    menu_->insertSeparator(exit_);
}

void TrayIcon::notify(const Balloon& balloon) {
    if (icon_) {
        const QString title = QString::fromStdString(balloon.title);
        const QString text = QString::fromStdString(balloon.text);
        if (balloon.title == "Warning")
            icon_->showMessage(title, text, QSystemTrayIcon::Warning, balloonShowMs(balloon));
        else  // our own icon: the theme's information icon costs a lookup at start
            icon_->showMessage(title, text, icon_->icon(), balloonShowMs(balloon));
        return;
    }
    notifyDesktop(balloon);
}

void TrayIcon::notifyDesktop(const Balloon& balloon) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // Each notice replaces the last one, as a balloon would. It stays as long as the desktop
    // keeps its notices: the time a notice asks for may be too short to read.
    call << QStringLiteral("RX-240") << lastDesktopId_ << QStringLiteral("input-mouse")
         << QString::fromStdString(balloon.title) << QString::fromStdString(balloon.text)
         << QStringList() << QVariantMap() << kDesktopDefaultTimeout;
    const QDBusReply<unsigned> reply = bus.call(call, QDBus::Block, 1000);
    if (reply.isValid()) lastDesktopId_ = reply.value();
}

}  // namespace rx
