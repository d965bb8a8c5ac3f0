/*
 * Serves the UI's fixed texts from three static tables of UTF-8 literals, one row per text and one
 * column per language. The main table is addressed by the 1-based ui_text entry numbers. The popup
 * and accessibility tables are addressed by their enum values. column() turns a Language into the
 * column index that all three lookups share. Each instance method passes the language chosen at
 * construction to the matching static overload, and the static overloads serve callers that need
 * another language's column. languageText does the same job for the LanguageTexts triples declared
 * in the header, returning a QString.
 */
#include "profile/ui_texts.h"

namespace rx {
namespace {

// Trailing blanks are part of the texts (43, 61-64): balloons append a value directly.
constexpr const char* kTable[UiTexts::kCount][3] = {
    {"Basic Settings", "基本设置", "基本設置"},                                  // 1
    {"Advanced Settings", "高级设置", "高級設置"},                               // 2
    {"Color Setting", "颜色设置", "顏色設置"},                                   // 3
    {"OK", "确定", "確定"},                                                      // 4
    {"Apply", "应用", "應用"},                                                   // 5
    {"Cancel", "取消", "取消"},                                                  // 6
    {"Left Click", "左键", "左鍵"},                                              // 7
    {"Right Click", "右键", "右鍵"},                                             // 8
    {"Mid Click", "中键", "中鍵"},                                               // 9
    {"Forward", "前进方向键", "前進方向鍵"},                                     // 10
    {"Backward", "后退方向键", "後退方向鍵"},                                    // 11
    {"Triple-click", "三连发", "三連發"},                                        // 12
    {"DPI Switch", "DPI切换", "DPI切換"},                                        // 13
    {"Report Rate Switch", "报告率切换", "報告率切換"},                          // 14
    {"Shift", "Shift", "Shift"},                                                 // 15
    {"RGB On/Off", "RGB打开/关闭", "RGB打開/關閉"},                              // 16
    {"Windows", "Windows", "Windows"},                                           // 17
    {"Multimedia", "多媒体", "多媒體"},                                          // 18
    {"Fire Key", "火力键", "火力鍵"},                                            // 19
    {"Single Key", "单键", "單鍵"},                                              // 20
    {"Combo Key", "组合键", "複合鍵"},                                           // 21
    {"Macro Key", "宏", "巨集"},                                                 // 22
    {"Key Off", "按键关闭", "按鍵關閉"},                                         // 23
    {"Left key must be selected!", "左键功能必须选择！", "左鍵功能必須選擇！"},  // 24
    {"Default", "按键恢复", "按鍵恢復"},                                         // 25
    {"Key Configuration 1", "按键配置1", "按鍵配置1"},                           // 26
    {"Key Configuration 2", "按键配置2", "按鍵配置2"},                           // 27
    {"Key Configuration 3", "按键配置3", "按鍵配置3"},                           // 28
    {"Key Configuration 4", "按键配置4", "按鍵配置4"},                           // 29
    {"Key Setting", "按键设置", "按鍵設置"},                                     // 30
    {"Report Rate Setting", "报告率设置", "報告率設置"},                         // 31
    {"DPI Setting", "DPI设置", "DPI設置"},                                       // 32
    {"Auxiliary LED Setting", "辅灯设置", "輔燈設置"},                           // 33
    {"As Respiration LED", "设为呼吸灯", "設為呼吸燈"},                          // 34
    {"As Heart Beat LED", "设为心跳灯", "設為心跳燈"},                           // 35
    {"As Key Group Switch LED", "设为按键组切换灯", "設為按鍵群組切換燈"},       // 36
    {"RGB Effect", "RGB显示特效", "RGB顯示特效"},                                // 37
    {"Mode", "模式", "模式"},                                                    // 38
    {"Parameter", "参数", "參數"},                                               // 39
    {"Speed", "速度:请调整灯光显示速度", "速度"},                                // 40
    {"Brightness", "亮度:请调整灯光显示亮度", "亮度"},                           // 41
    {"Loop Color Setting", "循环颜色设置", "迴圈顏色設置"},                      // 42
    {"DPI Self-Color LED Setting ", "DPI单色灯设置", "DPI單色燈設置"},           // 43
    {"Off Mode", "关闭模式", "關閉模式"},                                        // 44
    {"Standard Mode", "标准模式", "標準模式"},                                   // 45
    {"Respiration Mode", "呼吸模式", "呼吸模式"},                                // 46
    {"Neon Mode", "霓虹模式", "霓虹模式"},                                       // 47
    {"Non-Disolay", "关闭", "關閉"},                                             // 48
    {"RGB Effect", "RGB效果", "RGB效果"},                                        // 49
    {"RGB Flash", "RGB闪烁", "RGB閃爍"},                                         // 50
    {"RGB Fixed On", "RGB常亮", "RGB常亮"},                                      // 51
    {"Self-Color LED", "单色LED", "單色LED"},                                    // 52
    {"Loop Color", "循环色", "迴圈色"},                                          // 53
    {"DPI Color", "DPI颜色", "DPI顏色"},                                         // 54
    {"Fixed Color", "单色", "單色"},                                             // 55
    {"", "", ""},  // 56: kWebSiteAddress
    {"Switch report rate into 1000HZ", "报告率切换到1000HZ", "報告率切換到1000HZ"},  // 57
    {"Switch report rate into 500HZ", "报告率切换到500HZ", "報告率切換到500HZ"},     // 58
    {"Switch report rate into 250HZ", "报告率切换到250HZ", "報告率切換到250HZ"},     // 59
    {"Switch report rate into 125HZ", "报告率切换到125HZ", "報告率切換到125HZ"},     // 60
    {"Switch DPI into the first stage ", "DPI切换到第一段", "DPI切換到第一段"},      // 61
    {"Switch DPI into the second stage ", "DPI切换到第二段", "DPI切換到第二段"},     // 62
    {"Switch DPI into the third stage ", "DPI切换到第三段", "DPI切換到第三段"},      // 63
    {"Switch DPI into the fourth stage ", "DPI切换到第四段", "DPI切換到第四段"},     // 64
    {"Switch to key matrix 1", "切换到按键组1", "切換到按鍵群組1"},                  // 65
    {"Switch to key matrix 2", "切换到按键组2", "切換到按鍵群組2"},                  // 66
    {"Switch to key matrix 3", "切换到按键组3", "切換到按鍵群組3"},                  // 67
    {"Switch to key matrix 4", "切换到按键组4", "切換到按鍵群組4"},                  // 68
    {"Switch to macro key", "切换到宏", "切換到巨集"},                               // 69
    {"Exit", "退出", "退出"},                                                        // 70
    {"The system did not detect the gaming mouse!", "系统没有检测到游戏鼠标！",
     "系統沒有檢測到遊戲滑鼠！"},                                                             // 71
    {"The system detect the gaming mouse.", "系统检测到游戏鼠标。", "系統檢測到遊戲滑鼠。"},  // 72
    {"Mouse Speed", "鼠标移动速度", "滑鼠移動速度"},                                          // 73
    {"Scrolling Speed", "鼠标滚动速度", "滑鼠滾動速度"},                                      // 74
    {"Double-Click Speed", "鼠标双击速度", "滑鼠雙擊速度"},                                   // 75
    {"Macro Setting", "宏设置", "巨集設置"},                                                  // 76
    {"Select Macro", "选择宏", "選擇巨集"},                                                   // 77
    {"Key Press Sequence", "按键序列", "按鍵序列"},                                           // 78
    {"Record Option", "录制选项", "錄製選項"},                                                // 79
    {"Enhance Pointer Precision", "提高指针准确度", "提高指針準確度"},                        // 80
    {"Scroll One Screen", "一次滚动一个屏幕", "一次滾動一個螢幕"},                            // 81
    {"Default", "恢复默认", "恢復默認"},                                                      // 82
    {"Macro Name", "宏名称", "巨集名稱"},                                                     // 83
    {"Start Recording", "开始录制", "開始錄製"},                                              // 84
    {"Stop Recording", "停止录制", "停止錄製"},                                               // 85
    {"Record Mouse Event", "只录制键盘事件", "只錄製鍵盤事件"},                               // 86
    {"Loop Times", "循环次数", "迴圈次數"},                                                   // 87
    {"Insert A Mouse Event", "插入一个鼠标事件", "插入一個滑鼠事件"},                         // 88
    {"New", "新建", "新建"},                                                                  // 89
    {"Delete", "删除", "刪除"},                                                               // 90
    {"Confirm", "确认", "確認"},                                                              // 91
    {"Macro name is blank", "宏名称为空", "巨集名稱為空"},                                    // 92
    {"Macro name already exists", "宏名称已经存在", "巨集名稱已經存在"},                      // 93
    {"Press Ctrl+Break key to stop recording", "按Ctrl+Break可以停止录制",
     "按Ctrl+Break可以停止錄製"},  // 94
    {"It doesn’t start recording, unnecessary to press Stop key!",
     "没有开始录制,点击停止录制按钮没有意义！", "沒有開始錄製，點擊停止錄製按鈕沒有意義！"},  // 95
    {"Setting-EN", "Setting-CHS", "Setting-CHT"},                                             // 96
};

// English-only like every load failure message; the prompt is translated.
constexpr const char* kPopupTable[kPopupTextCount][3] = {
    {"error", "error", "error"},
    {"Skins Dialog Load background image failed!!!", "Skins Dialog Load background image failed!!!",
     "Skins Dialog Load background image failed!!!"},
    {"Please click to set the UI text color", "请点击设置UI文本颜色", "請點擊設置UI文本顏色"},
};

// Ours, for assistive technology: in the words of the table above where it has them ("段" for a
// DPI stage as in the balloons, "迴圈" for loop as in entry 42).
constexpr const char* kAccessTable[kAccessTextCount][3] = {
    {"Button %1", "按键%1", "按鍵%1"},
    {"%1: %2", "%1：%2", "%1：%2"},
    {"%1, %2", "%1，%2", "%1，%2"},
    {"Report rate %1 Hz", "报告率%1Hz", "報告率%1Hz"},
    {"DPI stage %1, %2, %3", "DPI第%1段，%2，%3", "DPI第%1段，%2，%3"},
    {"enabled", "已启用", "已啟用"},
    {"disabled", "已禁用", "已停用"},
    {"Enable DPI stage %1", "启用DPI第%1段", "啟用DPI第%1段"},
    {"Loop colour %1, %2, %3", "循环颜色%1，%2，%3", "迴圈顏色%1，%2，%3"},
    {"on", "开", "開"},
    {"off", "关", "關"},
    {"Use loop colour %1", "使用循环颜色%1", "使用迴圈顏色%1"},
    {"LED stage", "单色灯的DPI段", "單色燈的DPI段"},
    {"LED %1 of %2", "%2的第%1个LED", "%2的第%1個LED"},
    {"Skins", "皮肤", "外觀"},
    {"Hide", "隐藏", "隱藏"},
    {"Close", "关闭", "關閉"},
    {"Modifier key", "修饰键", "修飾鍵"},
    {"First key", "第一个按键", "第一個按鍵"},
    {"Second key", "第二个按键", "第二個按鍵"},
};

// Ours to choose: the maker publishes no address of its own.
constexpr const char* kWebSiteAddress = "https://rx240.example/";

// Maps a language to its column in every table: 0 English, 1 Simplified, 2 Traditional.
int column(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return 1;
        case Language::TraditionalChinese:
            return 2;
        case Language::English:
            break;
    }
    // A Language value outside the three named enumerators leaves the switch without a case and
    // gets the English column, so the index stays within 0..2.
    return 0;
}

}  // namespace

