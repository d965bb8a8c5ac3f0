/*
 * Draws and edits the pointer half of page 2 and shares paint, click, hover, controls and teardown
 * with the macro editor that fills the other half. The record holds each pointer value as a slider
 * position from 1 to kSegments; only the scroll slider can also be 0. readDesktop turns the
 * desktop's values into positions once per run, the controls then change only the record, and
 * ApplyPointerSettings turns the positions back into desktop values for OK and Apply. Each control
 * first checks PointerSettings availability: a control the desktop lacks is drawn dimmed with a
 * note, ignores clicks and keeps its record byte. Default is the one action here that writes to
 * the desktop at once.
 */
#include "ui/main/advanced_settings_page.h"

#include <QPainter>
#include <algorithm>

#include "platform/messages.h"
#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/main/main_canvas.h"

namespace rx {

namespace {

constexpr int kSegments = layout::kSliderSegments;
// Slider indices used by kSliderCaption, kSliderSetting and the layout functions.
constexpr int kSpeedSlider = 0;
constexpr int kScrollSlider = 1;
constexpr int kDoubleClickSlider = 2;

// The Windows defaults that Default restores.
constexpr int kDefaultSpeed = 10;
constexpr int kDefaultScrollLines = 3;
constexpr int kDefaultDoubleClickMs = 500;

// Indexed by slider number, so the order must match kSpeedSlider, kScrollSlider and
// kDoubleClickSlider; kSliderSetting below follows the same order.
const int kSliderCaption[AdvancedSettingsPage::kSliders] = {
    ui_text::kMouseSpeed, ui_text::kScrollingSpeed, ui_text::kDoubleClickSpeed};

const PointerSetting kSliderSetting[AdvancedSettingsPage::kSliders] = {
    PointerSetting::MouseSpeed, PointerSetting::ScrollLines, PointerSetting::DoubleClick};

// Our own words for a control this desktop has no setting for.
QString unavailableText(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return QStringLiteral("此桌面无此设置");
        case Language::TraditionalChinese:
            return QStringLiteral("此桌面無此設定");
        default:
            return QStringLiteral("not on this desktop");
    }
}

// Whose settings the page edits, in our own words: the desktop, and which pointers where the
// desktop keeps them per device.
QString desktopNoteText(Language language, const QString& desktop, PointerScope scope) {
    // Column 0 is English, 1 Simplified Chinese and 2 Traditional Chinese; any other language gets
    // English.
    const int column = language == Language::SimplifiedChinese    ? 1
                       : language == Language::TraditionalChinese ? 2
                                                                  : 0;
    static const char* const kNotes[3][3] = {
        {"Settings of %1", "%1 的设置", "%1 的設定"},
        {"Settings of %1, RX-240 only", "%1 的设置，仅 RX-240", "%1 的設定，僅 RX-240"},
        {"Settings of %1, every mouse", "%1 的设置，所有鼠标", "%1 的設定，所有滑鼠"},
    };
    // Row 0 covers any scope other than Rx240 and EveryPointer. For example, Rx240 in Traditional
    // Chinese picks row 1, column 2, and %1 becomes the desktop name.
    const int row = scope == PointerScope::Rx240 ? 1 : scope == PointerScope::EveryPointer ? 2 : 0;
    return QString::fromUtf8(kNotes[row][column]).arg(desktop);
}

// A whole slider: its segments and their numbers.
layout::Box sliderArea(int s) {
    // The box runs from the first segment's top-left to the bottom-right of the last segment's
    // number, so one redraw covers both the segments and their numbers.
    const layout::Box first = layout::sliderSegment(s, 1);
    const layout::Box last = layout::sliderNumber(s, kSegments);
    return {first.left, first.top, last.right, last.bottom};
}

// Gives the raw record byte behind each slider; any index other than 0 or 1 reads the double-click
// byte.
uint8_t positionByte(const ProfileRecord& r, int slider) {
    switch (slider) {
        case kSpeedSlider:
            return r.pointerSpeed();
        case kScrollSlider:
            return r.scrollLines();
        default:
            return r.doubleClick();
    }
}

}  // namespace

