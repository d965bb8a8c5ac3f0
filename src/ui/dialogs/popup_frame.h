// The frame of every small popup: a frameless modal dialog whose face is one skin picture, with
// skinned OK / Cancel / close buttons that highlight under the mouse.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "profile/language.h"
#include "profile/ui_texts.h"
#include "skin/layout.h"
#include "skin/skin_image.h"
#include "ui/dialogs/painted_controls.h"
#include "ui/dialogs/ui_fonts.h"

class QLabel;
class QListWidget;

namespace rx {

class Messages;
class PopupFrame;

inline constexpr QRgb kControlBackground = 0x282828;

// A picked value shown in a label, and a list that opens under it on a click on its opener.
// The list is created at each opening and destroyed when a value is picked or the user clicks
// elsewhere in the dialog.
class PopupDropDown {
  public:
    using Entries = std::function<QStringList()>;
    using Picked = std::function<void(int index, const QString& text)>;

    PopupDropDown(PopupFrame& owner, const QRect& opener, const QRect& listArea, int listId,
                  Entries entries, Picked picked);
    ~PopupDropDown();
    PopupDropDown(const PopupDropDown&) = delete;
    PopupDropDown& operator=(const PopupDropDown&) = delete;

    const QRect& opener() const { return opener_; }
    const QRect& listArea() const { return listArea_; }
    bool isOpen() const { return list_ != nullptr; }
    QListWidget* list() const { return list_; }
    // The row picked last, where the keyboard starts in the list; -1 before any pick.
    int pickedRow() const { return pickedRow_; }
    // The control the keyboard and assistive technology know the opener as.
    QString controlId() const { return QStringLiteral("list%1").arg(listId_); }

    void open();
    void close();
    void toggle() { isOpen() ? close() : open(); }
    // Stores the entry as the picked one and closes the list.
    void pick(int row);
    // Scrolls the open list; negative is up.
    void scrollLines(int lines);
    bool covers(const QPoint& pos) const;

  private:
    PopupFrame& owner_;
    QRect opener_;
    QRect listArea_;
    int listId_;
    Entries entries_;
    Picked picked_;
    QListWidget* list_ = nullptr;
    int pickedRow_ = -1;
};

// From the keyboard: Tab and Shift+Tab go through the popup's controls in the order of its
// picture and on to OK, Cancel and close; Space works the control with the focus as a click at
// its centre does (Enter too, on a button, a list's opener or a tick); Down opens a list, the
// arrows go through it and Enter or Space picks, Escape closes it. Enter elsewhere and Escape
// keep what each popup gives them. The focus mark shows once the keyboard moved the focus.
class PopupFrame : public QDialog, public ControlHost {
    Q_OBJECT

  public:
    enum class Area { None, Close, Ok, Cancel };

    // Client rectangles, the same in every popup.
    static constexpr QRect kCloseArea = layout::popup::kClose.rect();
    static constexpr QRect kOkArea = layout::popup::kOk.rect();
    static constexpr QRect kCancelArea = layout::popup::kCancel.rect();
    // The size a popup gets when its picture is missing: room for all three buttons.
    static constexpr QSize kFallbackSize{386, 286};
    static constexpr int kHoverDelayMs = 10;

    // picture: the popup's file name in the skin folder ("/skins.png"); failureTitle: the
    // caption of the message shown when it cannot be loaded.
    PopupFrame(const SkinState& skin, Messages& messages, Language language, QString picture,
               QString failureTitle, QWidget* parent = nullptr);
    ~PopupFrame() override;

    bool hasPicture() const { return !background_.isNull(); }
    Language language() const { return texts_.language(); }
    const SkinState& skin() const { return skin_; }
    // The popup's texts and fonts in its language, from the program's tables.
    const UiTexts& texts() const { return texts_; }
    const UiFonts& fonts() const { return fonts_; }
    const QFont& popupFont() const { return fonts_.font(FontUse::Text); }

    // What the window shows; composed on first use, in the window's device pixels (its
    // devicePixelRatio() is the window's), and again when the window's ratio changes.
    const QImage& canvas();

    // OK is tested before Cancel, so their shared column belongs to OK.
    static Area areaAt(const QPoint& pos);
    bool isHighlighted(Area area) const;
    // What the hover notification does at pos, and what a move away from the buttons does.
    void hoverAt(const QPoint& pos);
    void leaveButtons();
    // A hover notification is due (the mouse came to a button and has not been there long).
    bool hoverPending() const { return hoverTimer_.isActive(); }

    // White text on dark grey, in the popup font.
    enum class ControlKind { Edit, Static, List };
    void styleControl(QWidget* control, ControlKind kind) const;

