// The main window's picture: the canvas both pages are drawn on, the controls they share
// (OK, Apply, Cancel, skins, hide, exit, the page buttons, the web link) with their hover
// images, and the texts drawn in the skin's colour and the window's fonts.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "profile/ui_texts.h"
#include "skin/layout.h"
#include "skin/skin_image.h"
#include "ui/dialogs/ui_fonts.h"

class QPainter;
class QWidget;

namespace rx {

enum class SharedControl { Ok, Apply, Cancel, Skins, Hide, Exit, Page1, Page2, WebLink, Profiles };
inline constexpr int kSharedControlCount = 10;

class MainCanvas {
  public:
    // Texts and fonts in the language of texts.
    MainCanvas(const SkinState& skin, const UiTexts& texts);

    // The size "/main.png" must have at least: up to the farthest fixed control.
    static QSize fixedControlsExtent();

    // "/main.png" of the skin, whose header gave its size, becomes the canvas when the canvas
    // is first needed (drawn on or shown): a window waiting hidden decodes nothing.
    void deferCanvas(QSize size);
    // A plain canvas of the usual size, for a skin without a usable "/main.png"; also made
    // when first needed.
    void useBlankCanvas();
    // The canvas, made first if it is still owed: the window's size in device pixels, with the
    // device pixel ratio set, so pictures and texts are drawn at the screen's own resolution.
    QImage& image();
    // The window's size, in logical pixels as everything else here.
    QSize size() const { return owedSize_; }
    bool canvasMade() const { return !canvas_.isNull(); }
    // The device pixel ratio the canvas is made for: the window's, taken from the window given
    // to drawPage and redraw, else the highest of the screens'. A change makes the canvas owed
    // again; the next drawPage draws it anew.
    void setDevicePixelRatio(qreal ratio);
    qreal devicePixelRatio() const;
    // Shows the part rect (logical) of the canvas in a paint event of the window.
    void paint(QPainter& painter, const QRect& rect);
    // Why the owed "/main.png" could not be decoded when it was needed (a plain canvas of its
    // size took its place); empty when it could.
    const QString& canvasProblem() const { return canvasProblem_; }
    void setSkin(const SkinState& skin) { skin_ = skin; }
    // The named profile that is current, shown beside the profiles button from the next
    // drawPage on; empty for none.
    void setProfileName(const QString& name) { profileName_ = name; }
    const QString& profileName() const { return profileName_; }
    const SkinState& skin() const { return skin_; }
    const UiFonts& fonts() const { return fonts_; }

    static QRect rect(SharedControl control);
    // The shared control at a client point, if any (half-open rectangles).
    static std::optional<SharedControl> hitTest(QPoint point);
    // Whether a control changes its picture under the pointer.
    static bool hovers(SharedControl control) { return control != SharedControl::WebLink; }

    // Page 1 or 2: background at (0, 0), title, the page's own controls (content), every
    // shared control in its hover state.
    void drawPage(QWidget* window, int page, const std::function<void(QPainter&)>& content = {});
    // A part of the page drawn again: the background and title under it come back first, so
    // a picture with soft edges is never blended over its previous state.
    void redraw(QWidget* window, const QRect& area, const std::function<void(QPainter&)>& draw);
    // One control redrawn in its normal or "-over" state, shown in one go.
    void drawControl(QWidget* window, SharedControl control, bool hot);

    bool hot(SharedControl control) const { return hot_[static_cast<int>(control)]; }
    // The hover rules: a hot control turns the others of its group back to normal.
    void setHot(QWidget* window, SharedControl control);
    // Pointer over no control: every hot control back to normal; false when none was hot.
    bool clearHot(QWidget* window);

    // Text in the skin's colour (or white), one line, in a rectangle.
    void drawText(QPainter& painter, const QRect& rect, const QString& text, int alignment,
                  bool bold = false, bool white = false) const;
    // A title, which may run on past its rectangle to the right.
    void drawTitle(QPainter& painter, const QRect& rect, const QString& text) const;
    // A text that must stay inside its box or strip: drawn smaller, then narrower, when it is
    // too wide, and shortened only when even that is not enough. font: one chosen with
    // fittedFont for texts drawn side by side, so they keep one size.
    void drawFittedText(QPainter& painter, const QRect& rect, const QString& text, int alignment,
                        const QFont* font = nullptr) const;
    // The font in which each of texts fits width: the window's text font, else smaller down to
    // a readable size, else narrower.
    QFont fittedFont(int width, const QStringList& texts) const;
    // A text shortened with "..." to fit rect, in the window's text font; its whole text
    // becomes rect's tooltip.
    void drawShortenedText(QPainter& painter, const QRect& rect, const QString& text,
                           int alignment) const;
    // The whole of a text drawn shortened at point, for its tooltip; empty where none is.
    QString shortenedTextAt(QPoint point) const;

  private:
    void paintControl(QPainter& painter, SharedControl control, bool hot);
    void followWindow(const QWidget* window);
    void noteShortened(const QRect& rect, const QString& text, bool shortened) const;

    SkinState skin_;
    const UiTexts& texts_;
    UiFonts fonts_;
    QImage canvas_;
    QImage base_;  // the page's background and title, under every control
    enum class Owed { Nothing, SkinPicture, Blank } owed_ = Owed::Nothing;
    // What the canvas is made from, so that it can be made again at another ratio.
    Owed source_ = Owed::Nothing;
    QSize owedSize_;
    qreal ratio_ = 0;  // none asked for yet
    QString canvasProblem_;
    QString profileName_;
    std::array<bool, kSharedControlCount> hot_{};
    // Where a text was drawn shortened, with its whole text; a page drawn anew starts over.
    mutable std::vector<std::pair<QRect, QString>> shortened_;
};

}  // namespace rx
