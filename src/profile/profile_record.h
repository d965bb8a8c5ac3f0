// The mouse profile record: every setting the user can make, as the 2021 packed bytes that are
// saved to config.bin. Accessors name the fields; bytes without an accessor are left as loaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rx {

// The two complete button layouts; Mode A goes to key matrix 1, Mode B to key matrix 3.
enum class Mode : uint8_t { A = 0, B = 1 };

// Position of an entry in a button's function list; stored as one byte per slot and mode.
enum class FunctionType : uint8_t {
    LeftClick = 0,
    RightClick = 1,
    MidClick = 2,
    Forward = 3,
    Backward = 4,
    TripleClick = 5,
    DpiSwitch = 6,
    RgbOnOff = 7,
    Windows = 8,
    Multimedia = 9,
    FireKey = 10,
    SingleKey = 11,
    ComboKey = 12,
    MacroKey = 13,
    Shift = 14,
    KeyOff = 15,
};

// Sub-list of "DPI Switch": the sub-list position plus 1.
enum class DpiSwitchKind : uint8_t { Plus = 1, Minus = 2, Loop = 3 };

// Rows of a mode's button table; row r of slot s lies at mode start + 12 * r + s.
enum class ButtonRow : int {
    FunctionType = 0,
    MediaIndex = 1,
    MediaUsage = 2,
    WindowsIndex = 3,
    WindowsUsageLow = 4,
    WindowsUsageHigh = 5,
    FireIndex = 6,
    FireCode = 7,
    FireSpeed = 8,
    FireTimes = 9,
    SingleKeyUsage = 10,
    ComboModifier = 11,
    ComboKey1 = 12,
    ComboKey2 = 13,
    MacroNumber = 14,
    MacroRepeat = 15,
};

class ProfileRecord {
  public:
    static constexpr size_t kSize = 2021;

    static constexpr int kSlots = 12;     // button slots per mode
    static constexpr int kRows = 16;      // properties per slot
    static constexpr int kUsedSlots = 8;  // slots the device is told about
    static constexpr int kMacroSlots = 12;
    static constexpr size_t kMacroSlotSize = 128;
    static constexpr int kDpiStages = 4;
    static constexpr int kStageFlags = 8;
    static constexpr int kLoopColourCount = 8;

    // Field offsets in the record.
    static constexpr size_t kModeATable = 0;
    static constexpr size_t kModeBTable = 192;
    static constexpr size_t kTableSize = 192;
    static constexpr size_t kMacroArea = 384;
    static constexpr size_t kMacroAreaSize = kMacroSlots * kMacroSlotSize;  // 1536
    static constexpr size_t kReportRate = 1925;
    static constexpr size_t kDpiLevels = 1927;
    static constexpr size_t kStageEnabled = 1931;
    static constexpr size_t kEffectMode = 1947;
    static constexpr size_t kEffectParams = 1948;
    static constexpr size_t kEnhancePrecision = 1955;
    static constexpr size_t kScrollScreen = 1956;
    static constexpr size_t kPointerSpeed = 1957;
    static constexpr size_t kScrollLines = 1958;
    static constexpr size_t kDoubleClick = 1959;
    static constexpr size_t kCurrentMode = 1960;
    static constexpr size_t kDpiSwitchKindA = 1961;
    static constexpr size_t kDpiSwitchKindB = 1973;
    static constexpr size_t kLoopColourEnabled = 1985;
    static constexpr size_t kLoopColoursAt = 1993;
    static constexpr size_t kLedOptions = 2017;
    static constexpr size_t kLedOptionCount = 4;

    ProfileRecord() = default;

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    static constexpr size_t size() { return kSize; }
    std::span<uint8_t, kSize> bytes() { return bytes_; }
    std::span<const uint8_t, kSize> bytes() const { return bytes_; }

    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;

    // Every index argument is checked: a slot, stage, colour or macro index out of range
    // throws std::out_of_range rather than touching a neighbouring field.

    // --- Button tables (slot 0-11).
    uint8_t button(Mode mode, ButtonRow row, int slot) const;
    void setButton(Mode mode, ButtonRow row, int slot, uint8_t value);

    uint8_t functionType(Mode mode, int slot) const;
    void setFunctionType(Mode mode, int slot, uint8_t type);

    uint8_t mediaIndex(Mode mode, int slot) const;
    void setMediaIndex(Mode mode, int slot, uint8_t v);
    uint8_t mediaUsage(Mode mode, int slot) const;
    void setMediaUsage(Mode mode, int slot, uint8_t v);

    uint8_t windowsIndex(Mode mode, int slot) const;
    void setWindowsIndex(Mode mode, int slot, uint8_t v);
    uint8_t windowsUsageLow(Mode mode, int slot) const;
    void setWindowsUsageLow(Mode mode, int slot, uint8_t v);
    uint8_t windowsUsageHigh(Mode mode, int slot) const;
    void setWindowsUsageHigh(Mode mode, int slot, uint8_t v);

    uint8_t fireIndex(Mode mode, int slot) const;
    void setFireIndex(Mode mode, int slot, uint8_t v);
    uint8_t fireCode(Mode mode, int slot) const;
    void setFireCode(Mode mode, int slot, uint8_t v);
    uint8_t fireSpeed(Mode mode, int slot) const;
    void setFireSpeed(Mode mode, int slot, uint8_t v);
    uint8_t fireTimes(Mode mode, int slot) const;
    void setFireTimes(Mode mode, int slot, uint8_t v);

