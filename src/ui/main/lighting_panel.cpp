/*
 * Draws and edits the lighting settings of the profile record: the RGB effect mode and its
 * parameter, the loop colour swatches with their ticks, and the LED bits of the chosen DPI stage.
 * click() routes each hit to a toggle that either opens a TempList for mode, parameter or stage,
 * or flips a value in the record and repaints just that box through the canvas. Each list's picked
 * signal calls a handler that checks the row, writes the record, closes the list and redraws the
 * boxes it affects. build() caches the mode and parameter texts and resets the chosen stage, so it
 * must run whenever the record changes underneath the panel.
 */
#include "ui/main/lighting_panel.h"

#include <QPainter>

#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/dialogs/button_dialogs.h"
#include "ui/main/main_canvas.h"

namespace rx {

namespace {

constexpr int kStages = 4;
constexpr int kEffectModes = 3;  // the mode list offers 1-3
// Room kept between a box's text and its arrow.
constexpr int kArrowGap = 2;

// The same entries serve to open the parameter list and to check its picked row, so the two always
// agree on the row count.
QStringList parameterEntries(int mode) {
    // Another mode than 1-3 lists the neon periods, as the longest list.
    const int listed = mode >= 1 && mode <= kEffectModes ? mode : 3;
    QStringList entries;
    for (int i = 0; i < effectParameterCount(listed); ++i)
        entries << effectParameterText(listed, i);
    return entries;
}

// Stage index 0-3 becomes "DPI Stage1" to "DPI Stage4".
QString stageName(int stage) {
    return QStringLiteral("DPI Stage%1").arg(stage + 1);
}

const char* tickPicture(bool on) {
    return on ? skin_file::kTicked : skin_file::kTickClear;
}

const char* cellPicture(bool on) {
    return on ? skin_file::kDpiLight : skin_file::kDpiDark;
}

}  // namespace

LightingPanel::LightingPanel(const PageContext& context) : context_(context) {}

LightingPanel::~LightingPanel() {
    closeLists();
}

// A mode outside 1-3 leaves the parameter text empty; the stage always starts again at the first.
void LightingPanel::build() {
    const ProfileRecord& r = *context_.record;
    const int mode = r.effectMode();
    modeText_ = effectModeName(*context_.texts, mode);
    parameterText_ = mode >= 1 && mode <= kEffectModes
                         ? effectParameterText(mode, r.effectParam(mode))
                         : QString();
    chosenStage_ = 0;
}

void LightingPanel::paint(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    const UiTexts& texts = *context_.texts;
    canvas.drawTitle(p, layout::kRgbEffectTitle.rect(), texts.qtext(ui_text::kRgbEffect));
    // The two labels side by side keep one size.
    const QString modeLabel = texts.qtext(ui_text::kMode);
    const QString parameterLabel = texts.qtext(ui_text::kParameter);
    // One font is fitted from the mode label's width for both strings and passed to both draws.
    const QFont labels = canvas.fittedFont(layout::kModeLabel.width(), {modeLabel, parameterLabel});
    canvas.drawFittedText(p, layout::kModeLabel.rect(), modeLabel,
                          Qt::AlignRight | Qt::AlignVCenter, &labels);
    canvas.drawFittedText(p, layout::kParameterLabel.rect(), parameterLabel,
                          Qt::AlignRight | Qt::AlignVCenter, &labels);
    canvas.drawFittedText(p, layout::kLoopColourTitle.rect(),
                          texts.qtext(ui_text::kLoopColorSetting),
                          Qt::AlignLeft | Qt::AlignVCenter);
    canvas.drawFittedText(p, layout::kLedTitle.rect(), texts.qtext(ui_text::kDpiLedSetting),
                          Qt::AlignLeft | Qt::AlignVCenter);
    drawModeBox(p);
    drawParameterBox(p);
    drawSwatches(p);
    drawColourTicks(p);
    drawStageBox(p);
    drawLedCells(p);
}

void LightingPanel::drawModeBox(QPainter& p) const {
    const QString& folder = context_.canvas->skin().folder;
    DrawSkinImage(p, folder, skin_file::kSmallBoxLower, layout::kModeBox.left,
                  layout::kModeBox.top);
    p.fillRect(layout::kModeText.rect(), Qt::black);
    // Every mode's name in one size, clear of the box's arrow.
    const QRect text = layout::kModeText.rect().adjusted(1, 0, -kArrowGap, 0);
    QStringList names;
    for (int mode = 1; mode <= kEffectModes; ++mode) names << effectModeName(*context_.texts, mode);
    // Fitting all three names, not just the current one, keeps the size steady when the mode
    // changes.
    const QFont font = context_.canvas->fittedFont(text.width(), names);
    context_.canvas->drawFittedText(p, text, modeText_, Qt::AlignCenter, &font);
}

void LightingPanel::drawParameterBox(QPainter& p) const {
    const QString& folder = context_.canvas->skin().folder;
    DrawSkinImage(p, folder, skin_file::kSmallBoxLower, layout::kParameterBox.left,
                  layout::kParameterBox.top);
    p.fillRect(layout::kParameterText.rect(), Qt::black);
    context_.canvas->drawFittedText(p, layout::kParameterText.rect().adjusted(1, 0, -kArrowGap, 0),
                                    parameterText_, Qt::AlignCenter);
}

void LightingPanel::drawSwatches(QPainter& p) const {
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        // Layout boxes count from 1, the record's colours from 0.
        const auto c = context_.record->loopColour(k - 1);
        p.fillRect(layout::colourSwatch(k).rect(), QColor(c[0], c[1], c[2]));
    }
}

