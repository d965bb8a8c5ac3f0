#include "macros/macro_store.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

#include "profile/data_transaction.h"
#include "profile/validators.h"

namespace rx {
namespace {

const QString kItemCount = QStringLiteral("ItemCount");

QString itemKey(qsizetype j) {
    return QStringLiteral("Item%1").arg(j);
}

// n of a key "Item<n>" written as itemKey writes it (any letter case), else nullopt.
std::optional<int> itemNumber(const QString& key) {
    if (key.size() < 5 || key.size() > 14 || !key.startsWith(u"Item", Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = key.mid(4).toLongLong(&ok);
    if (!ok || n < 0 || n > INT_MAX || itemKey(n).compare(key, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return int(n);
}

QString cut(QString value) {
    value.truncate(kIniReadBufferChars - 1);
    return value;
}

}  // namespace

std::string macroText(MacroText id, Language language) {
    static const char* const table[][3] = {
        {"Macro name is too long (31 characters at most)", "宏名称过长（最多31个字符）",
         "巨集名稱過長（最多31個字元）"},
        {"Macro name cannot contain [ or ], a line break or another control character, start "
         "with ; or #, or begin or end with a blank",
         "宏名称不能包含 [ 或 ]、换行或其他控制字符，不能以 ; 或 # 开头，也不能以空格开头或结尾",
         "巨集名稱不能包含 [ 或 ]、換行或其他控制字元，不能以 ; 或 # 開頭，也不能以空格開頭或結尾"},
        {"Macro \"%1\" has too many events for the mouse: they need %2 bytes, a macro holds 126. "
         "It was not saved; remove some entries.",
         "宏“%1”的事件太多：需要%2字节，一个宏最多126字节。未保存，请删除部分条目。",
         "巨集「%1」的事件太多：需要%2位元組，一個巨集最多126位元組。未儲存，請刪除部分項目。"},
        {"Macro \"%1\" has too many events for the mouse: they need %2 bytes, a macro holds 126. "
         "Its slot was left as it was.",
         "宏“%1”的事件太多：需要%2字节，一个宏最多126字节。其存储位置保持不变。",
         "巨集「%1」的事件太多：需要%2位元組，一個巨集最多126位元組。其儲存位置保持不變。"},
        // The reason says whether the file was left as it was.
        {"record.ini could not be saved.\n%2", "无法保存 record.ini。\n%2",
         "無法儲存 record.ini。\n%2"},
        {"record.ini could not be read, so no macros are shown; it is left as it is.\n%2",
         "无法读取 record.ini，因此不显示任何宏；文件保持不变。\n%2",
         "無法讀取 record.ini，因此不顯示任何巨集；檔案保持不變。\n%2"},
    };
    const int column = language == Language::SimplifiedChinese    ? 1
                       : language == Language::TraditionalChinese ? 2
                                                                  : 0;
    return table[int(id)][column];
}

MacroStore::MacroStore(QString recordIniPath, ProfileRecord& record, const UiTexts& texts,
                       Messages& messages, KeyCodeLookup keyCode)
    : path_(std::move(recordIniPath)),
      record_(record),
      texts_(texts),
      messages_(messages),
      keyCode_(std::move(keyCode)) {}

IniFile MacroStore::file() const {
    return IniFile(path_, legacyEncodingFor(texts_.language()));
}

bool MacroStore::write(const std::function<bool(IniDocument&)>& edit, QString* error,
                       IniDocument* saved) const {
    if (tx_) return file().stage(*tx_, edit, error, saved);
    return file().update(edit, error, saved);
}

void MacroStore::show(const std::string& text, const std::string& caption) {
    messages_.show(text, caption);
}

void MacroStore::show(MacroText id, const QString& arg1, const QString& arg2) {
    QString text = QString::fromStdString(macroText(id, texts_.language()));
    text.replace(QStringLiteral("%1"), arg1);
    text.replace(QStringLiteral("%2"), arg2);
    show(text.toStdString(), appName_);
}

IniEntries MacroStore::sectionEntries(const QStringList& entries) {
    IniEntries values;
    values.append({kItemCount, QString::number(entries.size())});
    for (qsizetype j = 0; j < entries.size(); ++j) values.append({itemKey(j), entries[j]});
    return values;
}

QStringList MacroStore::bindableNames(const IniDocument& doc) {
    return doc.sectionNames().mid(0, kMacroCount);
}

QStringList MacroStore::readBindableNames(const QString& recordIniPath, Language language,
                                          QString* error) {
    IniDocument doc;
    if (!IniFile(recordIniPath, legacyEncodingFor(language)).load(&doc, error)) return {};
    return bindableNames(doc);
}

int MacroStore::itemCount(const IniDocument& doc, const QString& section) {
    return std::max(0, leadingInt(doc.value(section, kItemCount).value_or(QString())));
}

QStringList MacroStore::readEntries(const IniDocument& doc, const QString& section) {
    // The section is looked up once: its count is its first "ItemCount", as itemCount reads it.
    const IniEntries all = doc.entries(section);
    const auto counted = std::find_if(all.begin(), all.end(), [](const auto& entry) {
        return entry.first.compare(kItemCount, Qt::CaseInsensitive) == 0;
    });
    const int count = counted == all.end() ? 0 : std::max(0, leadingInt(counted->second));
    if (count <= 0) return {};
    // The items the section holds below the count, by number; the first of a number wins, as
    // in a lookup.
    std::map<int, QString> items;
    for (const auto& [key, value] : all) {
        const std::optional<int> j = itemNumber(key);
        if (j && *j < count) items.try_emplace(*j, value);
    }
    // Missing items read as empty entries. A run of them is listed as one: they encode to
    // nothing either way (an event before one gets no delay), and a count or a far item
    // read from the file must not make a list of millions.
    QStringList entries;
    int next = 0;
    for (const auto& [j, value] : items) {
        if (j > next) entries.append(QString());
        entries.append(cut(value));
        next = j + 1;
    }
    return entries;
}

void MacroStore::load() {
    names_.clear();
    selected_ = -1;
    nameText_.clear();
    entries_.clear();
    loopTimesText_.clear();
    const IniFile ini = file();
    if (!ini.exists()) return;
    IniDocument doc;
    QString error;
    if (!ini.load(&doc, &error)) {
        show(MacroText::ReadFailed, {}, error);
        return;
    }
    names_ = bindableNames(doc);
    if (names_.isEmpty()) return;
    nameText_ = names_.front();
    entries_ = readEntries(doc, names_.front());
    selected_ = 0;
    loopTimesText_ = QString::number(loopCount(0));
}

void MacroStore::select(int index) {
    if (index < 0 || index >= names_.size()) return;
    selected_ = index;
    nameText_ = names_[index];
    const QStringList entries = readEntries(file().load(), names_[index]);
    entries_ = entries;
    // A macro without entries (also one not yet confirmed) leaves the loop times text alone.
    if (!entries.isEmpty()) loopTimesText_ = QString::number(loopCount(index));
}

bool MacroStore::addNew() {
    const QString name = nameText_;
    switch (CheckNewMacroName(name, names_)) {
        case MacroNameProblem::None:
            break;
        case MacroNameProblem::Blank:
            show(texts_.text(ui_text::kMacroNameBlank), appName_);
            return false;
        case MacroNameProblem::TooLong:
            show(MacroText::NameTooLong);
            return false;
        case MacroNameProblem::NotStorable:
            show(MacroText::NameNotStorable);
            return false;
        case MacroNameProblem::TooMany:
            show("Macro numbers up to 12.", "Warning");
            return false;
        case MacroNameProblem::Exists:
            show(texts_.text(ui_text::kMacroNameExists), appName_);
            return false;
    }
    if (names_.isEmpty()) {
        // The event list is left as it was.
        names_.append(name);
        selected_ = 0;
        return true;
    }
    names_.append(name);
    entries_.clear();
    selected_ = int(names_.size() - 1);
    return true;
}

bool MacroStore::deleteSelected() {
    if (selected_ < 0 || selected_ >= names_.size()) return false;
    QString error;
    IniDocument saved;
    const QString name = names_[selected_];
    const bool written = write(
        [&](IniDocument& doc) {
            doc.removeSection(name);
            return true;
        },
        &error, &saved);
    if (!written) {
        show(MacroText::SaveFailed, {}, error);
        return false;
    }
    // Loop counts live in the slots by list position: the macros after the deleted one move up
    // a place, and their loop counts go with them.
    for (int k = selected_; k + 1 < kMacroCount && k + 1 < names_.size(); ++k)
        setLoopCount(k, loopCount(k + 1));
    names_.removeAt(selected_);
    entries_.clear();
    nameText_.clear();
    selected_ = -1;
    // The slots follow the sections at once, so the macros that moved up take their events
    // with their loop counts; an Apply before the next Confirm sends matching pairs.
    encodeSlots(saved);
    return true;
}

void MacroStore::reorderAfterSave(const IniDocument& doc) {
    // Saved macros take the slots of their sections, in file order; macros still unsaved follow
    // in the order they were added. Each keeps the loop count it had.
    auto indexIn = [](const QStringList& list, const QString& name) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    QList<int> order;  // old list positions in their new order
    for (const QString& s : doc.sectionNames()) {
        const int i = indexIn(names_, s);
        if (i >= 0 && !order.contains(i)) order.append(i);
    }
    for (int i = 0; i < names_.size(); ++i)
        if (!order.contains(i)) order.append(i);

    uint16_t loops[kMacroCount] = {};
    for (int k = 0; k < kMacroCount; ++k) loops[k] = loopCount(k);
    QStringList names;
    int selected = -1;
    for (int k = 0; k < order.size(); ++k) {
        const int from = order[k];
        names.append(names_[from]);
        if (from == selected_) selected = k;
        if (k < kMacroCount && from < kMacroCount && from != k) setLoopCount(k, loops[from]);
    }
    names_ = names;
    selected_ = selected;
}

bool MacroStore::confirm() {
    if (selected_ < 0 || selected_ >= names_.size()) return false;
    const QString name = names_[selected_];

    const std::vector<uint8_t> groups = encodeMacroEvents(entries_, keyCode_);
    if (groups.size() > kMacroEventBytes) {
        show(MacroText::TooManyEventsNotSaved, name, QString::number(groups.size()));
        return false;
    }

    const IniEntries values = sectionEntries(entries_);
    QString error;
    IniDocument saved;
    if (!write([&](IniDocument& doc) { return doc.replaceSection(name, values); }, &error,
               &saved)) {
        show(MacroText::SaveFailed, {}, error);
        return false;
    }
    reorderAfterSave(saved);
    encodeSlots(saved);
    // An earlier Confirm of the empty macro zeroed its slot, loop count included; now that it
    // has events it runs as often as the box says, never zero times.
    if (!entries_.isEmpty() && selected_ >= 0 && selected_ < kMacroCount &&
        loopCount(selected_) == 0)
        setLoopCount(selected_, parseLoopTimes(loopTimesText_));
    return true;
}

bool MacroStore::encodeAllSlots() {
    const IniFile ini = file();
    if (!ini.exists()) return true;
    return encodeSlots(ini.load());
}

bool MacroStore::encodeSlots(const IniDocument& doc) {
    const QStringList sections = doc.sectionNames();
    bool allFit = true;
    for (int k = 0; k < kMacroCount && k < sections.size(); ++k) {
        const QStringList entries = readEntries(doc, sections[k]);
        if (entries.isEmpty() && itemCount(doc, sections[k]) > 0) {
            // Items counted but none present: no events, but the macro is there and keeps
            // its loop count.
            const MacroSlot slot = record_.macroSlot(k);
            std::fill(slot.begin() + 2, slot.end(), uint8_t(0));
            continue;
        }
        size_t bytes = 0;
        if (!encodeMacroSlot(entries, record_.macroSlot(k), keyCode_, &bytes)) {
            show(MacroText::TooManyEventsSlotKept, sections[k], QString::number(bytes));
            allFit = false;
        }
    }
    return allFit;
}

uint16_t MacroStore::loopCount(int slot) const {
    if (slot < 0 || slot >= kMacroCount) return 0;
    return macroLoopCount(std::as_const(record_).macroSlot(slot));
}

void MacroStore::setLoopCount(int slot, uint16_t count) {
    if (slot < 0 || slot >= kMacroCount) return;
    setMacroLoopCount(record_.macroSlot(slot), count);
}

void MacroStore::setLoopTimesText(const QString& text) {
    const uint16_t count = parseLoopTimes(text);
    const int typed = leadingInt(text);
    loopTimesText_ = (typed >= 1 && typed <= 65535) ? text : QStringLiteral("1");
    if (selected_ >= 0) setLoopCount(selected_, count);
}

}  // namespace rx
