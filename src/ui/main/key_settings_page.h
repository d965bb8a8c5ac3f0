// Page 1, "Basic Settings": the seven button boxes with their function lists, the two button
// layouts, Default, the report rate, the DPI stages, and the lighting panel beside them.
#pragma once

#include <QPointer>
#include <array>

#include "ui/main/lighting_panel.h"
#include "ui/main/page.h"
#include "ui/main/temp_list.h"

namespace rx {

class KeySettingsPage : public Page {
  public:
    // Ids of the lists: the function list of button k is 40 + k.
    static constexpr int kButtonListIdBase = 40;
    static constexpr int kDpiActionListId = 37;
    // Hover targets: Default, then the boxes of buttons 1-7.
    static constexpr int kHoverDefault = 0;

    explicit KeySettingsPage(const PageContext& context);
    ~KeySettingsPage() override;

    void paint(QPainter& painter) override;
    bool click(QPoint point) override;
    int hoverTarget(QPoint point) const override;
    void setHot(int target) override;
    bool clearHot() override;
    void teardown() override;
    PaintedControls controls() const override;
    TempList* openList() const override;
    bool listKey(int key) override;
    void closeLists() override;

    // The button whose function list is open (1-7), or 0.
    int openButton() const { return buttonList_ ? openButton_ : 0; }
    TempList* buttonList() const { return buttonList_; }
    TempList* dpiActionList() const { return dpiActionList_; }
    LightingPanel& lighting() { return lighting_; }
    // Levels each DPI column shows for the sensor type.
    static int levelsShown(int sensorType);

  private:
    Mode mode() const { return context_.record->currentMode(); }
    int sensorType() const { return context_.sensorType ? context_.sensorType() : 0; }

    void closeListsOutside(QPoint point);
    void closeButtonList();
    void closeDpiActionList();
    void toggleButtonList(int button);
    void buttonListHovered(int row);
    // The keys go into the DPI action list, which opens when it is not open yet.
    void enterDpiActionList();
    void buttonListPicked(int row);
    void dpiActionPicked(int row);
    void runDialog(int slot, FunctionType type);
    void chooseMode(Mode mode);
    void resetToDefault();
    void chooseReportRate(int cell);

    void drawBox(QPainter& p, int button) const;
    void drawModeButtons(QPainter& p) const;
    void drawDefault(QPainter& p) const;
    void drawReportRate(QPainter& p) const;
    // The wells of the levels beyond the fewest, when the sensor has them and the skin draws
    // them apart.
    void drawWells(QPainter& p) const;
    void drawStage(QPainter& p, int stage) const;
    void redrawBoxes();
    void redrawBox(int button);
    void redrawStage(int stage);

    PageContext context_;
    LightingPanel lighting_;
    QPointer<TempList> buttonList_;
    int openButton_ = 0;
    QPointer<TempList> dpiActionList_;
    // The keys go to the DPI action list rather than to the function list beside it.
    bool dpiActionKeys_ = false;
    std::array<bool, 8> hot_{};  // Default, boxes 1-7
};

}  // namespace rx
