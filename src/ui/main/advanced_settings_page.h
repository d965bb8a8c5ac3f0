// Page 2, "Advanced Settings": the desktop's pointer settings on the left, the macro editor on
// the right. The pointer settings are read from the desktop once per run, at the page's first
// showing; after that the page draws and edits the record, and OK or Apply sends them.
#pragma once

#include <QRect>
#include <array>
#include <memory>

#include "platform/pointer_settings.h"
#include "ui/main/macro_editor.h"
#include "ui/main/page.h"

namespace rx {

// What both pages' owner keeps for page 2 across its builds.
struct PointerContext {
    PointerSettings* settings = nullptr;
    // Set once the desktop's values have been read into the record.
    bool* readOnce = nullptr;
};

class AdvancedSettingsPage : public Page {
  public:
    static constexpr int kSliders = 3;  // mouse speed, scroll lines, double-click
    // Hover targets: Default, then New, Delete, Confirm of the macro editor.
    static constexpr int kHoverDefault = 0;

    AdvancedSettingsPage(const PageContext& context, const PointerContext& pointer,
                         const QString& recordIniPath);
    ~AdvancedSettingsPage() override;

    void paint(QPainter& painter) override;
    bool click(QPoint point) override;
    int hoverTarget(QPoint point) const override;
    void setHot(int target) override;
    bool clearHot() override;
    void teardown() override;
    PaintedControls controls() const override;
    TempList* openList() const override;
    void closeLists() override;

    MacroEditor& macroEditor() { return *editor_; }
    // The slider's position as drawn: held to its segments.
    int sliderPosition(int slider) const;
    // Whether this desktop has what a control sets.
    bool sliderAvailable(int slider) const;
    bool precisionAvailable() const;
    bool scrollScreenAvailable() const;
    const QString& desktopNote() const { return desktopNote_; }

  private:
    void readDesktop();
    void restoreDefaults();
    void setSliderPosition(int slider, int position);
    // The left half: captions, sliders with their numbers, the two ticks.
    void drawPointerSettings(QPainter& p) const;
    void drawSlider(QPainter& p, int slider) const;
    void drawTick(QPainter& p, bool scrollScreen) const;
    void drawDefault(QPainter& p) const;
    // Right-aligned in a caption's strip, smaller and dimmer than the caption.
    void drawNote(QPainter& p, const QRect& strip, const QString& note) const;
    void warn(const char* text) const;

    PageContext context_;
    PointerContext pointer_;
    std::unique_ptr<MacroEditor> editor_;
    bool defaultHot_ = false;
    // Whose settings the page edits ("Settings of KDE Plasma, RX-240 only"); empty for none.
    QString desktopNote_;
};

// OK and Apply: the record's pointer settings go to the desktop in the fixed order, each
// failure with its own message; what the desktop lacks is skipped.
void ApplyPointerSettings(const ProfileRecord& record, PointerSettings& settings,
                          Messages& messages);

}  // namespace rx