// Looks up a main-table text in any language and returns it as a std::string built from the UTF-8
// literal.
std::string UiTexts::text(int entry, Language language) {
    // Entry numbers are 1-based, as in ui_text. 0, negative numbers and anything above 96 give an
    // empty string instead of reading outside kTable.
    if (entry < 1 || entry > kCount) return {};
    // Entry 56 is served from its own constant before any table lookup, so it is the same in every
    // language and its table row is never read.
    if (entry == ui_text::kWebSite) return kWebSiteAddress;
    // The row is entry - 1 because the array is 0-based. For example, entry 96 in Simplified
    // Chinese reads row 95, column 1. That is the section name StrIni::section uses to find this
    // language's captions.
    return kTable[entry - 1][column(language)];
}

// Instance form: the language fixed at construction, which the header says is chosen once per run.
std::string UiTexts::text(int entry) const {
    return text(entry, language_);
}

std::string UiTexts::text(PopupText id, Language language) {
    // The enum is cast to an int index. The check below also catches values cast into PopupText
    // from outside its three enumerators.
    const int index = static_cast<int>(id);
    // kPopupTextCount gives both the table's row count and this bound, so it must stay equal to
    // the number of PopupText enumerators.
    if (index < 0 || index >= kPopupTextCount) return {};
    // Rows follow the enumerator order: LoadFailed, SkinsLoadFailed, SkinsPrompt.
    return kPopupTable[index][column(language)];
}

// Instance form of the popup lookup, using the stored language.
std::string UiTexts::text(PopupText id) const {
    return text(id, language_);
}

std::string UiTexts::text(AccessText id, Language language) {
    const int index = static_cast<int>(id);
    // kAccessTextCount (20) bounds the index and sizes kAccessTable, so the AccessText enumerators
    // and the table rows must stay in the same order and number. The page fills in the %1..%3
    // markers afterwards.
    if (index < 0 || index >= kAccessTextCount) return {};
    return kAccessTable[index][column(language)];
}

// Instance form of the accessibility lookup, using the stored language.
std::string UiTexts::text(AccessText id) const {
    return text(id, language_);
}

// Picks one of a LanguageTexts triple. Because the header declares those strings as UTF-8, each is
// decoded with fromUtf8 so Chinese text survives.
QString languageText(Language language, const LanguageTexts& text) {
    switch (language) {
        case Language::SimplifiedChinese:
            return QString::fromUtf8(text.simplified);
        case Language::TraditionalChinese:
            return QString::fromUtf8(text.traditional);
        case Language::English:
            break;
    }
    // English is the fallback for Language::English and for any value outside the named
    // enumerators.
    return QString::fromUtf8(text.english);
}

}  // namespace rx