    // Open drop-down lists scroll three lines per wheel notch when set.
    void setWheelScrollsLists(bool on) { wheelScrollsLists_ = on; }

    // The whole of a text drawn cut short at pos (its tooltip), or nothing.
    QString textTipAt(const QPoint& pos);

    // The popup's controls for the keyboard and assistive technology: its own, then OK and
    // Cancel (unless left out) and close.
    QWidget* hostWidget() const override { return const_cast<PopupFrame*>(this); }
    PaintedControls controls() const override;
    QString focusedControl() const override;
    // Also shows, at the control, the whole of a text of it that is cut short.
    void focusControl(const QString& id) override;
    void activateControl(const QString& id) override;
    void setControlValue(const QString&, int) override {}
    bool focusMarkShown() const { return markShown_; }
    // A key for the control with the focus or the open list; true when it was taken.
    bool controlKey(int key, Qt::KeyboardModifiers modifiers);
    // The open drop-down list, if any.
    PopupDropDown* openDropDown() const;

  protected:
    // The popup's own controls in the order of its picture: by default its lists' openers.
    virtual PaintedControls ownControls() const;
    // The opener of a list, named by its label and what it shows.
    PaintedControl dropDownControl(const PopupDropDown& dropDown, const QString& label,
                                   const QString& shown) const;
    // A real control (an edit): it takes the keyboard and speaks for itself.
    static PaintedControl widgetControl(QWidget* widget);
    // For a popup answered with buttons of its own: no OK and Cancel, so close and Escape are
    // the way out. Called before the popup is first drawn.
    void leaveOutOkCancel() { okCancel_ = false; }
    // The focus to a painted control without the mark: where the keyboard is when the popup
    // opens, or after a click (a key box that takes every key).
    void putFocus(const QString& id) { focus_ = id; }
    bool focusNextPrevChild(bool next) override;
    // The popup's own texts, drawn over its picture.
    virtual void drawContent(QPainter& painter);
    // A text's area over a control, its bottom raised to leave a clear row above the focus mark
    // that goes round the control.
    static QRect clearOfMark(const QRect& area, const QRect& control) {
        QRect r = area;
        r.setBottom(std::min(area.bottom(), control.top() - kFocusMarkOutset - 2));
        return r;
    }
    // A left click the frame did not handle (not on a button, an open list or its opener).
    virtual void handleClick(const QPoint& pos);
    // Redraws the whole face, e.g. after the popup's own texts changed.
    void recompose();
    // While drawing the content: text could not be shown whole in rect; hovering there shows it.
    void addTextTip(const QRect& rect, const QString& text);
    Messages& messages() { return messages_; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Centred on its parent's window (on the screen without one), whole on the screen.
    void placeOverParent();
    // The input box that has the keyboard, if any.
    QRect focusedInputBox() const;
    void showFocusTip(const PaintedControl& control);
    friend class PopupDropDown;

    // OK and Cancel are there: a popup without its picture always has Cancel.
    bool hasOkCancel() const { return okCancel_ || !hasPicture(); }
    // areaAt, without the buttons the popup left out.
    Area buttonAt(const QPoint& pos) const;
    bool makeBackground();
    void composeFallback();
    bool drawButton(Area area, bool over);
    void setHighlight(Area area, bool on);
    void dropDownOpened(PopupDropDown* dropDown);
    void dropDownClosed(PopupDropDown* dropDown);
    void registerDropDown(PopupDropDown* dropDown);
    void unregisterDropDown(PopupDropDown* dropDown);

    SkinState skin_;
    Messages& messages_;
    UiTexts texts_;
    UiFonts fonts_;
    QString picture_;
    QString failureTitle_;
    qreal ratio_ = 1;  // the device pixel ratio the canvas is made for
    QImage background_;
    QImage base_;  // background plus the popup's own texts, without buttons
    QImage canvas_;
    bool composed_ = false;
    bool okOver_ = false;
    bool cancelOver_ = false;
    bool closeOver_ = false;
    QTimer hoverTimer_;
    QPoint hoverPos_;
    bool wheelScrollsLists_ = false;
    bool okCancel_ = true;
    std::vector<PopupDropDown*> dropDowns_;
    std::vector<std::pair<QRect, QString>> textTips_;
    // The painted control with the focus while the popup itself has the keyboard.
    QString focus_;
    bool markShown_ = false;
    // The focus was put on the first control when the popup was first shown.
    bool started_ = false;
    // Where Tab goes on from while no control has the focus: the control clicked last.
    QString tabFrom_;
    // A click made by the keyboard keeps the mark.
    bool keyboardClick_ = false;
    // A drop-down list is being hidden.
    bool closingList_ = false;
};

}  // namespace rx