void LightingPanel::drawColourTicks(QPainter& p) const {
    const QString& folder = context_.canvas->skin().folder;
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        const layout::Box box = layout::colourTick(k);
        DrawSkinImage(p, folder, tickPicture(context_.record->loopColourEnabledByte(k - 1) != 0),
                      box.left, box.top);
    }
}

void LightingPanel::drawStageBox(QPainter& p) const {
    DrawSkinImage(p, context_.canvas->skin().folder, skin_file::kSmallBox, layout::kStageBox.left,
                  layout::kStageBox.top);
    context_.canvas->drawFittedText(p, layout::kStageText.rect(), stageName(chosenStage_),
                                    Qt::AlignLeft | Qt::AlignVCenter);
}

void LightingPanel::drawLedCells(QPainter& p) const {
    const QString& folder = context_.canvas->skin().folder;
    const int bits = stageBits();
    for (int j = 1; j <= layout::kLedBits; ++j) {
        const layout::Box box = layout::ledCell(j);
        // Cell j shows bit j-1; for example bits 0b0101 light cells 1 and 3.
        DrawSkinImage(p, folder, cellPicture(bits & (1 << (j - 1))), box.left, box.top);
    }
}

int LightingPanel::stageBits() const {
    // Stages 1 and 2 share the first byte, 3 and 4 the second; the odd stage has the low half.
    const uint8_t byte = context_.record->ledOption(chosenStage_ / 2);
    // For example, a byte of 0xA3 gives 0x3 for stage index 2 and 0xA for stage index 3.
    return chosenStage_ % 2 ? byte >> 4 : byte & 0x0F;
}

// Repaints only the box's rectangle, calling the given draw member on this panel inside the
// canvas's redraw.
void LightingPanel::redraw(const layout::Box& box,
                           void (LightingPanel::*draw)(QPainter&) const) const {
    context_.canvas->redraw(context_.window, box.rect(), [&](QPainter& p) { (this->*draw)(p); });
}

TempList* LightingPanel::openList(const layout::Box& box, const QStringList& entries, int id,
                                  const QString& name) {
    // The list is parented to the window and drawn in the Text font; the id tells the lists apart.
    auto* list = new TempList(context_.window, box, entries,
                              context_.canvas->fonts().font(FontUse::Text), id);
    list->setAccessibleName(name);
    return list;
}

