/*
 * Carries out the profiles popup's OK on the data folder and returns why it was not done in the
 * user's language, or an empty string when it was. The checks run in order: a pick (except for
 * Save), then the typed name (except for Delete), then for Save a name clash and whether the shown
 * settings read back as a profile, each returning before anything is written.
 */
#include "ui/main/profile_editing.h"

#include <QFileInfo>
#include <string>

#include "profile/ui_texts.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"

namespace rx {

namespace {

constexpr LanguageTexts kPickOne{"Please pick a profile in the list.",
                                 "请在列表中选择一个配置文件。", "請在清單中選擇一個設定檔。"};
constexpr LanguageTexts kBadName{
    "A profile's name has 1 to 64 characters, none of them / or \\, and does not begin with a "
    "dot or a space or end in a space.",
    "配置文件名称为 1 到 64 个字符，不含 / 或 \\，不以点或空格开头，也不以空格结尾。",
    "設定檔名稱為 1 到 64 個字元，不含 / 或 \\，不以點或空格開頭，也不以空格結尾。"};
constexpr LanguageTexts kExists{"There is a profile \"%1\" already.", "已有配置文件“%1”。",
                                "已有設定檔「%1」。"};
constexpr LanguageTexts kMissing{"There is no profile \"%1\" any more.", "配置文件“%1”已不存在。",
                                 "設定檔「%1」已不存在。"};
constexpr LanguageTexts kUnreadable{"The current settings could not be read as a profile.",
                                    "无法将当前设置读取为配置文件。",
                                    "無法將目前設定讀取為設定檔。"};
constexpr LanguageTexts kNotDone{"Nothing was changed: %1", "未做任何更改：%1", "未做任何變更：%1"};

// A null name, the default, returns the words as they are; any other name fills %1.
QString said(Language language, const LanguageTexts& text, const QString& name = {}) {
    const QString words = languageText(language, text);
    return name.isNull() ? words : words.arg(name);
}

// Done gives the empty string that callers take as success; Locked and Failed both report
// edit.error.
QString outcome(Language language, const ProfileEdit& edit, const QString& name) {
    switch (edit.result) {
        case ProfileEdit::Result::Done:
            return {};
        case ProfileEdit::Result::Missing:
            return said(language, kMissing, name);
        case ProfileEdit::Result::Exists:
            return said(language, kExists, name);
        case ProfileEdit::Result::Locked:
        case ProfileEdit::Result::Failed:
            break;
    }
    return said(language, kNotDone, edit.error);
}

constexpr LanguageTexts kSaveApplies{"Changes not applied yet are applied with the profile saved.",
                                     "未应用的更改会随保存的配置文件一起应用。",
                                     "尚未應用的變更會隨儲存的設定檔一起應用。"};
constexpr LanguageTexts kSaveNotCurrent{
    "No mouse: the profile saved holds the changes but is not made current.",
    "没有鼠标：保存的配置文件包含更改，但不会成为当前配置文件。",
    "沒有滑鼠：儲存的設定檔包含變更，但不會成為目前設定檔。"};

}  // namespace

QString unappliedSaveNote(Language language, bool connected) {
    return languageText(language, connected ? kSaveApplies : kSaveNotCurrent);
}

QString editProfiles(const DataPaths& paths, Language language, ProfileAction action,
                     const QString& picked, const QString& name,
                     const std::function<QByteArray()>& shown, bool shownIsCurrent) {
    // Save names its own target, so it alone may run with nothing picked.
    if (action != ProfileAction::Save && picked.isEmpty()) return said(language, kPickOne);
    if (action == ProfileAction::Delete)
        return outcome(language, deleteNamedProfile(paths, picked), picked);
    if (!profileNameProblem(name).isEmpty()) return said(language, kBadName);
    if (action == ProfileAction::Rename) {
        const ProfileEdit edit = renameNamedProfile(paths, picked, name);
        // A vanished old profile is named; any other outcome names the new name, so renaming to a
        // name already taken reports that name.
        return outcome(language, edit, edit.result == ProfileEdit::Result::Missing ? picked : name);
    }
    // Writing over a file is allowed only when the typed name is the picked profile itself.
    if (name != picked && QFileInfo::exists(profileFile(paths, name)))
        return said(language, kExists, name);
    // The shown settings are produced only after the name checks pass; a missing callback counts
    // as unreadable.
    const QByteArray profile = shown ? shown() : QByteArray();
    // Saved only as what switching back to it takes.
    std::string error;
    if (profile.isEmpty()) return said(language, kUnreadable);
    // The bytes are checked by reading them back as a profile under the new name before saving,
    // with the reader's error on a line of its own.
    if (!readProfileFile(profile, name.toStdString(), error))
        return said(language, kUnreadable) + '\n' + QString::fromStdString(error);
    return outcome(language, saveNamedProfile(paths, name, profile, shownIsCurrent), name);
}

}  // namespace rx
