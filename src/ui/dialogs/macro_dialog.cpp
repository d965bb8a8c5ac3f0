/*
 * The macro popup: a drop-down of macro names, read through MacroStore from the record file, and
 * three repeat-mode ticks painted on the picture. The ticks are not widgets: clicks reach them
 * through handleClick(), and ownControls() describes them as one radio group. choice_ holds the
 * picked macro slot and repeat mode. everTicked_ remembers each mode that was ever ticked, so that
 * mode is drawn with the cleared-tick image once it is unticked.
 */
#include "ui/dialogs/macro_dialog.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "macros/macro_codec.h"
#include "macros/macro_store.h"
#include "profile/ini_file.h"
#include "skin/skin_files.h"
#include "ui/dialogs/popup_text.h"

namespace rx {

namespace {

constexpr LanguageTexts kPrompt{"Please select a macro", "请从列表框选择一个宏",
                                "請從清單方塊選擇一個巨集"};
// Indexed by mode - 1; the modes are 1 to 3.
constexpr LanguageTexts kModes[3] = {
    {"Repeat a specified number of times or press any key to end", "重复指定次数或按任意键结束",
     "重複指定次數或按任意鍵結束"},
    {"Repeat until press any key to end", "重复直到按任意键结束", "重複直到按任意鍵結束"},
    {"Repeat until the key is released", "重复直到该按键松开结束", "重複直到該按鍵鬆開結束"},
};

}  // namespace

CMacroDialog::CMacroDialog(const SkinState& skin, const DataPaths& paths, Messages& messages,
                           Language language, QWidget* parent)
    : PopupFrame(skin, messages, language, QString::fromLatin1(skin_file::kMacroKey),
                 QStringLiteral("Macro Key Dialog Load background image failed!!!"), parent),
      recordIni_(paths.recordIni()) {
    setAccessibleName(texts().qtext(ui_text::kMacroKey));
    // Without the picture, no label or drop-down is made, and ownControls() returns nothing.
    if (!hasPicture()) return;
    setWheelScrollsLists(true);

    nameLabel_ = new QLabel(this);
    nameLabel_->setObjectName(QStringLiteral("control%1").arg(kNameId));
    nameLabel_->setGeometry(kNameArea);
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Clicks go through to the opener underneath.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    styleControl(nameLabel_, ControlKind::Static);

    dropDown_ = std::make_unique<PopupDropDown>(
        *this, kOpenerArea, kListArea, kListId,
        [this] {
            // The index handed back is the slot of the name shown, as the macro store keeps
            // them.
            return MacroStore::readBindableNames(recordIni_, this->language());
        },
        [this](int index, const QString& name) { picked(index, name); });
}

CMacroDialog::~CMacroDialog() = default;

QString CMacroDialog::prompt() const {
    return languageText(language(), kPrompt);
}

QString CMacroDialog::modeText(int mode) const {
    // Any mode outside 1 to 3, such as 0 or 4, gives an empty text.
    if (mode < 1 || mode > 3) return {};
    return languageText(language(), kModes[mode - 1]);
}

QRect CMacroDialog::modeTextRect(int mode) {
    // This has no range check; mode must be 1 to 3.
    const QRect area = kModeTextAreas[mode - 1];
    // The text starts at the later of its area's left edge and one gap past its tick. For example,
    // an area left of 30, a tick right of 40 and a gap of 4 give a left edge of 45.
    const int left = std::max(area.left(), kTickAreas[mode - 1].right() + 1 + kTickGap);
    return QRect(QPoint(left, area.top()), area.bottomRight());
}

void CMacroDialog::drawContent(QPainter& painter) {
    // Fitted to its band, clear of the list's opener and its mark below: the Chinese glyphs are
    // taller than the band.
    const FittedText shownPrompt =
        drawFittedText(painter, promptRect(), prompt(), TextWrap::OneLine, Qt::AlignHCenter);
    if (!shownPrompt.whole) addTextTip(kPromptArea, prompt());
    // The three options in one size: the one that the longest of them needs to keep to its two
    // lines.
    QFont modes = painter.font();
    // Each mode's fit starts from the painter's font, and the smallest pixel size wins, so the
    // shared font is never larger than the painter's.
    for (int m = 1; m <= 3; ++m) {
        const QFont needed = fitText(modeText(m), painter.font(), modeTextRect(m), TextWrap::Words,
                                     Qt::AlignLeft, painter.device())
                                 .font;
        if (QFontInfo(needed).pixelSize() < QFontInfo(modes).pixelSize()) modes = needed;
    }
    // Saved and restored so the shrunken font does not carry over to later painting.
    painter.save();
    painter.setFont(modes);
    for (int m = 1; m <= 3; ++m) {
        if (!drawFittedText(painter, modeTextRect(m), modeText(m), TextWrap::Words, Qt::AlignLeft)
                 .whole)
            addTextTip(kModeTextAreas[m - 1], modeText(m));
        const QPoint at = kTickAreas[m - 1].topLeft();
        // The current mode gets the ticked image, and a mode ticked earlier gets the cleared
        // image. A mode never ticked has nothing drawn, so the picture shows through.
        if (m == choice_.repeatMode)
            DrawSkinImage(painter, skin().folder, QString::fromLatin1(skin_file::kTicked), at.x(),
                          at.y(), messages());
        else if (everTicked_[m - 1])
            DrawSkinImage(painter, skin().folder, QString::fromLatin1(skin_file::kTickClear),
                          at.x(), at.y(), messages());
    }
    painter.restore();
}

QRect CMacroDialog::promptRect() {
    // A clear row between its glyphs and the focus mark round the list's opener below.
    const int bottom = kOpenerArea.top() - kFocusMarkOutset - 2;
    // The prompt area is moved only vertically so its bottom row lands on that line; its height is
    // kept.
    return kPromptArea.translated(0, bottom - kPromptArea.bottom());
}

PaintedControls CMacroDialog::ownControls() const {
    if (!dropDown_) return {};
    PaintedControls out{dropDownControl(*dropDown_, texts().qtext(ui_text::kSelectMacro), name_)};
    // The three ways to repeat: one Tab stop, chosen with the arrows.
    for (int m = 1; m <= 3; ++m) {
        const QRect tick = kTickAreas[m - 1];
        PaintedControl c;
        c.id = QStringLiteral("repeat%1").arg(m);
        // The box's right and bottom edges are exclusive, hence the + 1 on the QRect's inclusive
        // edges.
        c.box = layout::Box{tick.left(), tick.top(), tick.right() + 1, tick.bottom() + 1};
        c.role = ControlRole::RadioButton;
        c.name = modeText(m);
        c.group = 1;
        c.checked = m == choice_.repeatMode;
        out.push_back(c);
    }
    return out;
}

void CMacroDialog::handleClick(const QPoint& pos) {
    for (int m = 1; m <= 3; ++m) {
        // A click outside every tick, or on the mode already chosen, changes nothing. Only the
        // first tick hit is handled, and recompose() redraws the popup.
        if (!kTickAreas[m - 1].contains(pos) || m == choice_.repeatMode) continue;
        choice_.repeatMode = uint8_t(m);
        everTicked_[m - 1] = true;
        recompose();
        return;
    }
}

void CMacroDialog::mousePressEvent(QMouseEvent* event) {
    PopupFrame::mousePressEvent(event);
    if (dropDown_ && dropDown_->isOpen()) fitOpenList(*dropDown_, width() - kListEdgeMargin);
}

void CMacroDialog::keyPressEvent(QKeyEvent* event) {
    if (!handleOkKey(*this, event)) PopupFrame::keyPressEvent(event);
}

void CMacroDialog::picked(int index, const QString& name) {
    choice_.macroIndex = uint8_t(index);
    // The name is kept as the drop-down's shown value in ownControls().
    name_ = name;
    showValueText(nameLabel_, name_, popupFont());
}

}  // namespace rx
