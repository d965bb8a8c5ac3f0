// The pictures of a skin, as the windows ask for them (folder + name, matched without regard to
// letter case): the program draws them, the skins generator writes them and the tests look them
// up, all from this one table.
#pragma once

namespace rx::skin_file {

// The main window.
inline constexpr char kMain[] = "/main.png";
inline constexpr char kBasicPage[] = "/BasicSet2.png";
inline constexpr char kAdvancedPage[] = "/AdvancedSet2.png";
inline constexpr char kButtonNormal[] = "/button-normal.png";
inline constexpr char kButtonOver[] = "/button-over.png";
inline constexpr char kCloseNormal[] = "/button-close-normal.png";
inline constexpr char kCloseOver[] = "/button-close-over.png";
inline constexpr char kMinNormal[] = "/button-min-normal.png";
inline constexpr char kMinOver[] = "/button-min-over.png";
inline constexpr char kSkinsNormal[] = "/button-Skins-normal.png";
inline constexpr char kSkinsOver[] = "/button-Skins-over.png";
inline constexpr char kPrevPageNormal[] = "/button-PrePage-normal.png";
inline constexpr char kPrevPageOver[] = "/button-PrePage-over.png";
inline constexpr char kNextPageNormal[] = "/button-NextPage-normal.png";
inline constexpr char kNextPageOver[] = "/button-NextPage-over.png";
// The seven button boxes of page 1.
inline constexpr char kButtonBoxNormal[] = "/DropdownBox-normal.png";
inline constexpr char kButtonBoxOver[] = "/DropdownBox-over.png";
// The LED stage box; the mode and parameter boxes ask for it in lower case.
inline constexpr char kSmallBox[] = "/DropdownBox.png";
inline constexpr char kSmallBoxLower[] = "/dropdownbox.png";
inline constexpr char kRateDark[] = "/slider-RP-dark.png";
inline constexpr char kRateLight[] = "/slider-RP-light.png";
inline constexpr char kDpiDark[] = "/slider-DPI-dark.png";
inline constexpr char kDpiLight[] = "/slider-DPI-light.png";
inline constexpr char kSliderDark[] = "/slider-dark.png";
inline constexpr char kSliderLight[] = "/slider-light.png";
// Optional: the DPI wells of every level (layout::kDpiWellsArea) over a page picture that has
// the wells of the fewest; a skin without it has all of them in its page picture.
inline constexpr char kDpiWellsAll[] = "/slider-DPI-wells.png";
inline constexpr char kTickClear[] = "/Pane.png";
inline constexpr char kTicked[] = "/PaneMakingTick.png";

// The popups.
inline constexpr char kSingleKey[] = "/single-key.png";
inline constexpr char kComboKey[] = "/combo-key.png";
inline constexpr char kFireKey[] = "/fire-key.png";
inline constexpr char kDelayTime[] = "/delay-time.png";
inline constexpr char kMediaKey[] = "/media-key.png";
inline constexpr char kWindowsKey[] = "/windows-key.png";
inline constexpr char kMacroKey[] = "/macro-key.png";
inline constexpr char kSkinsPopup[] = "/skins.png";
// Optional: a skin without it shows the named profiles over its skins popup's picture.
inline constexpr char kProfilesPopup[] = "/profiles.png";

// Every file of a complete skin (kSmallBoxLower is kSmallBox under another case).
inline constexpr const char* kAll[] = {
    kMain,          kBasicPage,      kAdvancedPage, kButtonNormal,
    kButtonOver,    kCloseNormal,    kCloseOver,    kMinNormal,
    kMinOver,       kSkinsNormal,    kSkinsOver,    kPrevPageNormal,
    kPrevPageOver,  kNextPageNormal, kNextPageOver, kButtonBoxNormal,
    kButtonBoxOver, kSmallBox,       kRateDark,     kRateLight,
    kDpiDark,       kDpiLight,       kSliderDark,   kSliderLight,
    kTickClear,     kTicked,         kSingleKey,    kComboKey,
    kFireKey,       kDelayTime,      kMediaKey,     kWindowsKey,
    kMacroKey,      kSkinsPopup,
};

// The name within the skin folder, without the leading slash.
constexpr const char* bare(const char* file) {
    return file + 1;
}

}  // namespace rx::skin_file