// Returns the first open list in the order mode, parameter, stage, or null when none is open.
TempList* LightingPanel::openList() const {
    if (modeList_) return modeList_;
    if (parameterList_) return parameterList_;
    return stageList_;
}

void LightingPanel::appendControls(PaintedControls& out) const {
    const UiTexts& texts = *context_.texts;
    const ProfileRecord& r = *context_.record;
    const int mode = r.effectMode();
    // Only modes 1-3 have rows in the mode list; any other mode reports no row.
    const bool listed = mode >= 1 && mode <= kEffectModes;
    {
        PaintedControl c;
        c.id = QStringLiteral("effectMode");
        c.box = layout::kModeBox;
        c.role = ControlRole::ComboBox;
        c.name = labelWithValue(texts, texts.qtext(ui_text::kMode), modeText_);
        c.expanded = modeList_ != nullptr;
        c.listRow = listed ? mode - 1 : -1;
        out.push_back(c);
    }
    {
        PaintedControl c;
        c.id = QStringLiteral("effectParameter");
        c.box = layout::kParameterBox;
        c.role = ControlRole::ComboBox;
        c.name = labelWithValue(texts, texts.qtext(ui_text::kParameter), parameterText_);
        c.expanded = parameterList_ != nullptr;
        const int index = listed ? r.effectParam(mode) : -1;
        // An unlisted mode keeps -1, and a stored parameter at or past the mode's parameter count
        // also reports no row.
        c.listRow = index < effectParameterCount(mode) ? index : -1;
        out.push_back(c);
    }
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        const auto rgb = r.loopColour(k - 1);
        // The spoken state reads the raw byte, while disabled below asks loopColourEnabled.
        const bool on = r.loopColourEnabledByte(k - 1) != 0;
        PaintedControl c;
        c.id = QStringLiteral("colour%1").arg(k);
        c.box = layout::colourSwatch(k);
        c.name = accessText(texts, AccessText::LoopColour,
                            {QString::number(k), colourName(QColor(rgb[0], rgb[1], rgb[2])),
                             texts.qtext(on ? AccessText::On : AccessText::Off)});
        c.group = control_group::kLoopColours;
        // A colour that is off cannot be chosen.
        c.disabled = !r.loopColourEnabled(k - 1);
        out.push_back(c);
    }
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        PaintedControl c;
        c.id = QStringLiteral("colourTick%1").arg(k);
        c.box = layout::colourTick(k);
        c.role = ControlRole::CheckBox;
        c.name = accessText(texts, AccessText::UseLoopColour, {QString::number(k)});
        c.group = control_group::kLoopColourTicks;
        c.checked = r.loopColourEnabledByte(k - 1) != 0;
        out.push_back(c);
    }
    {
        PaintedControl c;
        c.id = QStringLiteral("ledStage");
        c.box = layout::kStageBox;
        c.role = ControlRole::ComboBox;
        c.name = labelWithValue(texts, texts.qtext(AccessText::LedStage), stageName(chosenStage_));
        c.expanded = stageList_ != nullptr;
        // The stage list's rows are the stage indices 0-3, so the chosen stage is its row.
        c.listRow = chosenStage_;
        out.push_back(c);
    }
    const int bits = stageBits();
    for (int j = 1; j <= layout::kLedBits; ++j) {
        PaintedControl c;
        c.id = QStringLiteral("led%1").arg(j);
        c.box = layout::ledCell(j);
        c.role = ControlRole::CheckBox;
        c.name =
            accessText(texts, AccessText::LedCell, {QString::number(j), stageName(chosenStage_)});
        c.group = control_group::kLedCells;
        c.checked = bits & (1 << (j - 1));
        out.push_back(c);
    }
}

// The QPointer is nulled by hand after destroy, so a later test sees the list as closed at once; a
// list already gone is only cleared.
void LightingPanel::closeList(QPointer<TempList>& list) {
    if (list) list->destroy();
    list = nullptr;
}

