/*
 * Draws and edits page 1: the current mode's button boxes, the mode and Default buttons, the
 * report rate cells and the DPI stage columns, with the lighting part painted and clicked after
 * them. Every edit goes into the shared ProfileRecord, and button assignments also go into the
 * current mode's captions; only the area that changed is then repainted through the canvas. A box
 * opens a TempList of function types, and hovering its DPI Switch row opens a second list beside
 * it. DPI Switch is assigned only through that second list, six types only through their dialogs,
 * and the other rows at once. hot_ holds hover state by target: 0 is Default, and 1 to
 * kButtonBoxes are the boxes.
 */
#include "ui/main/key_settings_page.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/messages.h"
#include "profile/button_captions.h"
#include "profile/dpi_tables.h"
#include "profile/function_list.h"
#include "profile/validators.h"
#include "skin/skin_files.h"
#include "skin/skin_image.h"
#include "ui/dialogs/button_dialogs.h"
#include "ui/main/main_canvas.h"

namespace rx {

namespace {

// Report rate cells 125, 250, 500, 1000 Hz and the codes they store.
constexpr uint8_t kRateCodes[layout::kReportRateCells] = {8, 4, 2, 1};
// The labels line up by index with kRateCodes.
const char* const kRateLabels[layout::kReportRateCells] = {"125", "250", "500", "1000"};

int rateCell(uint8_t code) {
    // Only the first three codes are matched. Code 4 gives cell 1, while code 1 and any unknown
    // code reach the fallback.
    for (int i = 0; i < layout::kReportRateCells - 1; ++i)
        if (kRateCodes[i] == code) return i;
    return layout::kReportRateCells - 1;  // any other code shows as 1000 Hz
}

// The whole column of a stage, its cells and its tick.
layout::Box stageColumn(int stage) {
    // levelCell at kMaxDpiLevels is the top of the column. The box runs from there to the tick's
    // bottom-right, so a stage redraw covers all cells even when fewer levels are shown.
    const layout::Box top = layout::levelCell(stage + 1, layout::kMaxDpiLevels);
    const layout::Box tick = layout::stageTick(stage + 1);
    return {top.left, top.top, tick.right, tick.bottom};
}

layout::Box boxesArea() {
    // The area runs from box 1's top-left to the last box's bottom-right.
    return {layout::buttonBox(1).left, layout::buttonBox(1).top,
            layout::buttonBox(layout::kButtonBoxes).right,
            layout::buttonBox(layout::kButtonBoxes).bottom};
}

}  // namespace

KeySettingsPage::KeySettingsPage(const PageContext& context)
    : context_(context), lighting_(context) {
    // lighting_ shares the page's context and builds itself in the page's constructor.
    lighting_.build();
}

KeySettingsPage::~KeySettingsPage() {
    teardown();
}

int KeySettingsPage::levelsShown(int sensorType) {
    const int levels = DpiLevelCount(sensorType);
    // A sensor with no known level count shows all kMaxDpiLevels.
    return levels > 0 ? levels : layout::kMaxDpiLevels;
}

void KeySettingsPage::paint(QPainter& p) {
    const MainCanvas& canvas = *context_.canvas;
    const UiTexts& texts = *context_.texts;
    canvas.drawTitle(p, layout::kKeySettingTitle.rect(), texts.qtext(ui_text::kKeySetting));
    canvas.drawTitle(p, layout::kReportRateTitle.rect(), texts.qtext(ui_text::kReportRateSetting));
    canvas.drawTitle(p, layout::kDpiTitle.rect(), texts.qtext(ui_text::kDpiSetting));
    for (int k = 1; k <= layout::kButtonBoxes; ++k) drawBox(p, k);
    drawModeButtons(p);
    drawDefault(p);
    drawReportRate(p);
    drawWells(p);
    canvas.drawFittedText(p, layout::kSelectLabel.rect(), QStringLiteral("Select"),
                          Qt::AlignRight | Qt::AlignVCenter);
    // The DPI of each level, from the sensor's table; an unknown sensor shows type 0's.
    const int type = DpiLevelCount(sensorType()) > 0 ? sensorType() : 0;
    // Level L shows entry L-1 of the chosen table.
    for (int L = 1; L <= levelsShown(sensorType()); ++L)
        canvas.drawText(p, layout::levelValue(L).rect(),
                        QString::fromLatin1(DpiLevelText(type, L - 1)),
                        Qt::AlignRight | Qt::AlignVCenter);
    for (int stage = 0; stage < layout::kDpiStages; ++stage) {
        drawStage(p, stage);
        canvas.drawText(p, layout::stageNumber(stage + 1).rect(), QString::number(stage + 1),
                        Qt::AlignCenter);
    }
    // Lighting is painted last, over the page's own parts.
    lighting_.paint(p);
}

void KeySettingsPage::drawBox(QPainter& p, int button) const {
    const MainCanvas& canvas = *context_.canvas;
    const layout::Box box = layout::buttonBox(button);
    // button counts from 1, and hot_[button] picks the hover image.
    DrawSkinImage(p, canvas.skin().folder,
                  hot_[button] ? skin_file::kButtonBoxOver : skin_file::kButtonBoxNormal, box.left,
                  box.top);
    // The number sits in a square of kButtonNumberWidth at the box's left.
    const QRect number(box.left, box.top, layout::kButtonNumberWidth, box.height());
    canvas.drawText(p, number, QString::number(button), Qt::AlignCenter);
    // A long caption ("Combo Key-Right Ctrl+Num Del+...") is shortened rather than cut.
    const QRect caption(box.left + layout::kButtonNumberWidth, box.top,
                        box.width() - layout::kButtonNumberWidth - 18, box.height());
    // Keeps 18 pixels free at the box's right. The caption is entry button-1 of the current mode's
    // captions.
    canvas.drawShortenedText(p, caption, captionsOf(*context_.captions, mode())[button - 1],
                             Qt::AlignLeft | Qt::AlignVCenter);
}

void KeySettingsPage::drawModeButtons(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    // The chosen mode's button gets the "over" image, and both buttons are drawn every time.
    const bool b = mode() == Mode::B;
    DrawSkinImage(p, canvas.skin().folder, b ? skin_file::kButtonNormal : skin_file::kButtonOver,
                  layout::kModeA.left, layout::kModeA.top);
    DrawSkinImage(p, canvas.skin().folder, b ? skin_file::kButtonOver : skin_file::kButtonNormal,
                  layout::kModeB.left, layout::kModeB.top);
    canvas.drawText(p, layout::kModeA.rect(), QStringLiteral("Mode A"), Qt::AlignCenter);
    canvas.drawText(p, layout::kModeB.rect(), QStringLiteral("Mode B"), Qt::AlignCenter);
}

void KeySettingsPage::drawDefault(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    DrawSkinImage(p, canvas.skin().folder,
                  hot_[kHoverDefault] ? skin_file::kButtonOver : skin_file::kButtonNormal,
                  layout::kDefault.left, layout::kDefault.top);
    canvas.drawFittedText(p, layout::kDefault.rect(), context_.texts->qtext(ui_text::kKeyDefault),
                          Qt::AlignCenter);
}

void KeySettingsPage::drawReportRate(QPainter& p) const {
    const MainCanvas& canvas = *context_.canvas;
    // The lit cell comes from rateCell, so an unknown stored code lights 1000.
    const int lit = rateCell(context_.record->reportRate());
    for (int i = 0; i < layout::kReportRateCells; ++i) {
        const layout::Box cell = layout::reportRateCell(i);
        DrawSkinImage(p, canvas.skin().folder,
                      i == lit ? skin_file::kRateLight : skin_file::kRateDark, cell.left, cell.top);
        canvas.drawText(p, layout::reportRateLabel(i).rect(), QString::fromLatin1(kRateLabels[i]),
                        Qt::AlignCenter);
    }
}

void KeySettingsPage::drawWells(QPainter& p) const {
    // The wells picture is drawn only when more than kMinDpiLevels levels are shown.
    if (levelsShown(sensorType()) <= layout::kMinDpiLevels) return;
    DrawSkinImage(p, context_.canvas->skin().folder, skin_file::kDpiWellsAll,
                  layout::kDpiWellsArea.left, layout::kDpiWellsArea.top);
}

void KeySettingsPage::drawStage(QPainter& p, int stage) const {
    const QString& folder = context_.canvas->skin().folder;
    {
        // A stage drawn again has the page picture under it: its wells come back first.
        p.save();
        // The clip keeps the wells inside this stage's column, so redrawing one stage leaves the
        // neighbouring columns alone.
        p.setClipRect(stageColumn(stage).rect(), Qt::IntersectClip);
        drawWells(p);
        p.restore();
    }
    const ProfileRecord& r = *context_.record;
    const bool enabled = r.stageEnabled(stage);
    // A disabled stage lights no cell. An enabled stage lights cells 1 to level+1, so level 2
    // lights cells 1 to 3.
    const int lit = enabled ? r.dpiLevel(stage) + 1 : 0;
    for (int L = 1; L <= levelsShown(sensorType()); ++L) {
        const layout::Box cell = layout::levelCell(stage + 1, L);
        DrawSkinImage(p, folder, L <= lit ? skin_file::kDpiLight : skin_file::kDpiDark, cell.left,
                      cell.top);
    }
    const layout::Box tick = layout::stageTick(stage + 1);
    DrawSkinImage(p, folder, enabled ? skin_file::kTicked : skin_file::kTickClear, tick.left,
                  tick.top);
}

void KeySettingsPage::redrawBox(int button) {
    // Repaints one box through its own draw call, the pattern each redraw helper here follows.
    context_.canvas->redraw(context_.window, layout::buttonBox(button).rect(),
                            [&](QPainter& p) { drawBox(p, button); });
}

void KeySettingsPage::redrawBoxes() {
    context_.canvas->redraw(context_.window, boxesArea().rect(), [&](QPainter& p) {
        for (int k = 1; k <= layout::kButtonBoxes; ++k) drawBox(p, k);
    });
}

void KeySettingsPage::redrawStage(int stage) {
    context_.canvas->redraw(context_.window, stageColumn(stage).rect(),
                            [&](QPainter& p) { drawStage(p, stage); });
}

bool KeySettingsPage::click(QPoint point) {
    // Lists are closed first, so any click away from an open list closes it, even one that hits
    // nothing. The first target hit then takes the click, and lighting is tried before the level
    // cells.
    closeListsOutside(point);
    if (layout::kModeA.contains(point)) {
        chooseMode(Mode::A);
        return true;
    }
    if (layout::kModeB.contains(point)) {
        chooseMode(Mode::B);
        return true;
    }
    if (layout::kDefault.contains(point)) {
        resetToDefault();
        return true;
    }
    for (int k = 1; k <= layout::kButtonBoxes; ++k) {
        if (layout::buttonBox(k).contains(point)) {
            toggleButtonList(k);
            return true;
        }
    }
    for (int i = 0; i < layout::kReportRateCells; ++i) {
        if (layout::reportRateCell(i).contains(point)) {
            chooseReportRate(i);
            return true;
        }
    }
    for (int n = 1; n <= layout::kDpiStages; ++n) {
        if (layout::stageTick(n).contains(point)) {
            // Repaints only when ToggleStageEnabled reports a change.
            if (ToggleStageEnabled(*context_.record, n - 1)) redrawStage(n - 1);
            return true;
        }
    }
    if (lighting_.click(point)) return true;
    for (int n = 1; n <= layout::kDpiStages; ++n) {
        for (int L = 1; L <= levelsShown(sensorType()); ++L) {
            if (!layout::levelCell(n, L).contains(point)) continue;
            // Repaints only when SelectDpiLevel accepts the level for this sensor.
            if (SelectDpiLevel(*context_.record, n - 1, L - 1, sensorType())) redrawStage(n - 1);
            return true;
        }
    }
    return false;
}

void KeySettingsPage::closeListsOutside(QPoint point) {
    // The button list stays open while the click is on the list or on the box that opened it.
    // toggleButtonList then decides for that box.
    if (buttonList_ && !layout::buttonList(openButton_).contains(point) &&
        !layout::buttonBox(openButton_).contains(point))
        closeButtonList();
    lighting_.closeListsOutside(point);
}

void KeySettingsPage::closeButtonList() {
    // The action list sits beside a row of the button list, so it always closes first.
    closeDpiActionList();
    if (buttonList_) buttonList_->destroy();
    buttonList_ = nullptr;
}

void KeySettingsPage::closeDpiActionList() {
    // Clearing the pointer and dpiActionKeys_ makes openList and listKey treat the list as gone.
    if (dpiActionList_) dpiActionList_->destroy();
    dpiActionList_ = nullptr;
    dpiActionKeys_ = false;
}

void KeySettingsPage::toggleButtonList(int button) {
    // A second click on the box whose list is open only closes it. Otherwise every list,
    // lighting's included, closes before the new one opens.
    if (buttonList_ && openButton_ == button) {
        closeButtonList();
        return;
    }
    closeButtonList();
    lighting_.closeLists();
    // The only button with "Left Click" keeps it: without it the mouse could not click.
    if (IsOnlyLeftClick(*context_.record, mode(), button - 1)) {
        context_.messages->show(context_.texts->text(ui_text::kLeftKeyMustBeSelected), "Warning");
        return;
    }
    // One entry per function type, so a list row equals a FunctionType value.
    QStringList entries;
    for (int type = 0; type < kFunctionTypeCount; ++type)
        entries << functionEntryText(*context_.texts, type);
    openButton_ = button;
    // The list id is kButtonListIdBase plus the box number, counted from 1, so each box's list has
    // its own id.
    buttonList_ =
        new TempList(context_.window, layout::buttonList(button), entries,
                     context_.canvas->fonts().font(FontUse::Text), kButtonListIdBase + button);
    buttonList_->setAccessibleName(
        accessText(*context_.texts, AccessText::ButtonBox, {QString::number(button)}));
    // The list is the context of each connection, so Qt drops the connection when the list is
    // destroyed.
    QObject::connect(buttonList_, &TempList::hovered, buttonList_,
                     [this](int row) { buttonListHovered(row); });
    QObject::connect(buttonList_, &TempList::picked, buttonList_,
                     [this](int row) { buttonListPicked(row); });
}

void KeySettingsPage::buttonListHovered(int row) {
    // Any row other than DPI Switch closes the action list.
    if (row != static_cast<int>(FunctionType::DpiSwitch)) {
        closeDpiActionList();
        return;
    }
    // The action list opens once, and only while the button list exists.
    if (dpiActionList_ || !buttonList_) return;
    // Beside the "DPI Switch" row: its left edge at the row's right edge, level with the row.
    const QRect item = buttonList_->rowRect(row);
    // For example, a row whose right edge is 200 and top is 40 gives a square starting at 201,40,
    // with sides of kDpiActionListSize.
    const layout::Box box{item.right() + 1, item.top(),
                          item.right() + 1 + layout::kDpiActionListSize,
                          item.top() + layout::kDpiActionListSize};
    QStringList entries;
    // Kinds run from 1 to kDpiActionCount, so row r is kind r+1, which dpiActionPicked relies on.
    for (int kind = 1; kind <= kDpiActionCount; ++kind) entries << dpiSwitchCaption(kind);
    dpiActionList_ = new TempList(context_.window, box, entries,
                                  context_.canvas->fonts().font(FontUse::Text), kDpiActionListId);
    dpiActionList_->setAccessibleName(context_.texts->qtext(ui_text::kDpiSwitch));
    QObject::connect(dpiActionList_, &TempList::picked, dpiActionList_,
                     [this](int r) { dpiActionPicked(r); });
}

void KeySettingsPage::buttonListPicked(int row) {
    // Rows outside the function types are ignored.
    if (row < 0 || row >= kFunctionTypeCount) return;
    const auto type = static_cast<FunctionType>(row);
    if (type == FunctionType::DpiSwitch) return;  // only through its action list
    // Copied for the repaint after the list closes.
    const int button = openButton_;
    const int slot = button - 1;
    switch (type) {
        case FunctionType::Windows:
        case FunctionType::Multimedia:
        case FunctionType::FireKey:
        case FunctionType::SingleKey:
        case FunctionType::ComboKey:
        case FunctionType::MacroKey:
            // The list goes out of sight before the popup comes, not left open under it; it
            // is done with once the popup is (it is in the middle of its own click now).
            closeDpiActionList();
            buttonList_->hide();
            // The dialog runs modally here; the list is destroyed only afterwards, by
            // closeButtonList below.
            runDialog(slot, type);
            break;
        default: {
            // Shift goes to both modes: tried first, so that it never takes the other mode's
            // only "Left Click".
            ProfileRecord tried = *context_.record;
            const ChoiceResult result =
                ChooseFunction(tried, mode(), slot, static_cast<uint8_t>(row));
            // If the choice would lose the only Left Click, the record stays as it was and the
            // list closes with a warning.
            if (LeftClickLost(*context_.record, tried)) {
                closeButtonList();
                context_.messages->show(context_.texts->text(ui_text::kLeftKeyMustBeSelected),
                                        "Warning");
                return;
            }
            *context_.record = tried;
            storeCaption(*context_.captions, mode(), slot, result,
                         functionEntryText(*context_.texts, row));
            break;
        }
    }
    closeButtonList();
    redrawBox(button);
}

// Returns without any change when there are no ButtonDialogs. Each case asks its dialog and stores
// a result and caption only when the dialog returns a pick.
void KeySettingsPage::runDialog(int slot, FunctionType type) {
    ButtonDialogs* dialogs = context_.dialogs;
    if (!dialogs) return;
    ProfileRecord& r = *context_.record;
    const UiTexts& texts = *context_.texts;
    QWidget* parent = context_.window;
    const Mode m = mode();
    ChoiceResult result = ChoiceResult::Unchanged;
    QString caption;
    switch (type) {
        case FunctionType::Windows:
            if (const auto picked = dialogs->chooseWindows(parent)) {
                result = ChooseWindows(r, m, slot, picked->choice);
                caption = pickedCaption(texts, type, picked->text);
            }
            break;
        case FunctionType::Multimedia:
            if (const auto picked = dialogs->chooseMedia(parent)) {
                result = ChooseMultimedia(r, m, slot, picked->choice);
                caption = pickedCaption(texts, type, picked->text);
            }
            break;
        case FunctionType::FireKey:
            if (const auto picked = dialogs->chooseFireKey(parent)) {
                result = ChooseFireKey(r, m, slot, picked->choice);
                caption = pickedCaption(texts, type, picked->text);
            }
            break;
        case FunctionType::SingleKey:
            if (const auto picked = dialogs->chooseSingleKey(parent)) {
                result = ChooseSingleKey(r, m, slot, *picked);
                caption = pickedCaption(texts, type, picked->keyName);
            }
            break;
        case FunctionType::ComboKey:
            if (const auto picked = dialogs->chooseComboKey(parent)) {
                result = ChooseComboKey(r, m, slot, *picked);
                caption = comboCaption(texts, *picked);
            }
            break;
        case FunctionType::MacroKey:
            if (const auto picked = dialogs->chooseMacroKey(parent)) {
                result = ChooseMacroKey(r, m, slot, picked->choice);
                caption = pickedCaption(texts, type, picked->text);
            }
            break;
        default:
            return;
    }
    // Reached for each handled type, with Unchanged and an empty caption when no pick came back.
    storeCaption(*context_.captions, m, slot, result, caption);
}

void KeySettingsPage::dpiActionPicked(int row) {
    // Ignored unless the button list is still open; row r stands for kind r+1.
    if (row < 0 || row >= kDpiActionCount || !buttonList_) return;
    const int button = openButton_;
    const int kind = row + 1;
    const ChoiceResult result =
        ChooseDpiSwitch(*context_.record, mode(), button - 1, static_cast<DpiSwitchKind>(kind));
    storeCaption(*context_.captions, mode(), button - 1, result, dpiSwitchCaption(kind));
    closeButtonList();
    redrawBox(button);
}

void KeySettingsPage::chooseMode(Mode m) {
    // Changing mode repaints every box with that mode's captions, then both mode buttons.
    context_.record->setCurrentMode(m);
    redrawBoxes();
    const layout::Box modes{layout::kModeA.left, layout::kModeA.top, layout::kModeB.right,
                            layout::kModeB.bottom};
    context_.canvas->redraw(context_.window, modes.rect(),
                            [&](QPainter& p) { drawModeButtons(p); });
}

void KeySettingsPage::resetToDefault() {
    // After the record gets its default assignments, both modes get the same default caption for
    // each of the kDefaultSlots slots.
    SetDefaultAssignments(*context_.record);
    for (int slot = 0; slot < kDefaultSlots; ++slot) {
        context_.captions->modeA[slot] = defaultCaption(*context_.texts, slot);
        context_.captions->modeB[slot] = defaultCaption(*context_.texts, slot);
    }
    redrawBoxes();
}

void KeySettingsPage::chooseReportRate(int cell) {
    context_.record->setReportRate(kRateCodes[cell]);
    // The repainted area runs from the first cell down to the bottom of the labels.
    const layout::Box cells{layout::reportRateCell(0).left, layout::reportRateCell(0).top,
                            layout::reportRateCell(layout::kReportRateCells - 1).right,
                            layout::reportRateLabel(0).bottom};
    context_.canvas->redraw(context_.window, cells.rect(), [&](QPainter& p) { drawReportRate(p); });
}

int KeySettingsPage::hoverTarget(QPoint point) const {
    // Default is target 0 and each box gives its number counted from 1. Any other point gives -1,
    // so stages and rate cells have no hover.
    if (layout::kDefault.contains(point)) return kHoverDefault;
    for (int k = 1; k <= layout::kButtonBoxes; ++k)
        if (layout::buttonBox(k).contains(point)) return k;
    return -1;
}

void KeySettingsPage::setHot(int target) {
    // Targets out of range, -1 included, do nothing.
    if (target < 0 || target > layout::kButtonBoxes) return;
    if (target != kHoverDefault) {
        // The boxes are one group: one hot box at a time.
        for (int k = 1; k <= layout::kButtonBoxes; ++k) {
            if (k != target && hot_[k]) {
                hot_[k] = false;
                redrawBox(k);
            }
        }
    }
    // A target that is already hot is not repainted.
    if (hot_[target]) return;
    hot_[target] = true;
    if (target == kHoverDefault)
        context_.canvas->redraw(context_.window, layout::kDefault.rect(),
                                [&](QPainter& p) { drawDefault(p); });
    else
        redrawBox(target);
}

bool KeySettingsPage::clearHot() {
    // Clears every hot target, repainting each one that was hot, and returns whether any was.
    bool any = false;
    for (int t = 0; t <= layout::kButtonBoxes; ++t) {
        if (!hot_[t]) continue;
        hot_[t] = false;
        any = true;
        if (t == kHoverDefault)
            context_.canvas->redraw(context_.window, layout::kDefault.rect(),
                                    [&](QPainter& p) { drawDefault(p); });
        else
            redrawBox(t);
    }
    return any;
}

void KeySettingsPage::enterDpiActionList() {
    // Opens the action list if hovering has not opened it yet. It stays closed when the button
    // list is gone.
    if (!dpiActionList_) buttonListHovered(static_cast<int>(FunctionType::DpiSwitch));
    if (!dpiActionList_) return;
    dpiActionKeys_ = true;
    // Highlights the current row, or row 0 when there is none.
    dpiActionList_->highlight(std::max(0, dpiActionList_->currentRow()));
}

TempList* KeySettingsPage::openList() const {
    // Keys go to the action list only after it has been entered. Otherwise they go to the button
    // list, then to lighting's open list.
    if (dpiActionList_ && dpiActionKeys_) return dpiActionList_;
    if (buttonList_) return buttonList_;
    return lighting_.openList();
}

bool KeySettingsPage::listKey(int key) {
    if (dpiActionList_ && dpiActionKeys_) {
        // Left hands the keys back to the button list and leaves the action list open.
        if (key == Qt::Key_Left) {
            dpiActionKeys_ = false;
            return true;
        }
        return dpiActionList_->navigate(key);
    }
    if (buttonList_) {
        // "DPI Switch" is chosen only through its action list: the keys go on into it.
        const bool onDpiSwitch =
            buttonList_->currentRow() == static_cast<int>(FunctionType::DpiSwitch);
        const bool into = key == Qt::Key_Right || key == Qt::Key_Space || key == Qt::Key_Return ||
                          key == Qt::Key_Enter;
        if (onDpiSwitch && into) {
            enterDpiActionList();
            return true;
        }
        return buttonList_->navigate(key);
    }
    // With no list of this page open, the key gets Page's handling.
    return Page::listKey(key);
}

void KeySettingsPage::closeLists() {
    closeButtonList();
    lighting_.closeLists();
}

// Lists the painted controls in order for accessibility: boxes, mode buttons, Default, rate cells,
// then each stage's slider and its tick, and lighting's controls last.
PaintedControls KeySettingsPage::controls() const {
    const UiTexts& texts = *context_.texts;
    const ProfileRecord& r = *context_.record;
    PaintedControls out;
    for (int k = 1; k <= layout::kButtonBoxes; ++k) {
        PaintedControl c;
        c.id = QStringLiteral("button%1").arg(k);
        c.box = layout::buttonBox(k);
        c.role = ControlRole::ComboBox;
        c.name =
            labelWithValue(texts, accessText(texts, AccessText::ButtonBox, {QString::number(k)}),
                           captionsOf(*context_.captions, mode())[k - 1]);
        // Only the box whose list is open is expanded.
        c.expanded = buttonList_ && openButton_ == k;
        // The stored function type for the box in the current mode, which is also its row in the
        // list.
        c.listRow = r.functionType(mode(), k - 1);
        out.push_back(c);
    }
    for (const Mode m : {Mode::A, Mode::B}) {
        PaintedControl c;
        c.id = m == Mode::A ? QStringLiteral("modeA") : QStringLiteral("modeB");
        c.box = m == Mode::A ? layout::kModeA : layout::kModeB;
        c.role = ControlRole::RadioButton;
        c.name = m == Mode::A ? QStringLiteral("Mode A") : QStringLiteral("Mode B");
        c.group = control_group::kModes;
        c.checked = mode() == m;
        out.push_back(c);
    }
    {
        PaintedControl c;
        c.id = QStringLiteral("default");
        c.box = layout::kDefault;
        c.name = texts.qtext(ui_text::kKeyDefault);
        out.push_back(c);
    }
    const int lit = rateCell(r.reportRate());
    for (int i = 0; i < layout::kReportRateCells; ++i) {
        PaintedControl c;
        c.id = QStringLiteral("rate%1").arg(i + 1);
        c.box = layout::reportRateCell(i);
        c.role = ControlRole::RadioButton;
        c.name = accessText(texts, AccessText::ReportRate, {QString::fromLatin1(kRateLabels[i])});
        c.group = control_group::kReportRate;
        c.checked = i == lit;
        out.push_back(c);
    }
    const int levels = levelsShown(sensorType());
    // As in paint, an unknown sensor's DPI texts come from table 0.
    const int table = DpiLevelCount(sensorType()) > 0 ? sensorType() : 0;
    for (int n = 1; n <= layout::kDpiStages; ++n) {
        const bool enabled = r.stageEnabled(n - 1);
        PaintedControl stage;
        stage.id = QStringLiteral("stage%1").arg(n);
        const layout::Box top = layout::levelCell(n, levels);
        // The box runs from the top level's top-left to level 1's bottom-right: the cells without
        // the tick.
        stage.box = {top.left, top.top, top.right, layout::levelCell(n, 1).bottom};
        stage.role = ControlRole::Slider;
        // The level counted from 1, reported even when the stage is disabled and nothing lights.
        stage.value = r.dpiLevel(n - 1) + 1;
        stage.minimum = 1;
        stage.maximum = levels;
        // A level the sensor's table lacks is named by its number, as nothing lights for it.
        QString dpi = QString::fromLatin1(DpiLevelText(table, stage.value - 1));
        if (dpi.isEmpty()) dpi = QString::number(stage.value);
        stage.name =
            accessText(texts, AccessText::DpiStage,
                       {QString::number(n), dpi,
                        texts.qtext(enabled ? AccessText::Enabled : AccessText::Disabled)});
        stage.valuePoint = [n](int value) { return layout::levelCell(n, value).centre(); };
        out.push_back(stage);
        PaintedControl tick;
        tick.id = QStringLiteral("stageTick%1").arg(n);
        tick.box = layout::stageTick(n);
        tick.role = ControlRole::CheckBox;
        tick.name = accessText(texts, AccessText::EnableStage, {QString::number(n)});
        tick.checked = enabled;
        out.push_back(tick);
    }
    lighting_.appendControls(out);
    return out;
}

void KeySettingsPage::teardown() {
    // Closes every list and clears all hover state, without repainting.
    closeButtonList();
    lighting_.closeLists();
    hot_ = {};
}

}  // namespace rx