    uint8_t singleKeyUsage(Mode mode, int slot) const;
    void setSingleKeyUsage(Mode mode, int slot, uint8_t v);

    uint8_t comboModifier(Mode mode, int slot) const;
    void setComboModifier(Mode mode, int slot, uint8_t v);
    uint8_t comboKey1(Mode mode, int slot) const;
    void setComboKey1(Mode mode, int slot, uint8_t v);
    uint8_t comboKey2(Mode mode, int slot) const;
    void setComboKey2(Mode mode, int slot, uint8_t v);

    uint8_t macroNumber(Mode mode, int slot) const;  // 0-based
    void setMacroNumber(Mode mode, int slot, uint8_t v);
    uint8_t macroRepeat(Mode mode, int slot) const;
    void setMacroRepeat(Mode mode, int slot, uint8_t v);

    // --- Macro area: twelve 128-byte slots in device encoding. index 0-11.
    std::span<uint8_t, kMacroSlotSize> macroSlot(int index);
    std::span<const uint8_t, kMacroSlotSize> macroSlot(int index) const;
    std::span<uint8_t, kMacroAreaSize> macroArea();
    std::span<const uint8_t, kMacroAreaSize> macroArea() const;

    // --- Report rate code: 1 = 1000 Hz, 2 = 500 Hz, 4 = 250 Hz, 8 = 125 Hz.
    uint8_t reportRate() const { return bytes_[kReportRate]; }
    void setReportRate(uint8_t code) { bytes_[kReportRate] = code; }

    // --- DPI stages. stage 0-3 for levels; flag 0-7 for the enabled flags (0-3 = stages).
    uint8_t dpiLevel(int stage) const;
    void setDpiLevel(int stage, uint8_t levelIndex);
    bool stageEnabled(int flag) const;  // any non-zero flag counts as enabled
    uint8_t stageEnabledByte(int flag) const;
    void setStageEnabled(int flag, bool enabled);

    // --- Lighting.
    uint8_t effectMode() const { return bytes_[kEffectMode]; }
    void setEffectMode(uint8_t mode) { bytes_[kEffectMode] = mode; }
    // effect 1-3: the parameter list index of that effect mode.
    uint8_t effectParam(int effect) const;
    void setEffectParam(int effect, uint8_t index);

    bool loopColourEnabled(int colour) const;  // colour 0-7; only a flag of 1 counts
    uint8_t loopColourEnabledByte(int colour) const;
    void setLoopColourEnabled(int colour, bool enabled);
    std::array<uint8_t, 3> loopColour(int colour) const;  // red, green, blue
    void setLoopColour(int colour, uint8_t red, uint8_t green, uint8_t blue);

    uint8_t ledOption(int index) const;  // index 0-3
    void setLedOption(int index, uint8_t bits);
    std::span<const uint8_t, kLedOptionCount> ledOptions() const;

    // --- Pointer settings (slider positions and switches of the advanced page).
    bool enhancePrecision() const { return bytes_[kEnhancePrecision] != 0; }
    void setEnhancePrecision(bool on) { bytes_[kEnhancePrecision] = on ? 1 : 0; }
    bool scrollOneScreen() const { return bytes_[kScrollScreen] != 0; }
    void setScrollOneScreen(bool on) { bytes_[kScrollScreen] = on ? 1 : 0; }
    uint8_t pointerSpeed() const { return bytes_[kPointerSpeed]; }
    void setPointerSpeed(uint8_t pos) { bytes_[kPointerSpeed] = pos; }
    uint8_t scrollLines() const { return bytes_[kScrollLines]; }
    void setScrollLines(uint8_t pos) { bytes_[kScrollLines] = pos; }
    uint8_t doubleClick() const { return bytes_[kDoubleClick]; }
    void setDoubleClick(uint8_t pos) { bytes_[kDoubleClick] = pos; }

    // --- Current mode: the layout the key settings page shows. Any byte other than 1 is A.
    Mode currentMode() const { return bytes_[kCurrentMode] == 1 ? Mode::B : Mode::A; }
    void setCurrentMode(Mode mode) { bytes_[kCurrentMode] = static_cast<uint8_t>(mode); }

    // --- DPI switch kind per slot and mode: 1 DPI +, 2 DPI -, 3 DPI Loop.
    uint8_t dpiSwitchKind(Mode mode, int slot) const;
    void setDpiSwitchKind(Mode mode, int slot, uint8_t kind);

  private:
    static size_t buttonOffset(Mode mode, ButtonRow row, int slot);

    std::array<uint8_t, kSize> bytes_{};
};

// LED block 0: the enabled loop colours in order, three bytes each, the rest zero.
std::array<uint8_t, 24> buildLedBlock0(const ProfileRecord& record);

// The record being edited and the copy taken at start and at each OK or Apply.
struct ProfileState {
    ProfileRecord record;
    ProfileRecord saved;
    // First byte of config.bin as loaded; 0 means the captions still need their first reset.
    uint8_t firstRunFlag = 0;

    void commit() { saved = record; }
    void revert() { record = saved; }
};

}  // namespace rx
