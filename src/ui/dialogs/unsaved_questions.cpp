/*
 * Builds the two questions the window asks about changes not applied yet, each from a table of
 * English, Simplified Chinese and Traditional Chinese texts. Both go through one helper that shows
 * a CQuestionDialog modally and returns the index of the answer picked. Each public function then
 * maps that index onto its own enum. Any index it does not list falls to its last case: Cancel for
 * the profile switch, KeepMine for the outside change.
 */
#include "ui/dialogs/unsaved_questions.h"

#include "profile/ui_texts.h"
#include "ui/dialogs/question_dialog.h"

namespace rx {

namespace {

// Each LanguageTexts holds the English, Simplified Chinese and Traditional Chinese forms, in that
// order.
constexpr LanguageTexts kSwitchHeading{"Changes not applied", "更改尚未应用", "變更尚未應用"};
// The %1 is filled with the name of the profile about to become current.
constexpr LanguageTexts kBeforeSwitch{
    "The window holds changes that are not applied. Apply them before switching to the "
    "profile \"%1\"?",
    "窗口中有尚未应用的更改。切换到配置文件“%1”之前，要先应用这些更改吗？",
    "視窗中有尚未應用的變更。切換到設定檔「%1」之前，要先應用這些變更嗎？"};
constexpr LanguageTexts kDiscard{"Discard", "放弃", "捨棄"};

constexpr LanguageTexts kOutsideHeading{"Mouse settings changed", "鼠标设置已更改",
                                        "滑鼠設定已變更"};
constexpr LanguageTexts kOutsideChange{
    "Another program changed the mouse's settings while this window holds changes that are not "
    "applied.",
    "另一个程序更改了鼠标的设置，而此窗口中还有尚未应用的更改。",
    "另一個程式變更了滑鼠的設定，而此視窗中還有尚未應用的變更。"};
constexpr LanguageTexts kKeepMine{"Keep my changes", "保留我的更改", "保留我的變更"};
constexpr LanguageTexts kTakeNew{"Take the new settings", "采用新设置", "採用新設定"};

// exec blocks until the dialog closes. choice() is then read from the dialog, which still lives on
// this stack frame, and gives the index into answers.
int ask(const SkinState& skin, Messages& messages, Language language, const QString& heading,
        const QString& question, const QStringList& answers, QWidget* parent) {
    CQuestionDialog dialog(skin, messages, language, heading, question, answers, parent);
    dialog.exec();
    return dialog.choice();
}

}  // namespace

UnsavedChoice askBeforeSwitch(const SkinState& skin, Messages& messages, Language language,
                              const QString& next, QWidget* parent) {
    // Apply and Cancel as the window's own buttons say them.
    const UiTexts texts(language);
    // The answers are given in the order Apply, Discard, Cancel; the switch below depends on that
    // order.
    const int choice = ask(skin, messages, language, languageText(language, kSwitchHeading),
                           languageText(language, kBeforeSwitch).arg(next),
                           {texts.qtext(ui_text::kApply), languageText(language, kDiscard),
                            texts.qtext(ui_text::kCancel)},
                           parent);
    // Index 0 is Apply, 1 is Discard, and 2 or any other value is Cancel.
    switch (choice) {
        case 0:
            return UnsavedChoice::Save;
        case 1:
            return UnsavedChoice::Discard;
        default:
            return UnsavedChoice::Cancel;
    }
}

FolderChoice askAfterOutsideChange(const SkinState& skin, Messages& messages, Language language,
                                   QWidget* parent) {
    // The answers are given in the order keep mine, then take new.
    const int choice =
        ask(skin, messages, language, languageText(language, kOutsideHeading),
            languageText(language, kOutsideChange),
            {languageText(language, kKeepMine), languageText(language, kTakeNew)}, parent);
    // Only index 1 takes the new settings; 0 or any other value keeps the window's changes.
    return choice == 1 ? FolderChoice::TakeNew : FolderChoice::KeepMine;
}

}  // namespace rx
