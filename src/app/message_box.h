// Messages shown as modal message boxes over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/messages.h"

namespace rx {

class MessageBoxMessages : public Messages {
  public:
    explicit MessageBoxMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void show(const std::string& text, const std::string& caption) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace rx
