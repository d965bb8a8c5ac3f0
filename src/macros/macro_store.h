// The macros of the advanced page as a model: the list of record.ini's sections, the selected
// macro's name, event list and loop times text, and the New / Delete / Confirm operations that
// keep record.ini and the record's macro slots in step. Widgets drive it and redraw from it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "macros/macro_codec.h"
#include "platform/messages.h"
#include "profile/ini_file.h"
#include "profile/profile_record.h"
#include "profile/ui_texts.h"

namespace rx {

// Messages of our own, beyond the main window's text table.
enum class MacroText {
    NameTooLong,
    NameNotStorable,
    TooManyEventsNotSaved,
    TooManyEventsSlotKept,
    SaveFailed,
    ReadFailed,
};
// UTF-8; %1 is a macro name, %2 a byte count or an error, where the text has them.
std::string macroText(MacroText id, Language language);

class DataTransaction;

class MacroStore {
  public:
    MacroStore(QString recordIniPath, ProfileRecord& record, const UiTexts& texts,
               Messages& messages, KeyCodeLookup keyCode = {});

    // Where Delete and Confirm write: into tx, to be committed with other files by the
    // caller, instead of a change of their own. nullptr (the default) writes at once.
    void setTransaction(DataTransaction* tx) { tx_ = tx; }

    // Caption of the store's messages other than the "Warning" ones.
    void setApplicationName(std::string name) { appName_ = std::move(name); }

    // Page 2 is shown: list the sections of record.ini (the first twelve) and show the first.
    void load();

    const QStringList& macroNames() const { return names_; }
    int selectedIndex() const { return selected_; }  // -1: none
    const QString& nameText() const { return nameText_; }
    void setNameText(const QString& text) { nameText_ = text; }
    const QStringList& entries() const { return entries_; }
    void setEntries(const QStringList& entries) { entries_ = entries; }
    const QString& loopTimesText() const { return loopTimesText_; }

    // Selection change in the macro list; an index outside the list changes nothing.
    void select(int index);
    // New with the name box's text; false when refused (the reason has been shown).
    bool addNew();
    // Delete the selected macro from the list and from record.ini; the slots are re-encoded at
    // once.
    bool deleteSelected();
    // Save the selected macro to record.ini where its section already is, then re-encode all
    // slots. false when nothing was saved (nothing selected, refused or the write failed).
    bool confirm();
    // Rebuild slot k from the k-th section of record.ini, k < 12. A macro whose events do not
    // fit keeps its slot as it was and is named in a message; false then.
    bool encodeAllSlots();

    // Loop count bytes of a slot (0-11); out of range reads 0 and writes nothing.
    uint16_t loopCount(int slot) const;
    void setLoopCount(int slot, uint16_t count);
    // Text change in the loop times box: out-of-range text becomes "1"; the value goes into
    // the selected macro's slot.
    void setLoopTimesText(const QString& text);

    // A macro's section in record.ini: "ItemCount", then "Item0" ... one entry each.
    static IniEntries sectionEntries(const QStringList& entries);

    // The macros a button can be bound to: the first twelve sections of record.ini, the k-th in
    // slot k. A missing file has none; an unusable one none, and error (if given) says why.
    static QStringList bindableNames(const IniDocument& doc);
    static QStringList readBindableNames(const QString& recordIniPath, Language language,
                                         QString* error = nullptr);

    // Entries of a section as the event list shows them: items 0 to "ItemCount" - 1, values
    // cut to 1023 characters, a run of missing items shown as one empty entry.
    static QStringList readEntries(const IniDocument& doc, const QString& section);
    // "ItemCount" of a section; missing, non-numeric or negative is 0.
    static int itemCount(const IniDocument& doc, const QString& section);

  private:
    IniFile file() const;
    bool write(const std::function<bool(IniDocument&)>& edit, QString* error,
               IniDocument* saved) const;
    void show(const std::string& text, const std::string& caption);
    void show(MacroText id, const QString& arg1 = {}, const QString& arg2 = {});
    void reorderAfterSave(const IniDocument& doc);
    bool encodeSlots(const IniDocument& doc);

    QString path_;
    ProfileRecord& record_;
    const UiTexts& texts_;
    Messages& messages_;
    KeyCodeLookup keyCode_;
    std::string appName_ = "RX-240";
    DataTransaction* tx_ = nullptr;

    QStringList names_;
    int selected_ = -1;
    QString nameText_;
    QStringList entries_;
    QString loopTimesText_;
};

}  // namespace rx