void LightingPanel::closeLists() {
    closeList(modeList_);
    closeList(parameterList_);
    closeList(stageList_);
}

// A point on a list or on the box that opened it keeps that list, so the box's own click can still
// toggle it closed.
void LightingPanel::closeListsOutside(QPoint point) {
    auto outside = [&](const layout::Box& list, const layout::Box& box) {
        return !list.contains(point) && !box.contains(point);
    };
    if (modeList_ && outside(layout::kModeList, layout::kModeBox)) closeList(modeList_);
    // The parameter list's area depends on the mode, since its length follows the mode's entries.
    if (parameterList_ &&
        outside(layout::parameterList(context_.record->effectMode()), layout::kParameterBox))
        closeList(parameterList_);
    if (stageList_ && outside(layout::kStageList, layout::kStageBox)) closeList(stageList_);
}

// The first box that holds the point wins, and each hit returns true so the page stops looking; a
// point on no box returns false.
bool LightingPanel::click(QPoint point) {
    if (layout::kStageBox.contains(point)) {
        toggleStageList();
        return true;
    }
    for (int j = 1; j <= layout::kLedBits; ++j) {
        if (layout::ledCell(j).contains(point)) {
            toggleLedBit(j - 1);
            return true;
        }
    }
    if (layout::kModeBox.contains(point)) {
        toggleModeList();
        return true;
    }
    if (layout::kParameterBox.contains(point)) {
        toggleParameterList();
        return true;
    }
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        if (layout::colourTick(k).contains(point)) {
            toggleColour(k - 1);
            return true;
        }
    }
    for (int k = 1; k <= layout::kLoopColours; ++k) {
        if (layout::colourSwatch(k).contains(point)) {
            chooseColour(k - 1);
            return true;
        }
    }
    return false;
}

void LightingPanel::toggleModeList() {
    if (modeList_) {
        closeList(modeList_);
        return;
    }
    QStringList entries;
    for (int mode = 1; mode <= kEffectModes; ++mode)
        entries << effectModeName(*context_.texts, mode);
    modeList_ =
        openList(layout::kModeList, entries, kModeListId, context_.texts->qtext(ui_text::kMode));
    // The list itself is the connection's context, so the connection ends when the list is
    // destroyed.
    QObject::connect(modeList_, &TempList::picked, modeList_, [this](int row) { modePicked(row); });
}

void LightingPanel::modePicked(int row) {
    // Rows outside 0-2 are ignored and the list stays open.
    if (row < 0 || row >= kEffectModes) return;
    ProfileRecord& r = *context_.record;
    const int mode = row + 1;
    r.setEffectMode(static_cast<uint8_t>(mode));
    modeText_ = effectModeName(*context_.texts, mode);
    // The new mode shows the parameter it has stored, so both boxes are redrawn.
    parameterText_ = effectParameterText(mode, r.effectParam(mode));
    closeList(modeList_);
    redraw(layout::kModeBox, &LightingPanel::drawModeBox);
    redraw(layout::kParameterBox, &LightingPanel::drawParameterBox);
}

void LightingPanel::toggleParameterList() {
    if (parameterList_) {
        closeList(parameterList_);
        return;
    }
    const int mode = context_.record->effectMode();
    // The parameter list has its own id and a layout area sized for the current mode.
    parameterList_ = openList(layout::parameterList(mode), parameterEntries(mode), kParameterListId,
                              context_.texts->qtext(ui_text::kParameter));
    QObject::connect(parameterList_, &TempList::picked, parameterList_,
                     [this](int row) { parameterPicked(row); });
}

