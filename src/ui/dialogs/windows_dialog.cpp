#include "ui/dialogs/windows_dialog.h"

#include "profile/key_codes.h"

namespace rx {

namespace {

constexpr LanguageTexts kWindowsEntries[] = {
    {"Multimedia Player", "打开多媒体播放器", "打開多媒體播放器"},
    {"Mail", "邮件", "郵件"},
    {"Calculator", "计算器", "計算器"},
    {"My Computer", "我的电脑", "我的電腦"},
    {"Browser-Search", "浏览器-搜索", "瀏覽器-搜索"},
    {"Browser-Home", "浏览器-主页", "瀏覽器-主頁"},
    {"Browser-Back", "浏览器-后退", "瀏覽器-後退"},
    {"Browser-Forward", "浏览器-前进", "瀏覽器-前進"},
    {"Browser-Stop", "浏览器-停止", "瀏覽器-停止"},
    {"Browser-Refresh", "浏览器-刷新", "瀏覽器-刷新"},
    {"Browser-My Favorites", "浏览器-收藏夹", "瀏覽器-我的最愛"},
};
static_assert(std::size(kWindowsEntries) == kWindowsListSize);

}  // namespace

CWindowsDialog::CWindowsDialog(const SkinState& skin, Messages& messages, Language language,
                               QWidget* parent)
    : CListPickDialog(skin, messages, language, QStringLiteral("/windows-key.png"),
                      QStringLiteral("Windows Dialog Load background image failed!!!"),
                      entryTexts(language), kPickedId, kListArea, kListId, parent) {}

QStringList CWindowsDialog::entryTexts(Language language) {
    QStringList texts;
    for (const LanguageTexts& entry : kWindowsEntries) texts << languageText(language, entry);
    return texts;
}

}  // namespace rx