AdvancedSettingsPage::AdvancedSettingsPage(const PageContext& context,
                                           const PointerContext& pointer,
                                           const QString& recordIniPath)
    : context_(context),
      pointer_(pointer),
      editor_(std::make_unique<MacroEditor>(context, recordIniPath)) {
    // readOnce lives in PointerContext across page builds, so a rebuilt page keeps the record as
    // it is instead of reading the desktop again. A null readOnce skips the read entirely.
    if (pointer_.readOnce && !*pointer_.readOnce) {
        readDesktop();
        *pointer_.readOnce = true;
    }
    if (PointerSettings* desktop = pointer_.settings) {
        // No note is made without PointerSettings or with an empty desktop name, and
        // drawPointerSettings then shows none.
        const QString name = QString::fromStdString(desktop->desktopName());
        if (!name.isEmpty())
            desktopNote_ = desktopNoteText(context_.texts->language(), name, desktop->scope());
    }
    // The macro editor builds its half after the pointer state is set.
    editor_->build();
}

AdvancedSettingsPage::~AdvancedSettingsPage() {
    // Destruction also runs teardown, which includes the editor's teardown.
    teardown();
}

bool AdvancedSettingsPage::sliderAvailable(int slider) const {
    // This is false whenever no PointerSettings was given, so on such a page every pointer control
    // is unavailable.
    return pointer_.settings && pointer_.settings->available(kSliderSetting[slider]);
}

bool AdvancedSettingsPage::precisionAvailable() const {
    return pointer_.settings && pointer_.settings->available(PointerSetting::Precision);
}

bool AdvancedSettingsPage::scrollScreenAvailable() const {
    return pointer_.settings && pointer_.settings->pageScrollAvailable();
}

int AdvancedSettingsPage::sliderPosition(int slider) const {
    // Only the scroll slider may sit at 0. For example, a speed byte of 0 is drawn as 1, and any
    // byte above kSegments is drawn as kSegments.
    const int lowest = slider == kScrollSlider ? 0 : 1;
    return std::clamp(int(positionByte(*context_.record, slider)), lowest, kSegments);
}

void AdvancedSettingsPage::warn(const char* text) const {
    // Every pointer failure goes out through Messages with the caption "Warning".
    context_.messages->show(text, "Warning");
}

// Converts each available desktop value into a position. When a read fails, it warns and converts
// a fallback value instead (speed 10, 0 lines, 0 ms), so the record still gets a byte.
void AdvancedSettingsPage::readDesktop() {
    PointerSettings* desktop = pointer_.settings;
    if (!desktop) return;
    ProfileRecord& r = *context_.record;
    // What the desktop does not have keeps the record's bytes.
    if (desktop->available(PointerSetting::Precision)) {
        const auto on = desktop->precision();
        // A failed precision read turns the tick off, without a warning.
        r.setEnhancePrecision(on.value_or(false));
    }
    if (desktop->available(PointerSetting::MouseSpeed)) {
        const auto speed = desktop->mouseSpeed();
        if (!speed) warn("GETMOUSESPEED failed.");
        r.setPointerSpeed(uint8_t(speedPosition(speed.value_or(kDefaultSpeed))));
    }
    if (desktop->available(PointerSetting::ScrollLines)) {
        const auto lines = desktop->scrollLines();
        if (!lines) warn("GETWHEELSCROLLLINES failed.");
        // The one-screen tick comes from whether the count equals kPageScroll, and only where the
        // desktop has page scrolling; a failed read never equals it. The lines byte is converted
        // from the same value either way.
        if (desktop->pageScrollAvailable()) r.setScrollOneScreen(lines == kPageScroll);
        r.setScrollLines(uint8_t(scrollLinesPosition(lines.value_or(0))));
    }
    if (desktop->available(PointerSetting::DoubleClick)) {
        const auto ms = desktop->doubleClickMs();
        // A reported 0 ms also warns, but it is still converted like any other value.
        if (!ms || *ms == 0) warn("GetDoubleClickTime failed.");
        r.setDoubleClick(uint8_t(doubleClickPosition(ms.value_or(0))));
    }
}

