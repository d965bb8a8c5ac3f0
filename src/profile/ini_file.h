// Our own ini reader and writer. It behaves like the Windows profile functions where the program
// depends on it (case-insensitive names, section order, delete by section, append at the end,
// empty reads for anything missing), reads files that Windows wrote (UTF-16 LE with BOM, 8-bit
// code pages) and writes UTF-8, always replacing the whole file atomically.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace rx {

// The read buffer the program uses for every value: at most 1023 characters come back.
inline constexpr int kIniReadBufferChars = 1024;

using IniEntries = QList<QPair<QString, QString>>;

// The leading decimal integer of a value as the program has always read numbers: leading blanks
// and a sign allowed, anything after the digits ignored, 0 when there are no digits. Saturates
// instead of overflowing.
int leadingInt(const QString& text);

// One ini file in memory. Lines that are not touched are written back as they were read, so
// comments and odd lines survive a rewrite.
class IniDocument {
  public:
    IniDocument();

    static IniDocument parse(const QString& text);
    // Picks the encoding: a UTF-16 or UTF-8 BOM, else UTF-8 when the bytes are valid UTF-8,
    // else the given 8-bit code page (Latin-1 when that code page is not available).
    static QString decode(const QByteArray& bytes, const char* legacyEncoding = "windows-1252");
    QString toText() const;
    QByteArray toUtf8() const { return toText().toUtf8(); }

    // Named sections in file order; a name that occurs twice is listed once.
    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order (first occurrence of each).
    QStringList keys(const QString& section) const;
    // Whole value, not cut; nullopt when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Edits return false, and change nothing, when a name or value cannot be written as an ini
    // line (see canHold*). A new key goes to the end of its section, a new section to the end
    // of the file.
    bool setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    // Removes every section of that name.
    void removeSection(const QString& section);
    // Replaces the section's keys with entries, keeping the section where it is in the file;
    // a missing section is appended.
    bool replaceSection(const QString& section, const IniEntries& entries);

    static bool canHoldSectionName(const QString& name);
    static bool canHoldKey(const QString& key);
    static bool canHoldValue(const QString& value);

  private:
    struct Line {
        QString raw;  // as read; rebuilt from key and value when empty
        QString key;
        QString value;
        bool isEntry = false;
    };
    struct Section {
        QString name;
        QString rawHeader;  // as read; empty for new sections and for the nameless lead-in
        std::vector<Line> lines;
    };

    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static QString formatEntry(const QString& key, const QString& value);
    void eraseSections(const QString& section, size_t keepIndex);

    // sections_[0] holds whatever comes before the first header and has no name.
    std::vector<Section> sections_;
};

// An ini file on disk. Every read goes to the file, every write replaces it, as with the
// profile functions, so several parts of the program can share one file without caching.
class IniFile {
  public:
    explicit IniFile(QString path, QByteArray legacyEncoding = "windows-1252");

    const QString& path() const { return path_; }
    bool exists() const;

    // The value cut to bufferChars - 1 characters (never splitting a surrogate pair); def when
    // the file, section or key is missing.
    QString readString(const QString& section, const QString& key, const QString& def = {},
                       int bufferChars = kIniReadBufferChars) const;
    QStringList sectionNames() const;

    // Missing or unreadable files give an empty document.
    IniDocument load() const;
    // Fails only for a file that exists but cannot be read; a missing file is empty.
    bool load(IniDocument* doc, QString* error) const;

    // Writers: false with error set when the file could not be replaced; the file on disk is
    // then what it was.
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr) const;
    bool deleteSection(const QString& section, QString* error = nullptr) const;
    bool deleteKey(const QString& section, const QString& key, QString* error = nullptr) const;
    bool replaceSection(const QString& section, const IniEntries& entries,
                        QString* error = nullptr) const;
    // Reads the file, lets edit change it and writes it back in one replacement. edit returns
    // false to refuse; nothing is written then.
    bool update(const std::function<bool(IniDocument&)>& edit, QString* error = nullptr) const;

  private:
    QString path_;
    QByteArray legacyEncoding_;
};

}  // namespace rx
