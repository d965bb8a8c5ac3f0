/*
 * Draws the main window's picture onto one canvas image that is made only when first needed,
 * either from the skin's main.png or as a plain fill, at the window's device pixel ratio. drawPage
 * paints the background, title and profile name, keeps a copy of that layer in base_, then lets
 * the page paint its own content and draws every shared control over it. redraw and drawControl
 * later put base_ back under a changed area before drawing on it again. Hover state is one flag
 * per shared control in hot_. Texts that had to be shortened are remembered per rectangle for
 * tooltips until the next drawPage.
 */
#include "ui/main/main_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "profile/function_names.h"
#include "skin/mem_dc.h"
#include "skin/skin_files.h"
#include "skin/skin_folders.h"

namespace rx {

namespace {

// The size that useBlankCanvas makes the canvas and, through size(), the window.
constexpr QSize kBlankCanvas(880, 660);

// Indexed by the SharedControl value, so the order must follow the enum's: Ok, Apply, Cancel,
// Skins, Hide, Exit, Page1, Page2, WebLink, Profiles.
constexpr std::array<layout::Box, kSharedControlCount> kRects = {
    layout::kOk,         layout::kApply,          layout::kCancel,      layout::kSkinsButton,
    layout::kHideButton, layout::kExitButton,     layout::kPage1Button, layout::kPage2Button,
    layout::kWebLink,    layout::kProfilesButton,
};

// The skin file for a control in its normal or hover state. OK, Apply, Cancel and Profiles share
// one button picture and get their words from paintControl.
const char* pictureOf(SharedControl control, bool hot) {
    switch (control) {
        case SharedControl::Ok:
        case SharedControl::Apply:
        case SharedControl::Cancel:
        case SharedControl::Profiles:
            return hot ? skin_file::kButtonOver : skin_file::kButtonNormal;
        case SharedControl::Skins:
            return hot ? skin_file::kSkinsOver : skin_file::kSkinsNormal;
        case SharedControl::Hide:
            return hot ? skin_file::kMinOver : skin_file::kMinNormal;
        case SharedControl::Exit:
            return hot ? skin_file::kCloseOver : skin_file::kCloseNormal;
        case SharedControl::Page1:
            return hot ? skin_file::kPrevPageOver : skin_file::kPrevPageNormal;
        case SharedControl::Page2:
            return hot ? skin_file::kNextPageOver : skin_file::kNextPageNormal;
        // The web link has no picture: the null result makes paintControl draw only its text.
        case SharedControl::WebLink:
            break;
    }
    return nullptr;
}

// OK, Apply and Cancel form one group; every other control is a group of its own. setHot uses
// this, so lighting Apply while OK is lit turns OK back to normal.
bool sameGroup(SharedControl a, SharedControl b) {
    auto textButton = [](SharedControl c) {
        return c == SharedControl::Ok || c == SharedControl::Apply || c == SharedControl::Cancel;
    };
    return a == b || (textButton(a) && textButton(b));
}

}  // namespace

MainCanvas::MainCanvas(const SkinState& skin, const UiTexts& texts)
    : skin_(skin), texts_(texts), fonts_(texts.language()) {}

QSize MainCanvas::fixedControlsExtent() {
    return mainControlsExtent();
}

// Nothing is decoded here: image() decodes main.png on first use, and source_ remembers where to
// make it from again after a ratio change.
void MainCanvas::deferCanvas(QSize size) {
    canvas_ = QImage();
    canvasProblem_.clear();
    owed_ = source_ = Owed::SkinPicture;
    owedSize_ = size;
}

void MainCanvas::useBlankCanvas() {
    canvas_ = QImage();
    owed_ = source_ = Owed::Blank;
    owedSize_ = kBlankCanvas;
}

qreal MainCanvas::devicePixelRatio() const {
    // ratio_ stays 0 until a window or caller gives a positive ratio.
    if (ratio_ > 0) return ratio_;
    // Before a window is known: the ratio it will most likely have.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

void MainCanvas::setDevicePixelRatio(qreal ratio) {
    // The negated test also turns away NaN, which fails every comparison.
    if (!(ratio > 0) || ratio == ratio_) return;
    ratio_ = ratio;
    // A canvas not made yet needs nothing dropped: the next image() already uses the new ratio.
    if (canvas_.isNull() || canvas_.devicePixelRatio() == ratio) return;
    // Made again from its picture at the new ratio; the page under the controls goes with it.
    canvas_ = QImage();
    base_ = QImage();
    // Whatever drawPage painted is lost with the canvas; base_ goes too, so redraw does not copy
    // pixels of the old ratio.
    owed_ = source_;
}

void MainCanvas::followWindow(const QWidget* window) {
    if (window) setDevicePixelRatio(window->devicePixelRatio());
}

QImage& MainCanvas::image() {
    // With nothing owed and no canvas, the empty image is returned as it is.
    if (!canvas_.isNull() || owed_ == Owed::Nothing) return canvas_;
    const qreal ratio = devicePixelRatio();
    const QSize pixels = devicePixelSize(owedSize_, ratio);
    QImage main;
    // A blank canvas leaves main null, so it always takes the filled branch below;
    // decodeSkinImageAt records why a decode failed in canvasProblem_.
    if (owed_ == Owed::SkinPicture)
        main = decodeSkinImageAt(skin_.folder, skin_file::kMain, ratio, &canvasProblem_);
    // Only an exact device pixel match is used directly; any other size goes onto a canvas of the
    // window's size.
    if (!main.isNull() && main.size() == pixels) {
        canvas_ = main.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        // The window already has the size the header gave: a picture replaced since, or one
        // that no longer decodes, is fitted into it.
        canvas_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(ratio);
        canvas_.fill(QColor(24, 24, 28));
        if (!main.isNull()) {
            QPainter painter(&canvas_);
            // Source replaces the fill pixels outright, alpha included, rather than blending the
            // picture over them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(0, 0, main);
        }
    }
    canvas_.setDevicePixelRatio(ratio);
    owed_ = Owed::Nothing;
    return canvas_;
}

// A paint event may be what makes the canvas first, through image().
void MainCanvas::paint(QPainter& painter, const QRect& rect) {
    drawCanvasPart(painter, rect, image());
}

QRect MainCanvas::rect(SharedControl control) {
    return kRects[static_cast<size_t>(control)].rect();
}

// Returns the first control in enum order whose rectangle holds the point, or nullopt over none.
std::optional<SharedControl> MainCanvas::hitTest(QPoint point) {
    for (int i = 0; i < kSharedControlCount; ++i) {
        const auto c = static_cast<SharedControl>(i);
        if (rect(c).contains(point)) return c;
    }
    return std::nullopt;
}

void MainCanvas::drawText(QPainter& painter, const QRect& rect, const QString& text, int alignment,
                          bool bold, bool white) const {
    // bold picks the title font; white overrides the skin's text colour.
    painter.setFont(fonts_.font(bold ? FontUse::Title : FontUse::Text));
    painter.setPen(white ? QColor(Qt::white) : skin_.textColour);
    painter.drawText(rect, alignment | Qt::TextSingleLine, text);
}

void MainCanvas::drawTitle(QPainter& painter, const QRect& rect, const QString& text) const {
    // TextDontClip lets a long title run on past the right edge of its rectangle.
    drawText(painter, rect, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip);
}

namespace {
// The lower limit, in pixels, handed to rx::fittedFont when it shrinks the text font.
constexpr int kSmallestPixels = 10;
}  // namespace

QFont MainCanvas::fittedFont(int width, const QStringList& texts) const {
    return rx::fittedFont(fonts_.font(FontUse::Text), width, texts, kSmallestPixels);
}

void MainCanvas::drawFittedText(QPainter& painter, const QRect& rect, const QString& text,
                                int alignment, const QFont* font) const {
    // A caller's font keeps side-by-side texts at one size; without one the font is fitted to this
    // text alone.
    const QFont fitted = font ? *font : fittedFont(rect.width(), {text});
    const QFontMetrics metrics(fitted);
    // Even a fitted font can leave the text too wide; only then is it cut with an ellipsis.
    const bool shortened = metrics.horizontalAdvance(text) > rect.width();
    noteShortened(rect, text, shortened);
    painter.setFont(fitted);
    painter.setPen(skin_.textColour);
    painter.drawText(rect, alignment | Qt::TextSingleLine,
                     shortened ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text);
}

void MainCanvas::drawShortenedText(QPainter& painter, const QRect& rect, const QString& text,
                                   int alignment) const {
    const QFontMetrics metrics(fonts_.font(FontUse::Text));
    const bool shortened = metrics.horizontalAdvance(text) > rect.width();
    noteShortened(rect, text, shortened);
    drawText(painter, rect,
             shortened ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text, alignment);
}

void MainCanvas::noteShortened(const QRect& rect, const QString& text, bool shortened) const {
    // One entry per rectangle: a text that fits now removes the tooltip an earlier, longer one
    // left there.
    std::erase_if(shortened_, [&](const auto& entry) { return entry.first == rect; });
    if (shortened) shortened_.emplace_back(rect, text);
}

QString MainCanvas::shortenedTextAt(QPoint point) const {
    // The first rectangle holding the point wins; an empty result tells the tooltip handler to
    // hide.
    for (const auto& [rect, text] : shortened_)
        if (rect.contains(point)) return text;
    return {};
}

void MainCanvas::paintControl(QPainter& painter, SharedControl control, bool hot) {
    const QRect r = rect(control);
    // The picture goes at the rectangle's top-left; the text drawn next is centred on the same
    // rectangle.
    if (const char* picture = pictureOf(control, hot))
        DrawSkinImage(painter, skin_.folder, picture, r.left(), r.top());
    switch (control) {
        case SharedControl::Ok:
            drawText(painter, r, texts_.qtext(ui_text::kOk), Qt::AlignCenter);
            break;
        case SharedControl::Apply:
            drawText(painter, r, texts_.qtext(ui_text::kApply), Qt::AlignCenter);
            break;
        case SharedControl::Cancel:
            drawText(painter, r, texts_.qtext(ui_text::kCancel), Qt::AlignCenter);
            break;
        case SharedControl::WebLink:
            drawText(painter, r, texts_.qtext(ui_text::kWebSite), Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case SharedControl::Profiles:
            // The profiles heading is fitted rather than drawn in the plain text font, so it stays
            // inside its button.
            drawFittedText(painter, r, languageText(texts_.language(), kProfilesHeading),
                           Qt::AlignCenter);
            break;
        default:
            break;
    }
}

void MainCanvas::drawPage(QWidget* window, int page,
                          const std::function<void(QPainter&)>& content) {
    const char* background = page == 2 ? skin_file::kAdvancedPage : skin_file::kBasicPage;
    // Taken before image() so a canvas still owed is made at this window's ratio.
    followWindow(window);
    // Only the owed state changes: source_ stays SkinPicture, so after a ratio change this check
    // runs again before main.png is decoded.
    if (owed_ == Owed::SkinPicture) {
        // An opaque background over the whole canvas hides "/main.png" entirely: it need not be
        // decoded at all then.
        const qreal ratio = devicePixelRatio();
        const QImage cover = loadSkinImageAt(skin_.folder, background, ratio);
        const QSize pixels = devicePixelSize(owedSize_, ratio);
        if (!cover.isNull() && !cover.hasAlphaChannel() && cover.width() >= pixels.width() &&
            cover.height() >= pixels.height())
            owed_ = Owed::Blank;
    }
    // The page is drawn anew, so the tooltips of the last drawing no longer apply.
    shortened_.clear();
    CMemDC dc(window, image());
    DrawSkinImage(dc.painter(), skin_.folder, background, 0, 0);
    drawText(dc.painter(), layout::kPageTitle.rect(),
             texts_.qtext(page == 2 ? ui_text::kAdvancedSettings : ui_text::kBasicSettings),
             Qt::AlignLeft | Qt::AlignVCenter, true, true);
    if (!profileName_.isEmpty())
        drawShortenedText(dc.painter(), layout::kProfileName.rect(), printableText(profileName_),
                          Qt::AlignRight | Qt::AlignVCenter);
    // What a control is drawn over when it changes later.
    base_ = canvas_.copy();
    if (content) content(dc.painter());
    for (int i = 0; i < kSharedControlCount; ++i) {
        const auto c = static_cast<SharedControl>(i);
        paintControl(dc.painter(), c, hot(c));
    }
}

void MainCanvas::drawControl(QWidget* window, SharedControl control, bool hotNow) {
    redraw(window, rect(control), [&](QPainter& p) { paintControl(p, control, hotNow); });
}

void MainCanvas::redraw(QWidget* window, const QRect& area,
                        const std::function<void(QPainter&)>& draw) {
    CMemDC dc(window, image(), area);
    // base_ is null after a ratio change until the next drawPage; the drawing then goes straight
    // over the canvas.
    if (!base_.isNull()) {
        // Every device pixel the area touches, copied one to one.
        const qreal ratio = base_.devicePixelRatio();
        // Clipped to base_, so an area reaching past the canvas copies only the pixels that exist.
        const QRect pixels = devicePixelRect(area, ratio) & base_.rect();
        dc->setCompositionMode(QPainter::CompositionMode_Source);
        // Dividing by the ratio maps device pixels back to logical ones: at ratio 1.5, device x 15
        // lands at logical 10, so the copy is one to one without resampling.
        dc->drawImage(QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                             pixels.height() / ratio),
                      base_, QRectF(pixels));
        // Back to normal blending, so the draw callback paints soft edges over the restored
        // background.
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    draw(dc.painter());
}

void MainCanvas::setHot(QWidget* window, SharedControl control) {
    for (int i = 0; i < kSharedControlCount; ++i) {
        const auto other = static_cast<SharedControl>(i);
        // Only others of the same group go dark: a lit Skins button stays lit when OK is lit.
        if (other != control && hot_[i] && sameGroup(other, control)) {
            hot_[i] = false;
            drawControl(window, other, false);
        }
    }
    // Set and redrawn even when already hot, so each call shows the control in its hover picture.
    hot_[static_cast<int>(control)] = true;
    drawControl(window, control, true);
}

// Every lit control goes back to normal; the result tells the caller whether anything was redrawn.
bool MainCanvas::clearHot(QWidget* window) {
    bool any = false;
    for (int i = 0; i < kSharedControlCount; ++i) {
        if (!hot_[i]) continue;
        hot_[i] = false;
        any = true;
        drawControl(window, static_cast<SharedControl>(i), false);
    }
    return any;
}

}  // namespace rx