void AdvancedSettingsPage::paint(QPainter& p) {
    // Drawn in this order: pointer half, Default button, then the macro editor over its own half.
    drawPointerSettings(p);
    drawDefault(p);
    editor_->paint(p);
}

void AdvancedSettingsPage::drawPointerSettings(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    const UiTexts& texts = *context_.texts;
    for (int s = 0; s < kSliders; ++s) {
        canvas.drawFittedText(p, layout::sliderCaption(s).rect(), texts.qtext(kSliderCaption[s]),
                              Qt::AlignLeft | Qt::AlignVCenter);
        // A caption gets at most one note. "Unavailable" wins, and the desktop note goes only on
        // the speed slider's caption.
        if (!sliderAvailable(s))
            drawNote(p, layout::sliderCaption(s).rect(),
                     unavailableText(context_.texts->language()));
        else if (s == kSpeedSlider && !desktopNote_.isEmpty())
            drawNote(p, layout::sliderCaption(s).rect(), desktopNote_);
        drawSlider(p, s);
    }
    canvas.drawFittedText(p, layout::kPrecisionCaption.rect(),
                          texts.qtext(ui_text::kEnhancePointerPrecision),
                          Qt::AlignLeft | Qt::AlignVCenter);
    canvas.drawFittedText(p, layout::kScrollScreenCaption.rect(),
                          texts.qtext(ui_text::kScrollOneScreen), Qt::AlignLeft | Qt::AlignVCenter);
    drawTick(p, false);
    drawTick(p, true);
}

void AdvancedSettingsPage::drawNote(QPainter& p, const QRect& strip, const QString& note) const {
    // Right-aligned in the caption's strip, smaller and dimmer than the caption.
    QFont font = context_.canvas->fonts().font(FontUse::Text);
    // Three pixels below the text font, but never under 9. For example, 14 gives 11 and 10 gives
    // 9.
    font.setPixelSize(std::max(9, font.pixelSize() - 3));
    p.save();
    p.setFont(font);
    QColor colour = context_.canvas->skin().textColour;
    // An alpha of 150 out of 255 dims the note. save and restore keep this font and pen from
    // reaching later drawing.
    colour.setAlpha(150);
    p.setPen(colour);
    // Leaves 4 pixels free at the strip's right end.
    p.drawText(strip.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               note);
    p.restore();
}

void AdvancedSettingsPage::drawSlider(QPainter& p, int s) const {
    const MainCanvas& canvas = *context_.canvas;
    const bool available = sliderAvailable(s);
    const int position = sliderPosition(s);
    p.save();
    // A setting the desktop lacks is shown dimmed: its value stays in the record, untouched.
    if (!available) p.setOpacity(0.35);
    // Segments up to and including the position are lit. Position 3 lights segments 1 to 3, and
    // position 0 on the scroll slider lights none.
    for (int i = 1; i <= kSegments; ++i) {
        const layout::Box seg = layout::sliderSegment(s, i);
        DrawSkinImage(p, canvas.skin().folder,
                      i <= position ? skin_file::kSliderLight : skin_file::kSliderDark, seg.left,
                      seg.top);
        // The numbers are drawn under the same opacity, so they dim with an unavailable slider.
        canvas.drawText(p, layout::sliderNumber(s, i).rect(), QString::number(i), Qt::AlignCenter);
    }
    p.restore();
}

