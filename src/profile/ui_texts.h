// The texts of the main window (96 entries) and of the popups, in the three UI languages;
// the language is chosen once per run.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "profile/language.h"

namespace rx {

// A text in the three UI languages (UTF-8).
struct LanguageTexts {
    const char* english;
    const char* simplified;
    const char* traditional;
};
QString languageText(Language language, const LanguageTexts& text);

// Named profiles: the tray menu's heading, the window's button and the popup's title.
inline constexpr LanguageTexts kProfilesHeading{"Profiles", "配置文件", "設定檔"};
// The balloon after a switch of profiles (%1 the profile's name).
inline constexpr LanguageTexts kProfileActive{"Profile \"%1\" is active", "配置文件“%1”已启用",
                                              "設定檔「%1」已啟用"};
// The balloon when the settings from before an application's profile are back.
inline constexpr LanguageTexts kSettingsBack{"The settings from before are active again",
                                             "之前的设置已重新启用", "之前的設定已重新啟用"};

// Entry numbers of the text table (1-based, as everybody refers to them).
namespace ui_text {
inline constexpr int kBasicSettings = 1;
inline constexpr int kAdvancedSettings = 2;
inline constexpr int kColorSetting = 3;
inline constexpr int kOk = 4;
inline constexpr int kApply = 5;
inline constexpr int kCancel = 6;
inline constexpr int kLeftClick = 7;
inline constexpr int kRightClick = 8;
inline constexpr int kMidClick = 9;
inline constexpr int kForward = 10;
inline constexpr int kBackward = 11;
inline constexpr int kTripleClick = 12;
inline constexpr int kDpiSwitch = 13;
inline constexpr int kReportRateSwitch = 14;
inline constexpr int kShift = 15;
inline constexpr int kRgbOnOff = 16;
inline constexpr int kWindows = 17;
inline constexpr int kMultimedia = 18;
inline constexpr int kFireKey = 19;
inline constexpr int kSingleKey = 20;
inline constexpr int kComboKey = 21;
inline constexpr int kMacroKey = 22;
inline constexpr int kKeyOff = 23;
inline constexpr int kLeftKeyMustBeSelected = 24;
inline constexpr int kKeyDefault = 25;  // "Default" of the key settings page
inline constexpr int kKeySetting = 30;
inline constexpr int kReportRateSetting = 31;
inline constexpr int kDpiSetting = 32;
inline constexpr int kRgbEffect = 37;
inline constexpr int kMode = 38;
inline constexpr int kParameter = 39;
inline constexpr int kLoopColorSetting = 42;
inline constexpr int kDpiLedSetting = 43;
inline constexpr int kOffMode = 44;  // 44-47: the RGB effect mode names
inline constexpr int kStandardMode = 45;
inline constexpr int kRespirationMode = 46;
inline constexpr int kNeonMode = 47;
inline constexpr int kWebSite = 56;
inline constexpr int kReportRateSwitched = 57;  // 57-60: 1000, 500, 250, 125 Hz
inline constexpr int kDpiStageSwitched = 61;    // 61-64: stages 1-4
inline constexpr int kKeyMatrixSwitched = 65;   // 65-68: key matrices 1-4
inline constexpr int kMacroSwitched = 69;
inline constexpr int kExit = 70;
inline constexpr int kMouseNotDetected = 71;  // also the start-up warning
inline constexpr int kMouseDetected = 72;
inline constexpr int kMouseSpeed = 73;
inline constexpr int kScrollingSpeed = 74;
inline constexpr int kDoubleClickSpeed = 75;
inline constexpr int kMacroSetting = 76;
inline constexpr int kSelectMacro = 77;
inline constexpr int kKeyPressSequence = 78;
inline constexpr int kRecordOption = 79;
inline constexpr int kEnhancePointerPrecision = 80;
inline constexpr int kScrollOneScreen = 81;
inline constexpr int kPointerDefault = 82;  // "Default" of the advanced page
inline constexpr int kMacroName = 83;
inline constexpr int kStartRecording = 84;
inline constexpr int kStopRecording = 85;
inline constexpr int kRecordMouseEvent = 86;
inline constexpr int kLoopTimes = 87;
inline constexpr int kInsertMouseEvent = 88;
inline constexpr int kNew = 89;
inline constexpr int kDelete = 90;
inline constexpr int kConfirm = 91;
inline constexpr int kMacroNameBlank = 92;
inline constexpr int kMacroNameExists = 93;
inline constexpr int kPressCtrlBreak = 94;
inline constexpr int kNotRecording = 95;
inline constexpr int kSettingSection = 96;  // the str.ini section of this language
}  // namespace ui_text

// The popups' own texts. Their OK and Cancel captions are the main window's (ui_text::kOk and
// ui_text::kCancel).
enum class PopupText {
    LoadFailed,       // the message when a popup's picture cannot be loaded
    SkinsLoadFailed,  // its title for the skins dialog
    SkinsPrompt,      // the skins dialog's invitation to pick the text colour
};
inline constexpr int kPopupTextCount = 3;

// What assistive technology reads for the main window's painted controls, where the picture
// shows no text of the table or a value goes with it. %1, %2, %3 are filled in by the page.
enum class AccessText {
    ButtonBox,      // a button's function box: its number
    LabelValue,     // a box's label and what it shows
    NameValue,      // a control's name and its value or setting
    ReportRate,     // a report rate cell: its rate
    DpiStage,       // a DPI stage: its number, its DPI, Enabled or Disabled
    Enabled,        //
    Disabled,       //
    EnableStage,    // a DPI stage's tick
    LoopColour,     // a loop colour: its number, its colour, On or Off
    On,             //
    Off,            //
    UseLoopColour,  // a loop colour's tick
    LedStage,       // the box of the DPI stage whose LEDs show
    LedCell,        // an LED bit: its number, the stage's name
    Skins,          // the skins button
    Hide,           // the hide button
    Close,          // a popup's close button
    ModifierKey,    // the combo key popup's modifier list
    FirstKey,       // its key boxes
    SecondKey,      //
};
inline constexpr int kAccessTextCount = 20;

class UiTexts {
  public:
    static constexpr int kCount = 96;

    explicit UiTexts(Language language = Language::English) : language_(language) {}
    static UiTexts forLanguageId(uint16_t langId) { return UiTexts(languageForId(langId)); }

    Language language() const { return language_; }

    // UTF-8 text of entry 1..96; any other number gives an empty text.
    std::string text(int entry) const;
    QString qtext(int entry) const { return QString::fromStdString(text(entry)); }

    // The column of another language, for the few places that need all three.
    static std::string text(int entry, Language language);

    std::string text(PopupText id) const;
    QString qtext(PopupText id) const { return QString::fromStdString(text(id)); }
    static std::string text(PopupText id, Language language);

    std::string text(AccessText id) const;
    QString qtext(AccessText id) const { return QString::fromStdString(text(id)); }
    static std::string text(AccessText id, Language language);

  private:
    Language language_;
};

}  // namespace rx
