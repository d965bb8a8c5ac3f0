#include "macros/macro_store.h"

#include <algorithm>

namespace rx {
namespace {

const QString kItemCount = QStringLiteral("ItemCount");

QString itemKey(qsizetype j) {
    return QStringLiteral("Item%1").arg(j);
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
        {"Macro name cannot contain [ or ] or a line break, start with ; or #, or begin or end "
         "with a blank",
         "宏名称不能包含 [ 或 ] 或换行，不能以 ; 或 # 开头，也不能以空格开头或结尾",
         "巨集名稱不能包含 [ 或 ] 或換行，不能以 ; 或 # 開頭，也不能以空格開頭或結尾"},
        {"Macro \"%1\" has too many events for the mouse: they need %2 bytes, a macro holds 126. "
         "It was not saved; remove some entries.",
         "宏“%1”的事件太多：需要%2字节，一个宏最多126字节。未保存，请删除部分条目。",
         "巨集「%1」的事件太多：需要%2位元組，一個巨集最多126位元組。未儲存，請刪除部分項目。"},
        {"Macro \"%1\" has too many events for the mouse: they need %2 bytes, a macro holds 126. "
         "Its slot was left as it was.",
         "宏“%1”的事件太多：需要%2字节，一个宏最多126字节。其存储位置保持不变。",
         "巨集「%1」的事件太多：需要%2位元組，一個巨集最多126位元組。其儲存位置保持不變。"},
        {"record.ini could not be saved and was left as it was.\n%2",
         "无法保存 record.ini，文件保持不变。\n%2", "無法儲存 record.ini，檔案保持不變。\n%2"},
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

void MacroStore::show(const std::string& text, const std::string& caption) {
    messages_.show(text, caption);
}

void MacroStore::show(MacroText id, const QString& arg1, const QString& arg2) {
    QString text = QString::fromStdString(macroText(id, texts_.language()));
    text.replace(QStringLiteral("%1"), arg1);
    text.replace(QStringLiteral("%2"), arg2);
    show(text.toStdString(), appName_);
}

QStringList MacroStore::readEntries(const IniDocument& doc, const QString& section) {
    qsizetype count = leadingInt(doc.value(section, kItemCount).value_or(QString()));
    if (count <= 0) return {};
    // Items past the last one present would all read empty; a huge ItemCount must not make
    // us list millions of them.
    qsizetype last = -1;
    for (const QString& key : doc.keys(section)) {
        if (!key.startsWith(QStringLiteral("Item"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const qsizetype j = key.mid(4).toLongLong(&ok);
        if (ok && itemKey(j).compare(key, Qt::CaseInsensitive) == 0) last = std::max(last, j);
    }
    count = std::min(count, last + 1);
    QStringList entries;
    entries.reserve(count);
    for (qsizetype j = 0; j < count; ++j)
        entries.append(cut(doc.value(section, itemKey(j)).value_or(QString())));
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
    const IniDocument doc = ini.load();
    names_ = doc.sectionNames().mid(0, kMacroCount);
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
    if (name.trimmed().isEmpty()) {
        show(texts_.text(ui_text::kMacroNameBlank), appName_);
        return false;
    }
    if (name.size() > kMacroNameMaxLength) {
        show(MacroText::NameTooLong);
        return false;
    }
    if (!IniDocument::canHoldSectionName(name)) {
        show(MacroText::NameNotStorable);
        return false;
    }
    if (names_.isEmpty()) {
        // The event list is left as it was.
        names_.append(name);
        selected_ = 0;
        return true;
    }
    if (names_.size() >= kMacroCount) {
        show("Macro numbers up to 12.", "Warning");
        return false;
    }
    if (names_.contains(name, Qt::CaseInsensitive)) {
        show(texts_.text(ui_text::kMacroNameExists), appName_);
        return false;
    }
    names_.append(name);
    entries_.clear();
    selected_ = int(names_.size() - 1);
    return true;
}

bool MacroStore::deleteSelected() {
    if (selected_ < 0 || selected_ >= names_.size()) return false;
    QString error;
    if (!file().deleteSection(names_[selected_], &error)) {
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
    return true;
}

void MacroStore::reorderAfterSave() {
    // Saved macros take the slots of their sections, in file order; macros still unsaved follow
    // in the order they were added. Each keeps the loop count it had.
    auto indexIn = [](const QStringList& list, const QString& name) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    QList<int> order;  // old list positions in their new order
    for (const QString& s : file().load().sectionNames()) {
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

    IniEntries values;
    values.append({kItemCount, QString::number(entries_.size())});
    for (qsizetype j = 0; j < entries_.size(); ++j) values.append({itemKey(j), entries_[j]});
    QString error;
    if (!file().replaceSection(name, values, &error)) {
        show(MacroText::SaveFailed, {}, error);
        return false;
    }
    reorderAfterSave();
    encodeAllSlots();
    return true;
}

bool MacroStore::encodeAllSlots() {
    const IniFile ini = file();
    if (!ini.exists()) return true;
    const IniDocument doc = ini.load();
    const QStringList sections = doc.sectionNames();
    bool allFit = true;
    for (int k = 0; k < kMacroCount && k < sections.size(); ++k) {
        size_t bytes = 0;
        if (!encodeMacroSlot(readEntries(doc, sections[k]), record_.macroSlot(k), keyCode_,
                             &bytes)) {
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