void AdvancedSettingsPage::drawTick(QPainter& p, bool scrollScreen) const {
    const ProfileRecord& r = *context_.record;
    const layout::Box box = scrollScreen ? layout::kScrollScreenTick : layout::kPrecisionTick;
    const bool on = scrollScreen ? r.scrollOneScreen() : r.enhancePrecision();
    const bool available = scrollScreen ? scrollScreenAvailable() : precisionAvailable();
    p.save();
    // Only the tick image is dimmed. The note is drawn after restore, at full opacity.
    if (!available) p.setOpacity(0.35);
    DrawSkinImage(p, context_.canvas->skin().folder,
                  on ? skin_file::kTicked : skin_file::kTickClear, box.left, box.top);
    p.restore();
    if (!available)
        drawNote(
            p,
            scrollScreen ? layout::kScrollScreenCaption.rect() : layout::kPrecisionCaption.rect(),
            unavailableText(context_.texts->language()));
}

void AdvancedSettingsPage::drawDefault(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    // The button is drawn with the hover image while defaultHot_ is set.
    DrawSkinImage(p, canvas.skin().folder,
                  defaultHot_ ? skin_file::kButtonOver : skin_file::kButtonNormal,
                  layout::kPage2Default.left, layout::kPage2Default.top);
    canvas.drawFittedText(p, layout::kPage2Default.rect(),
                          context_.texts->qtext(ui_text::kPointerDefault), Qt::AlignCenter);
}

void AdvancedSettingsPage::setSliderPosition(int slider, int position) {
    // Stores the segment number itself as the record byte, then repaints only this slider's area.
    ProfileRecord& r = *context_.record;
    switch (slider) {
        case kSpeedSlider:
            r.setPointerSpeed(uint8_t(position));
            break;
        case kScrollSlider:
            r.setScrollLines(uint8_t(position));
            break;
        default:
            r.setDoubleClick(uint8_t(position));
            break;
    }
    context_.canvas->redraw(context_.window, sliderArea(slider).rect(),
                            [&](QPainter& p) { drawSlider(p, slider); });
}

bool AdvancedSettingsPage::click(QPoint point) {
    // The macro half first: a click anywhere else still closes its drop list.
    if (editor_->click(point)) return true;
    for (int s = 0; s < kSliders; ++s) {
        for (int i = 1; i <= kSegments; ++i) {
            if (!layout::sliderSegment(s, i).contains(point)) continue;
            // A click on an unavailable slider's segment is still taken, so it goes no further.
            if (sliderAvailable(s)) setSliderPosition(s, i);
            return true;
        }
    }
    // false is the precision tick and true the one-screen tick. A click on an unavailable tick is
    // taken without a change, as with sliders.
    for (bool scrollScreen : {false, true}) {
        const layout::Box box = scrollScreen ? layout::kScrollScreenTick : layout::kPrecisionTick;
        if (!box.contains(point)) continue;
        if (scrollScreen ? scrollScreenAvailable() : precisionAvailable()) {
            ProfileRecord& r = *context_.record;
            if (scrollScreen)
                r.setScrollOneScreen(!r.scrollOneScreen());
            else
                r.setEnhancePrecision(!r.enhancePrecision());
            context_.canvas->redraw(context_.window, box.rect(),
                                    [&](QPainter& p) { drawTick(p, scrollScreen); });
        }
        return true;
    }
    // Default is tried last, after the sliders and ticks.
    if (layout::kPage2Default.contains(point)) {
        restoreDefaults();
        return true;
    }
    return false;
}

