/*
 * Shows a text in a modal box over the parent window, with trailing newlines dropped and a warning
 * icon only when the caption is exactly "Warning".
 */
#include "app/message_box.h"

#include <QMessageBox>

namespace rx {

void MessageBoxMessages::show(const std::string& text, const std::string& caption) {
    QString body = QString::fromStdString(text);
    while (body.endsWith('\n')) body.chop(1);
    QMessageBox box(caption == "Warning" ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromStdString(caption), body, QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace rx
