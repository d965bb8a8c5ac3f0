// The lighting panel on the right of page 1: the effect mode and its parameter, the eight loop
// colours with their ticks, and the four LED bits of each DPI stage. It edits the record only;
// Apply sends it.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/main/page.h"
#include "ui/main/temp_list.h"

namespace rx {

class LightingPanel {
  public:
    // Ids of its lists, as the main window numbers its child controls.
    static constexpr int kModeListId = 63;
    static constexpr int kParameterListId = 64;
    static constexpr int kStageListId = 67;

    explicit LightingPanel(const PageContext& context);
    ~LightingPanel();

    // Build: the statics take the record's values and the chosen stage is stage 1 again.
    void build();
    void paint(QPainter& painter) const;
    // A click on one of the panel's controls, in their order; true when one took it.
    bool click(QPoint point);
    // Lists whose area and box the click missed are closed.
    void closeListsOutside(QPoint point);
    void closeLists();

    // Its controls for the keyboard and assistive technology, in their order.
    void appendControls(PaintedControls& controls) const;
    // Its list that is open, or null.
    TempList* openList() const;

    TempList* modeList() const { return modeList_; }
    TempList* parameterList() const { return parameterList_; }
    TempList* stageList() const { return stageList_; }
    const QString& modeText() const { return modeText_; }
    const QString& parameterText() const { return parameterText_; }
    int chosenStage() const { return chosenStage_; }

  private:
    void toggleModeList();
    void toggleParameterList();
    void toggleStageList();
    void modePicked(int row);
    void parameterPicked(int row);
    void stagePicked(int row);
    void toggleColour(int colour);
    void chooseColour(int colour);
    void toggleLedBit(int bit);

    int stageBits() const;
    void redraw(const layout::Box& box, void (LightingPanel::*draw)(QPainter&) const) const;
    void drawModeBox(QPainter& p) const;
    void drawParameterBox(QPainter& p) const;
    void drawSwatches(QPainter& p) const;
    void drawColourTicks(QPainter& p) const;
    void drawStageBox(QPainter& p) const;
    void drawLedCells(QPainter& p) const;
    TempList* openList(const layout::Box& box, const QStringList& entries, int id,
                       const QString& name);
    static void closeList(QPointer<TempList>& list);

    PageContext context_;
    QString modeText_;
    QString parameterText_;
    int chosenStage_ = 0;
    QPointer<TempList> modeList_;
    QPointer<TempList> parameterList_;
    QPointer<TempList> stageList_;
};

}  // namespace rx
