// Our own ini reader and writer. It behaves like the Windows profile functions where the program
// depends on it (case-insensitive names, section order, delete by section, append at the end,
// empty reads for anything missing) and keeps files as their writers made them: lines it does
// not change keep their bytes, UTF-16 stays UTF-16, and 8-bit files written on Windows keep
// their code pages (see IniDocument::fromBytes).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace rx {

class DataTransaction;

// The read buffer the program uses for every value: at most 1023 characters come back.
inline constexpr int kIniReadBufferChars = 1024;

using IniEntries = QList<QPair<QString, QString>>;

// The leading decimal integer of a value as the program has always read numbers: leading blanks
// and a sign allowed, anything after the digits ignored, 0 when there are no digits. Saturates
// instead of overflowing.
int leadingInt(const QString& text);

// The 8-bit code page of a section's text when its bytes are not UTF-8: the caption sections
// carry their language's ("Setting-CHS" GBK, "Setting-CHT" Big5, "Setting-EN" windows-1252),
// whatever the UI language; every other section the given fallback.
QByteArray sectionCodePage(const QString& section, const QByteArray& fallback);

// One ini file in memory.
class IniDocument {
  public:
    // How the file's bytes are laid out; kept when it is written back.
    enum class Form {
        EightBit,  // no BOM: each line is UTF-8 when its bytes are, else its section's code page
        Utf8Bom,
        Utf16LE,  // with BOM
        Utf16BE,  // with BOM
    };

    IniDocument();

    // Lines end at CR LF, LF or a lone CR. fallback is the code page of 8-bit lines outside the
    // caption sections (the UI language's, as Windows would have written them).
    static IniDocument fromBytes(const QByteArray& bytes,
                                 const QByteArray& fallback = "windows-1252");
    // Text already decoded (tests, tools): as fromBytes of its UTF-8.
    static IniDocument parse(const QString& text);

    // The bytes to store. Lines not changed since reading come out as they were read; new or
    // changed lines are encoded as their section already is (UTF-8 in a file that is all UTF-8,
    // else the section's code page). When a code page cannot hold a changed text, the whole
    // file comes out as UTF-8 instead, so nothing is lost; convertedToUtf8 (if given) says so.
    QByteArray toBytes(bool* convertedToUtf8 = nullptr) const;
    // The decoded text, line ends as read (new lines end with the file's first line end).
    QString toText() const;
    Form form() const { return form_; }

    // Named sections in file order; a name that occurs twice is listed once.
    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order (first occurrence of each).
    QStringList keys(const QString& section) const;
    // Every key line of a section in file order, repeats included.
    IniEntries entries(const QString& section) const;
    // Whole value, not cut; nullopt when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Edits return false, and change nothing, when a name or value cannot be written as an ini
    // line (see canHold*). A new key goes to the end of its section, a new section to the end
    // of the file.
    bool setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    // Removes every section of that name.
    void removeSection(const QString& section);
    // Removes every section of any of these names in one pass; the rest keep their order.
    void removeSections(const QStringList& sections);
    // Every named section gives way to the sections of from, in from's order; the lines before
    // the first section (and sections without a name) stay. from's lines become new lines of
    // this document, written in its form and code pages. Linear, so that it is quick to do
    // while a lock is held.
    void replaceAllSections(IniDocument&& from);
    // Replaces the section's keys with entries, keeping the section where it is in the file;
    // a missing section is appended.
    bool replaceSection(const QString& section, const IniEntries& entries);

    // Whether an edit changed anything since the document was read.
    bool changed() const { return changed_; }

    static bool canHoldSectionName(const QString& name);
    static bool canHoldKey(const QString& key);
    static bool canHoldValue(const QString& value);

  private:
    struct Line {
        QByteArray raw;  // the line's bytes as read, line end excluded; unused once edited
        QByteArray eol;  // the line end as read; empty for a last line without one
        QString text;    // decoded, or rebuilt from key and value once edited
        QString key;
        QString value;
        bool isEntry = false;
        bool edited = false;  // new or changed: encoded from text on output
    };
    struct Section {
        QString name;
        QString folded;       // name for comparisons
        QByteArray codePage;  // for 8-bit text that is not UTF-8
        Line header;          // unused for the nameless lead-in
        std::vector<Line> lines;
        int legacyLines = 0;                   // lines as read whose bytes are not UTF-8
        int nonAsciiLines = 0;                 // lines as read with UTF-8 beyond ASCII
        mutable QHash<QString, int> keyIndex;  // folded key -> first line
        mutable bool keyIndexValid = false;
    };

    const QHash<QString, int>& sectionIndex() const;
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const QHash<QString, int>& keyIndex(const Section& s) const;
    static void readLine(Line& line);
    static QString formatEntry(const QString& key, const QString& value);
    static Line newEntry(const QString& key, const QString& value);
    Section& newSection(const QString& name);
    void eraseSections(const QString& section, size_t keepIndex);
    void sectionsChanged() { sectionIndexValid_ = false; }
    void eraseSectionsIf(const std::function<bool(const Section&, size_t)>& erase);
    // UTF-8 for new text of section s, or its code page.
    bool writesUtf8(const Section& s) const;
    QByteArray lineEnd(const Line& line) const;
    QByteArray encodeUnits(const QString& text) const;  // the UTF-16 forms

    Form form_ = Form::EightBit;
    QByteArray fallback_ = "windows-1252";
    bool allUtf8_ = true;  // every 8-bit line as read was UTF-8
    bool changed_ = false;
    QString newLine_ = QStringLiteral("\n");
    // sections_[0] holds whatever comes before the first header and has no name.
    std::vector<Section> sections_;
    mutable QHash<QString, int> sectionIndex_;  // folded name -> first section
    mutable bool sectionIndexValid_ = false;
    mutable bool duplicateSections_ = false;  // some name heads two sections; with the index
};

// An ini file on disk. Every read goes to the file, every write replaces it, as with the
// profile functions, so several parts of the program can share one file without caching.
// Writers hold the data folder's lock from reading to replacing, so two of our processes never
// lose each other's changes.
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

    // Missing or unusable files give an empty document.
    IniDocument load() const;
    // A missing file is empty; one that is not a regular file, is too big or cannot be read
    // fails with error naming it, and is never replaced by the writers below.
    bool load(IniDocument* doc, QString* error) const;

    // Writers: false with error set when the file could not be replaced; the file on disk is
    // then what it was.
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr) const;
    bool deleteSection(const QString& section, QString* error = nullptr,
                       IniDocument* written = nullptr) const;
    bool deleteKey(const QString& section, const QString& key, QString* error = nullptr) const;
    bool replaceSection(const QString& section, const IniEntries& entries, QString* error = nullptr,
                        IniDocument* written = nullptr) const;
    // Reads the file (or what tx holds for it already), lets edit change it and puts the
    // result into tx, to be written with the transaction's other files. Refuses (false, with
    // error) what cannot be read back: a file over kMaxIniFileBytes. written (if given) gets
    // the document as staged.
    bool stage(DataTransaction& tx, const std::function<bool(IniDocument&)>& edit,
               QString* error = nullptr, IniDocument* written = nullptr) const;
    // Reads the file, lets edit change it and writes it back in one replacement. edit returns
    // false to refuse; nothing is written then, nor when the edit changed nothing. written (if
    // given) gets the document as it now is on disk.
    bool update(const std::function<bool(IniDocument&)>& edit, QString* error = nullptr,
                IniDocument* written = nullptr) const;

  private:
    QString path_;
    QByteArray legacyEncoding_;
};

}  // namespace rx
