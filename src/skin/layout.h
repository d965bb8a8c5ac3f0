// Where everything sits in the main window and the popups: one table of client rectangles used
// by the windows' painting and hit-testing, by the skins generator (which paints the backgrounds
// to match) and by the tests that click them. Moving a control here moves it everywhere.
#pragma once

#include <QPoint>
#include <QRect>

namespace rx::layout {

// A client rectangle as (left, top, right, bottom), right and bottom excluded.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool contains(QPoint p) const {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
    constexpr QRect rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    constexpr QPoint topLeft() const { return QPoint(left, top); }
    constexpr QPoint centre() const { return QPoint((left + right) / 2, (top + bottom) / 2); }
    constexpr Box shifted(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

// --- Shared by both pages.
inline constexpr Box kOk{513, 609, 618, 630};
inline constexpr Box kApply{617, 609, 722, 630};
inline constexpr Box kCancel{721, 609, 826, 630};
inline constexpr Box kSkinsButton{701, 5, 719, 23};
inline constexpr Box kHideButton{825, 5, 843, 23};
inline constexpr Box kExitButton{850, 5, 868, 23};
inline constexpr Box kPage1Button{20, 55, 60, 95};
inline constexpr Box kPage2Button{70, 55, 110, 95};
inline constexpr Box kWebLink{260, 628, 450, 646};
inline constexpr Box kPageTitle{120, 50, 352, 100};
// The named profiles: the current one's name, and the button that opens their popup.
inline constexpr Box kProfileName{470, 64, 739, 85};
inline constexpr Box kProfilesButton{745, 64, 850, 85};

// --- Page 1: key settings.
inline constexpr int kButtonBoxes = 7;
inline constexpr int kButtonBoxStep = 23;
// Button k = 1..7.
constexpr Box buttonBox(int k) {
    return Box{252, 186, 463, 207}.shifted(0, kButtonBoxStep * (k - 1));
}
// The function list of button k, opened under its box.
constexpr Box buttonList(int k) {
    return Box{252, 208, 463, 478}.shifted(0, kButtonBoxStep * (k - 1));
}
// A box shows its number in its left 20 pixels, the caption from there on.
inline constexpr int kButtonNumberWidth = 20;
// The DPI action list opens beside item 6 of a button list.
inline constexpr int kDpiActionListSize = 60;
inline constexpr Box kModeA{253, 518, 358, 539};
inline constexpr Box kModeB{357, 518, 462, 539};
inline constexpr Box kDefault{307, 549, 412, 570};
inline constexpr Box kKeySettingTitle{259, 160, 364, 181};

inline constexpr int kReportRateCells = 4;
// Cell i = 0..3: 125, 250, 500, 1000 Hz.
constexpr Box reportRateCell(int i) {
    return Box{542, 204, 612, 215}.shifted(72 * i, 0);
}
// Its label, centred under it.
constexpr Box reportRateLabel(int i) {
    return Box{542, 222, 612, 240}.shifted(72 * i, 0);
}
inline constexpr Box kReportRateTitle{504, 161, 609, 182};

inline constexpr int kDpiStages = 4;
inline constexpr int kMaxDpiLevels = 12;
// Stage n = 1..4.
constexpr Box stageTick(int n) {
    return Box{554, 541, 570, 557}.shifted(27 * (n - 1), 0);
}
// Level cell L = 1..12 of stage n, stacked upwards.
constexpr Box levelCell(int n, int L) {
    return Box{554, 518, 570, 534}.shifted(27 * (n - 1), -18 * (L - 1));
}
// The stage number, centred under the tick box.
constexpr Box stageNumber(int n) {
    return Box{550, 562, 574, 580}.shifted(27 * (n - 1), 0);
}
// "Select" ends 10 pixels left of the first tick.
inline constexpr Box kSelectLabel{490, 541, 544, 557};
// The DPI value of level L, right-aligned in the strip left of the columns, like "Select".
constexpr Box levelValue(int L) {
    return Box{490, 518, 544, 534}.shifted(0, -18 * (L - 1));
}
inline constexpr Box kDpiTitle{504, 275, 609, 296};
// The fewest levels a sensor has. A skin may draw the wells of only these in its page picture
// and put the wells of every level in a picture of this area, drawn over it when the sensor has
// more: a sensor then shows the wells it has and no empty ones above.
inline constexpr int kMinDpiLevels = 8;
inline constexpr Box kDpiWellsArea{500, levelCell(1, kMaxDpiLevels).top - 8, 682,
                                   levelCell(1, 1).bottom + 4};

// --- Page 1: the lighting panel.
inline constexpr Box kRgbEffectTitle{704, 275, 809, 296};
inline constexpr Box kModeBox{766, 329, 851, 344};
inline constexpr Box kModeText{767, 330, 835, 344};
inline constexpr Box kModeLabel{696, 329, 756, 344};
inline constexpr Box kModeList{766, 347, 851, 407};
inline constexpr Box kParameterBox{766, 359, 851, 374};
inline constexpr Box kParameterText{767, 360, 835, 374};
inline constexpr Box kParameterLabel{696, 359, 756, 374};
// The parameter list's height follows the effect mode: 10, 5 or 30 entries.
constexpr Box parameterList(int effectMode) {
    return Box{766, 377, 851, effectMode == 1 ? 547 : effectMode == 2 ? 467 : 577};
}
inline constexpr Box kLoopColourTitle{697, 390, 870, 420};
inline constexpr int kLoopColours = 8;
// Colour k = 1..8.
constexpr Box colourSwatch(int k) {
    return Box{703, 420, 719, 436}.shifted(21 * (k - 1), 0);
}
constexpr Box colourTick(int k) {
    return Box{703, 440, 719, 456}.shifted(21 * (k - 1), 0);
}
inline constexpr Box kLedTitle{697, 480, 870, 500};
inline constexpr Box kStageBox{741, 510, 826, 526};
inline constexpr Box kStageText{744, 510, 809, 526};
inline constexpr Box kStageList{740, 529, 826, 609};
inline constexpr int kLedBits = 4;
// LED bit cell j = 1..4 of the chosen stage.
constexpr Box ledCell(int j) {
    return Box{737, 540, 753, 556}.shifted(26 * (j - 1), 0);
}

// --- Page 2: pointer settings and macros.
inline constexpr int kSliderSegments = 11;
inline constexpr int kSliderTops[3] = {200, 350, 500};  // speed, scroll lines, double-click
// Segment i = 1..11 of slider s = 0..2.
constexpr Box sliderSegment(int s, int i) {
    return Box{52, kSliderTops[s], 76, kSliderTops[s] + 11}.shifted(24 * (i - 1), 0);
}
// Slider s's caption, on the plate above it, and the number under segment i. A control the
// desktop cannot set says so at the right end of its caption's strip.
constexpr Box sliderCaption(int s) {
    return Box{42, kSliderTops[s] - 40, 334, kSliderTops[s] - 16};
}
constexpr Box sliderNumber(int s, int i) {
    return Box{52, kSliderTops[s] + 21, 76, kSliderTops[s] + 41}.shifted(24 * (i - 1), 0);
}
inline constexpr Box kPrecisionTick{51, 255, 67, 271};
inline constexpr Box kPrecisionCaption{75, 255, 334, 271};
inline constexpr Box kScrollScreenCaption{75, 405, 334, 421};

inline constexpr Box kScrollScreenTick{51, 405, 67, 421};
inline constexpr Box kPage2Default{194, 573, 299, 594};
inline constexpr Box kStartRecording{735, 229, 764, 258};
inline constexpr Box kStopRecording{735, 265, 764, 294};
inline constexpr Box kNewMacro{513, 528, 618, 549};
inline constexpr Box kDeleteMacro{617, 528, 722, 549};
inline constexpr Box kConfirmMacro{721, 528, 826, 549};
inline constexpr Box kMouseEventArea{735, 402, 854, 416};
inline constexpr Box kMacroList{462, 220, 591, 512};
inline constexpr Box kEventList{592, 220, 725, 512};
inline constexpr Box kMacroNameBox{735, 322, 799, 336};
inline constexpr Box kLoopTimesBox{735, 362, 799, 376};
inline constexpr Box kMouseEventBox{735, 402, 839, 416};
inline constexpr Box kMouseEventList{734, 419, 854, 569};

// --- Page 2: the macro half's captions, where the background leaves room for them: the card's
// title strip, the heads over the two lists, beside the round record buttons, and over the
// boxes of the right-hand column (the mouse event box has its caption under it).
inline constexpr Box kMacroSettingTitle{464, 131, 866, 170};
inline constexpr Box kSelectMacroCaption{461, 192, 591, 213};
inline constexpr Box kKeyPressSequenceCaption{592, 192, 726, 213};
inline constexpr Box kRecordOptionCaption{735, 192, 866, 213};
inline constexpr Box kStartRecordingCaption{771, 229, 868, 258};
inline constexpr Box kStopRecordingCaption{771, 265, 868, 294};
inline constexpr Box kMacroNameCaption{735, 305, 866, 320};
inline constexpr Box kLoopTimesCaption{735, 342, 866, 359};
inline constexpr Box kRecordMouseEventCaption{735, 380, 866, 399};
inline constexpr Box kInsertMouseEventCaption{735, 420, 866, 438};
// While recording, how to stop it, in the free space under the mouse event box (the window has
// no title bar to show it in).
inline constexpr Box kRecordingHint{735, 446, 866, 512};

// --- The popups (400 x 300 and the Windows-function list's 400 x 312), in their own client
// coordinates.
namespace popup {
inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;
inline constexpr Box kClose{352, 6, 370, 24};
inline constexpr Box kOk{166, 253, 271, 274};
inline constexpr Box kCancel{270, 253, 375, 274};

namespace single {
inline constexpr Box kName{74, 129, 150, 143};
inline constexpr Box kPrompt{45, 108, 181, 124};
}  // namespace single

namespace combo {
inline constexpr Box kModifier{50, 70, 116, 84};
inline constexpr Box kModifierOpener{50, 70, 132, 84};
inline constexpr Box kModifierList{50, 86, 132, 226};
inline constexpr Box kFirstKey{50, 120, 131, 134};
inline constexpr Box kSecondKey{50, 170, 131, 184};
}  // namespace combo

namespace fire {
inline constexpr Box kKeyName{50, 70, 116, 84};
inline constexpr Box kOpener{50, 70, 132, 84};
inline constexpr Box kList{50, 86, 132, 256};
inline constexpr Box kSpeed{50, 120, 131, 134};
inline constexpr Box kTimes{50, 170, 131, 184};
inline constexpr Box kSpeedLabel{20, 120, 50, 134};
inline constexpr Box kTimesLabel{20, 170, 50, 184};
inline constexpr Box kHeading{20, 190, 400, 206};
inline constexpr Box kSpeedNote{20, 206, 400, 222};
inline constexpr Box kTimesNote{20, 222, 400, 238};
}  // namespace fire

namespace delay {
inline constexpr Box kEdit{74, 129, 150, 143};
inline constexpr Box kPrompt{14, 89, 210, 109};
inline constexpr Box kRange{14, 109, 210, 129};
}  // namespace delay

// The media and Windows-function popups: a picked entry over a list.
namespace pick {
inline constexpr Box kPicked{43, 129, 135, 143};
inline constexpr Box kOpener{43, 129, 151, 143};
inline constexpr Box kMediaList{43, 145, 151, 265};
inline constexpr Box kWindowsList{43, 145, 151, 305};
}  // namespace pick

namespace macro {
inline constexpr Box kName{43, 129, 136, 143};
inline constexpr Box kOpener{43, 129, 151, 143};
inline constexpr Box kList{43, 146, 151, 285};
inline constexpr Box kPrompt{13, 113, 181, 129};
// The repeat modes' tick boxes and texts, top to bottom.
inline constexpr Box kTicks[3] = {{220, 78, 236, 94}, {220, 128, 236, 144}, {220, 178, 236, 194}};
inline constexpr Box kModeTexts[3] = {
    {237, 70, 390, 102}, {237, 120, 390, 152}, {237, 170, 390, 202}};
}  // namespace macro

namespace skins {
inline constexpr Box kName{42, 128, 136, 144};
inline constexpr Box kOpener{42, 128, 151, 144};
inline constexpr Box kList{42, 146, 151, 266};
inline constexpr Box kSwatch{42, 94, 151, 110};
inline constexpr Box kPrompt{12, 64, 181, 94};
}  // namespace skins

// The named profiles: the list on the left, on the right what OK does (three ticks) and the
// name it does it with.
namespace profiles {
inline constexpr Box kPrompt{16, 45, 198, 63};
inline constexpr Box kList{18, 66, 198, 176};
// Whether applications' windows switch profiles on this desktop: room for four lines, which the
// longest note takes in Chinese.
inline constexpr Box kNote{14, 180, 200, 241};
inline constexpr Box kTicks[3] = {{214, 54, 230, 70}, {214, 96, 230, 112}, {214, 138, 230, 154}};
inline constexpr Box kActionTexts[3] = {
    {234, 46, 388, 78}, {234, 88, 388, 120}, {234, 130, 388, 162}};
inline constexpr Box kNamePrompt{214, 172, 388, 190};
inline constexpr Box kName{216, 194, 386, 212};
}  // namespace profiles

// A question over the named profiles' picture: what it is about in their heading's band, the
// question in their list's well, the answers down the right, each over a tick row and its well.
namespace question {
inline constexpr Box kHeading = profiles::kPrompt;
inline constexpr Box kText{profiles::kList.left + 6, profiles::kList.top + 4,
                           profiles::kList.right - 6, profiles::kList.bottom - 4};
// As high as the button picture; wider, its middle stretched.
constexpr Box answerBox(int i) {
    const Box tick = profiles::kTicks[i];
    return Box{tick.left - 2, tick.top - 2, 386, tick.top + 19};
}
inline constexpr Box kAnswers[3] = {answerBox(0), answerBox(1), answerBox(2)};
}  // namespace question
}  // namespace popup

}  // namespace rx::layout
