// CMemDC: the off-screen surface every painter draws into. Drawing goes onto the window's
// canvas; when the surface ends, the changed rectangle is shown in one go.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>

#include "skin/skin_image.h"

namespace rx {

// Target: the window that shows the canvas, anything with update(QRect) (a QWidget); the skin
// engine itself knows no widgets.
template <class Target>
class CMemDC {
  public:
    // rect: the part that changes, in logical pixels as the window's; empty means the whole
    // canvas (whose device pixels are its devicePixelRatio() times as many).
    CMemDC(Target* target, QImage& canvas, const QRect& rect = {})
        : target_(target),
          painter_(&canvas),
          rect_(rect.isEmpty() ? QRect(QPoint(), logicalSize(canvas)) : rect) {
        painter_.setClipRect(rect_);
    }
    ~CMemDC() {
        painter_.end();
        if (target_) target_->update(rect_);
    }
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& painter() { return painter_; }
    QPainter* operator->() { return &painter_; }

  private:
    QPointer<Target> target_;
    QPainter painter_;
    QRect rect_;
};

}  // namespace rx