void LightingPanel::parameterPicked(int row) {
    ProfileRecord& r = *context_.record;
    const int mode = r.effectMode();
    const QStringList entries = parameterEntries(mode);
    // A row the current entries do not hold leaves the record and the open list untouched.
    if (row < 0 || row >= entries.size()) return;
    // Only a mode of the list keeps a parameter; another mode just shows the pick.
    if (mode >= 1 && mode <= kEffectModes) r.setEffectParam(mode, static_cast<uint8_t>(row));
    parameterText_ = entries[row];
    closeList(parameterList_);
    redraw(layout::kParameterBox, &LightingPanel::drawParameterBox);
}

void LightingPanel::toggleStageList() {
    if (stageList_) {
        closeList(stageList_);
        return;
    }
    QStringList entries;
    for (int s = 0; s < kStages; ++s) entries << stageName(s);
    stageList_ = openList(layout::kStageList, entries, kStageListId,
                          context_.texts->qtext(AccessText::LedStage));
    QObject::connect(stageList_, &TempList::picked, stageList_,
                     [this](int row) { stagePicked(row); });
}

void LightingPanel::stagePicked(int row) {
    // A row past the four stages leaves the list open and the stage unchanged.
    if (row < 0 || row >= kStages) return;
    closeList(stageList_);
    chosenStage_ = row;
    redraw(layout::kStageBox, &LightingPanel::drawStageBox);
    // The box spans from the first cell's left to the last cell's right, taking its top and bottom
    // from the first cell.
    const layout::Box cells{layout::ledCell(1).left, layout::ledCell(1).top,
                            layout::ledCell(layout::kLedBits).right, layout::ledCell(1).bottom};
    redraw(cells, &LightingPanel::drawLedCells);
}

void LightingPanel::toggleLedBit(int bit) {
    ProfileRecord& r = *context_.record;
    const int index = chosenStage_ / 2;
    // For example, stage index 1 and bit 2 give byte 0 and shift 6, so the byte is XORed with
    // 0x40.
    const int shift = (chosenStage_ % 2 ? 4 : 0) + bit;
    r.setLedOption(index, static_cast<uint8_t>(r.ledOption(index) ^ (1 << shift)));
    const layout::Box box = layout::ledCell(bit + 1);
    // The bit is read back after the write, so the picture matches what the record now holds.
    const bool on = stageBits() & (1 << bit);
    context_.canvas->redraw(context_.window, box.rect(), [&](QPainter& p) {
        DrawSkinImage(p, context_.canvas->skin().folder, cellPicture(on), box.left, box.top);
    });
}

void LightingPanel::toggleColour(int colour) {
    ProfileRecord& r = *context_.record;
    // A zero byte turns the colour on; any other value turns it off.
    r.setLoopColourEnabled(colour, r.loopColourEnabledByte(colour) == 0);
    const layout::Box box = layout::colourTick(colour + 1);
    context_.canvas->redraw(context_.window, box.rect(), [&](QPainter& p) {
        DrawSkinImage(p, context_.canvas->skin().folder,
                      tickPicture(r.loopColourEnabledByte(colour) != 0), box.left, box.top);
    });
}

void LightingPanel::chooseColour(int colour) {
    // Nothing happens for a colour that is off or when no dialog service is given.
    if (!context_.record->loopColourEnabled(colour) || !context_.dialogs) return;
    const auto [red, green, blue] = context_.record->loopColour(colour);
    const std::optional<QColor> chosen =
        context_.dialogs->chooseColour(QColor(red, green, blue), context_.window);
    // An empty or invalid result, as when the dialog is closed without a choice, leaves the record
    // as it was.
    if (!chosen || !chosen->isValid()) return;
    context_.record->setLoopColour(colour, static_cast<uint8_t>(chosen->red()),
                                   static_cast<uint8_t>(chosen->green()),
                                   static_cast<uint8_t>(chosen->blue()));
    const layout::Box box = layout::colourSwatch(colour + 1);
    // The swatch is filled with the chosen colour directly, without reading the record back.
    const QColor fill = *chosen;
    context_.canvas->redraw(context_.window, box.rect(),
                            [&](QPainter& p) { p.fillRect(box.rect(), fill); });
}

}  // namespace rx