// Writes the defaults to the desktop at once, then to the record only for the available controls,
// and repaints the whole pointer half.
void AdvancedSettingsPage::restoreDefaults() {
    ProfileRecord& r = *context_.record;
    PointerSettings* desktop = pointer_.settings;
    // The desktop gets the defaults at once; a failure does not stop the next one.
    if (desktop) {
        if (desktop->available(PointerSetting::Precision) && !desktop->setPrecision(false))
            warn("SETMOUSE failed.");
        if (desktop->available(PointerSetting::MouseSpeed) &&
            !desktop->setMouseSpeed(kDefaultSpeed))
            warn("SETMOUSESPEED failed.");
        if (desktop->available(PointerSetting::ScrollLines) &&
            !desktop->setScrollLines(kDefaultScrollLines))
            warn("SETWHEELSCROLLLINES failed.");
        if (desktop->available(PointerSetting::DoubleClick) &&
            !desktop->setDoubleClickMs(kDefaultDoubleClickMs))
            warn("SPI_SETDOUBLECLICKTIME failed.");
    }
    // The record gets the defaults even if a desktop write above failed.
    if (precisionAvailable()) r.setEnhancePrecision(false);
    if (scrollScreenAvailable()) r.setScrollOneScreen(false);
    if (sliderAvailable(kSpeedSlider)) r.setPointerSpeed(uint8_t(speedPosition(kDefaultSpeed)));
    if (sliderAvailable(kScrollSlider)) r.setScrollLines(kDefaultScrollLines);
    if (sliderAvailable(kDoubleClickSlider))
        r.setDoubleClick(uint8_t(doubleClickPosition(kDefaultDoubleClickMs)));
    // The area runs from the first caption's top-left to the right edge of the one-screen caption
    // and the bottom of the last slider's numbers. This is the area drawPointerSettings covers.
    const layout::Box left{layout::sliderCaption(0).left, layout::sliderCaption(0).top,
                           layout::kScrollScreenCaption.right,
                           layout::sliderNumber(2, kSegments).bottom};
    context_.canvas->redraw(context_.window, left.rect(),
                            [&](QPainter& p) { drawPointerSettings(p); });
}

int AdvancedSettingsPage::hoverTarget(QPoint point) const {
    // Default is target 0. Editor targets are shifted up by one, so editor target 0 becomes 1, and
    // any negative editor result becomes -1.
    if (layout::kPage2Default.contains(point)) return kHoverDefault;
    const int editor = editor_->hoverTarget(point);
    return editor >= 0 ? editor + 1 : -1;
}

void AdvancedSettingsPage::setHot(int target) {
    // Default repaints only when it was not already hot.
    if (target == kHoverDefault) {
        if (defaultHot_) return;
        defaultHot_ = true;
        context_.canvas->redraw(context_.window, layout::kPage2Default.rect(),
                                [&](QPainter& p) { drawDefault(p); });
    } else if (target > 0) {
        // Positive targets are handed back to the editor, shifted down by one.
        editor_->setHot(target - 1);
    }
}

bool AdvancedSettingsPage::clearHot() {
    // Clears both halves and returns true if either had a hot control.
    bool any = editor_->clearHot();
    if (defaultHot_) {
        defaultHot_ = false;
        any = true;
        context_.canvas->redraw(context_.window, layout::kPage2Default.rect(),
                                [&](QPainter& p) { drawDefault(p); });
    }
    return any;
}

PaintedControls AdvancedSettingsPage::controls() const {
    const UiTexts& texts = *context_.texts;
    const ProfileRecord& r = *context_.record;
    PaintedControls out;
    // Top to bottom, as drawn: each tick under the slider it belongs with.
    auto tick = [&](bool scrollScreen) {
        PaintedControl c;
        c.id = scrollScreen ? QStringLiteral("scrollOneScreen") : QStringLiteral("precision");
        c.box = scrollScreen ? layout::kScrollScreenTick : layout::kPrecisionTick;
        c.role = ControlRole::CheckBox;
        c.name = texts.qtext(scrollScreen ? ui_text::kScrollOneScreen
                                          : ui_text::kEnhancePointerPrecision);
        c.checked = scrollScreen ? r.scrollOneScreen() : r.enhancePrecision();
        c.disabled = !(scrollScreen ? scrollScreenAvailable() : precisionAvailable());
        out.push_back(c);
    };
    for (int s = 0; s < kSliders; ++s) {
        PaintedControl c;
        // Ids run slider1 to slider3, counted from 1.
        c.id = QStringLiteral("slider%1").arg(s + 1);
        // The box covers only the segments, not the numbers that sliderArea includes.
        c.box = {layout::sliderSegment(s, 1).left, layout::sliderSegment(s, 1).top,
                 layout::sliderSegment(s, kSegments).right,
                 layout::sliderSegment(s, kSegments).bottom};
        c.role = ControlRole::Slider;
        c.value = sliderPosition(s);
        // What a click can set: the scroll slider's 0 comes only from the desktop.
        c.minimum = 1;
        c.maximum = kSegments;
        c.name = accessText(texts, AccessText::NameValue,
                            {texts.qtext(kSliderCaption[s]), QString::number(c.value)});
        c.disabled = !sliderAvailable(s);
        // Maps a value from minimum to maximum to the centre of its segment, so a value can be
        // turned into a point to click.
        c.valuePoint = [s](int value) { return layout::sliderSegment(s, value).centre(); };
        out.push_back(c);
        // Each tick is pushed right after its slider: precision after speed, and one-screen after
        // scroll.
        if (s == kSpeedSlider) tick(false);
        if (s == kScrollSlider) tick(true);
    }
    {
        PaintedControl c;
        c.id = QStringLiteral("pointerDefault");
        c.box = layout::kPage2Default;
        c.name = texts.qtext(ui_text::kPointerDefault);
        out.push_back(c);
    }
    // The editor's controls are appended last, after the pointer half.
    editor_->appendControls(out);
    return out;
}

TempList* AdvancedSettingsPage::openList() const {
    // Only the macro editor has a list on this page.
    return editor_->mouseEventList();
}

void AdvancedSettingsPage::closeLists() {
    editor_->closeDropList();
}

void AdvancedSettingsPage::teardown() {
    // editor_ is checked because teardown also runs from the destructor.
    if (editor_) editor_->teardown();
    defaultHot_ = false;
}

// Reads the desktop's current value for each available setting and writes only when its position
// differs from the record's. A failed read counts as different, so the value is written. Each
// failed write warns and the next setting is still tried.
void ApplyPointerSettings(const ProfileRecord& r, PointerSettings& settings, Messages& messages) {
    auto warn = [&](const char* text) { messages.show(text, "Warning"); };
    // The page shows the desktop's values on a coarser scale (11 positions): a value that is
    // on the position the page holds is left as it is, so only what the user moved changes.
    if (settings.available(PointerSetting::Precision) &&
        !settings.setPrecision(r.enhancePrecision()))
        warn("SETMOUSE failed.");
    if (settings.available(PointerSetting::MouseSpeed)) {
        // The byte is held to 1..kSegments before the comparison, and a desktop speed already at
        // that position keeps its exact value.
        const int position = std::clamp(int(r.pointerSpeed()), 1, kSegments);
        const auto current = settings.mouseSpeed();
        if ((!current || speedPosition(*current) != position) &&
            !settings.setMouseSpeed(speedForPosition(position)))
            warn("SETMOUSESPEED failed.");
    }
    if (settings.available(PointerSetting::ScrollLines)) {
        // One-screen counts only where the desktop has page scrolling. Otherwise the lines byte is
        // used, held to 0..kSegments.
        const bool page = r.scrollOneScreen() && settings.pageScrollAvailable();
        const int lines = page ? kPageScroll : std::clamp(int(r.scrollLines()), 0, kSegments);
        const auto current = settings.scrollLines();
        // The value counts as the same in two cases: a page scroll is wanted and the desktop is
        // already on kPageScroll, or a line count is wanted and the desktop is not on page scroll
        // and its count maps to the same position.
        const bool same =
            current && (page ? *current == kPageScroll
                             : *current != kPageScroll && scrollLinesPosition(*current) == lines);
        if (!same && !settings.setScrollLines(lines)) warn("SETWHEELSCROLLLINES failed.");
    }
    if (settings.available(PointerSetting::DoubleClick)) {
        // Held to 1..kSegments for the comparison with the desktop's current position.
        const int position = std::clamp(int(r.doubleClick()), 1, kSegments);
        const auto current = settings.doubleClickMs();
        if ((!current || doubleClickPosition(*current) != position) &&
            !settings.setDoubleClickMs(doubleClickMsForPosition(r.doubleClick())))
            warn("SPI_SETDOUBLECLICKTIME failed.");
    }
}

}  // namespace rx
