/*
 * Reads ini files into sections of lines and writes them back with every untouched line byte for
 * byte as it was. fromBytes detects a UTF-16 or UTF-8 byte order mark and splits the body at CR
 * LF, LF or lone CR. Each line keeps its raw bytes and line end, and its text is decoded as ASCII,
 * UTF-8 or its section's code page; section 0 holds the lines before any header. Edits mark lines
 * edited and set changed_, and toBytes re-encodes only those lines, switching the whole file to
 * UTF-8 when one cannot fit its code page. Case-folded hash indexes, built lazily, serve section
 * and key look-ups, and edits either keep them current or mark them stale. IniFile runs each
 * change as load, edit and stage inside a DataTransaction taken on the file's folder.
 */
#include "profile/ini_file.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <climits>

#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profile/folder_lock.h"

namespace rx {
namespace {

// The profile functions trim blanks and tabs only; other white space is part of the text. A
// stray carriage return is line-end debris, not text.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    // Example: " \tabc \r" gives "abc"; a string of blanks only gives an empty string.
    return s.mid(begin, end - begin);
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

QString unquote(const QString& v) {
    // Only one pair of matching quotes is removed: "'a'" gives "a", while "'a\"" stays as it is.
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()) return v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreakOrNul(const QString& s) {
    for (QChar c : s)
        if (c == u'\n' || c == u'\r' || c == QChar(0)) return true;
    return false;
}

bool hasOuterBlanks(const QString& s) {
    // front() and back() need at least one character; every caller here rules out the empty string
    // first.
    return isBlank(s.front()) || isBlank(s.back());
}

QString fold(const QString& name) {
    // Folded names are the keys of the section and key indexes, so look-ups ignore case as
    // sameName does.
    return name.toCaseFolded();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // Stateless, so each call decodes only its own bytes and hasError reports invalid UTF-8 in
    // this line alone.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QString decodeLegacy(QByteArrayView bytes, const QByteArray& codePage) {
    // An unknown code page or bytes it rejects fall back to Latin-1, which maps every byte, so
    // decoding always yields text.
    QStringDecoder legacy(codePage.constData());
    if (legacy.isValid()) {
        QString text = legacy.decode(bytes);
        if (!legacy.hasError()) return text;
    }
    return QString::fromLatin1(bytes);
}

// text in codePage, or nullopt when the code page cannot hold it.
std::optional<QByteArray> encodeLegacy(const QString& text, const QByteArray& codePage) {
    QStringEncoder encoder(codePage.constData());
    if (!encoder.isValid()) return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    // The round trip through decodeLegacy also counts as failure any text the encoder could only
    // replace, not hold.
    if (encoder.hasError() || decodeLegacy(bytes, codePage) != text) return std::nullopt;
    return bytes;
}

// A stray last byte of a UTF-16 file is no character; it is kept, but not read.
QByteArrayView wholeUnits(const QByteArray& raw) {
    // Example: 7 bytes give a view of the first 6.
    return QByteArrayView(raw).first(raw.size() - raw.size() % 2);
}

// A line of the file: where its bytes are and how long its line end is.
struct RawLine {
    qsizetype begin;
    qsizetype length;
    qsizetype eolLength;
};

// Splits at CR LF, LF and lone CR, counted in code units of unitBytes bytes.
std::vector<RawLine> splitLines(QByteArrayView body, int unitBytes, bool bigEndian) {
    std::vector<RawLine> lines;
    // For UTF-16 an odd last byte is not a unit and is left to the trailing part below.
    const qsizetype units = body.size() / unitBytes;
    auto unit = [&](qsizetype i) -> unsigned {
        if (unitBytes == 1) return static_cast<unsigned char>(body[i]);
        const unsigned a = static_cast<unsigned char>(body[2 * i]);
        const unsigned b = static_cast<unsigned char>(body[2 * i + 1]);
        // Example: the bytes 0D 00 in a little-endian file give 0x000D, a carriage return.
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned u = unit(i);
        if (u != '\r' && u != '\n') continue;
        qsizetype eol = 1;
        // CR followed by LF is one line end of two units; a CR alone is one unit.
        if (u == '\r' && i + 1 < units && unit(i + 1) == '\n') eol = 2;
        // Offsets are in bytes, units times unitBytes. Example, UTF-16: "a" CR LF gives begin 0,
        // length 2, line end 4.
        lines.push_back({start * unitBytes, (i - start) * unitBytes, eol * unitBytes});
        // Steps over the LF of a CR LF pair so it does not end a second, empty line.
        i += eol - 1;
        start = i + 1;
    }
    // The rest, an odd trailing byte of UTF-16 included, is a last line without a line end.
    if (start * unitBytes < body.size())
        lines.push_back({start * unitBytes, body.size() - start * unitBytes, 0});
    return lines;
}

}  // namespace

// Parses as atoi does: skips blanks and line breaks, takes an optional sign, then digits up to the
// first non-digit, and no digits give 0. Holding v at 2^32 keeps long digit strings from
// overflowing long long, and the clamps then give "99999999999" as INT_MAX and "-99999999999" as
// INT_MIN.
int leadingInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (isBlank(text[i]) || text[i] == u'\n' || text[i] == u'\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > 1LL << 32) v = 1LL << 32;  // far outside int either way
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// Three section names, matched ignoring case, have fixed code pages; any other section uses the
// file's fallback, windows-1252 when none is given.
QByteArray sectionCodePage(const QString& section, const QByteArray& fallback) {
    if (sameName(section, QStringLiteral("Setting-CHS"))) return "GBK";
    if (sameName(section, QStringLiteral("Setting-CHT"))) return "Big5";
    if (sameName(section, QStringLiteral("Setting-EN"))) return "windows-1252";
    return fallback.isEmpty() ? QByteArray("windows-1252") : fallback;
}

// sections_ always starts with one nameless section for the lines before the first header.
IniDocument::IniDocument() : sections_(1) {
    sections_[0].codePage = fallback_;
}

// Blank lines and lines starting with ';' or '#' are not entries. A line without '=' is an entry
// with its whole trimmed text as key and an empty value. Example: "  Name = \" x \"" gives key
// "Name", value " x ".
void IniDocument::readLine(Line& line) {
    line.isEntry = false;
    line.key.clear();
    line.value.clear();
    const QString t = trimBlanks(line.text);
    if (t.isEmpty() || t[0] == u';' || t[0] == u'#') return;
    line.isEntry = true;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) {
        line.key = t;
    } else {
        line.key = trimBlanks(t.left(eq));
        line.value = unquote(trimBlanks(t.mid(eq + 1)));
    }
}

IniDocument IniDocument::fromBytes(const QByteArray& bytes, const QByteArray& fallback) {
    IniDocument doc;
    doc.fallback_ = fallback.isEmpty() ? QByteArray("windows-1252") : fallback;
    doc.sections_[0].codePage = doc.fallback_;

    QByteArrayView body(bytes);
    int unitBytes = 1;
    // The mark is cut from the body, and form_ remembers it so that toBytes writes it back first.
    if (body.startsWith("\xFF\xFE")) {
        doc.form_ = Form::Utf16LE;
        unitBytes = 2;
        body = body.sliced(2);
    } else if (body.startsWith("\xFE\xFF")) {
        doc.form_ = Form::Utf16BE;
        unitBytes = 2;
        body = body.sliced(2);
    } else if (body.startsWith("\xEF\xBB\xBF")) {
        doc.form_ = Form::Utf8Bom;
        body = body.sliced(3);
    }
    const bool utf16 = unitBytes == 2;
    QStringDecoder utf16Decoder(
        doc.form_ == Form::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        QStringConverter::Flag::Stateless);

    bool newLineSeen = false;
    for (const RawLine& raw : splitLines(body, unitBytes, doc.form_ == Form::Utf16BE)) {
        Line line;
        // The raw bytes are kept exactly, so a line that is never edited is written back
        // unchanged.
        line.raw = body.sliced(raw.begin, raw.length).toByteArray();
        const QByteArrayView eol = body.sliced(raw.begin + raw.length, raw.eolLength);
        // Most line ends are alike: share their bytes rather than keep a copy per line.
        static const QByteArray lf("\n"), crlf("\r\n");
        line.eol = eol == lf ? lf : eol == crlf ? crlf : eol.toByteArray();
        // The file's first line end becomes newLine_, the end given to lines that must be followed
        // by one but had none.
        if (!newLineSeen && raw.eolLength > 0) {
            newLineSeen = true;
            doc.newLine_ =
                utf16 ? QString(utf16Decoder.decode(line.eol)) : QString::fromLatin1(line.eol);
        }
        bool legacy = false;
        bool nonAscii = false;
        // Order per line: UTF-16 files decode as UTF-16; pure ASCII as Latin-1; valid UTF-8 as
        // UTF-8; anything else in the code page. The legacy and nonAscii flags record the path
        // taken, which feeds the section counts that writesUtf8 relies on.
        auto decode = [&](const QByteArray& codePage) -> QString {
            if (utf16) return utf16Decoder.decode(wholeUnits(line.raw));
            if (isAscii(line.raw)) return QString::fromLatin1(line.raw);
            if (std::optional<QString> text = decodeUtf8(line.raw)) {
                nonAscii = true;
                return *text;
            }
            legacy = true;
            return decodeLegacy(line.raw, codePage);
        };

        // A header opens its section; its name ends at the first ']', or at the end of the
        // line when there is none, as Windows reads it.
        const qsizetype firstNonBlank = [&] {
            qsizetype i = 0;
            while (i < line.raw.size() && (line.raw[i] == ' ' || line.raw[i] == '\t')) ++i;
            return i;
        }();
        // In UTF-16 a '[' is two bytes, so the test needs the decoded text; in 8-bit files the
        // first non-blank byte is checked.
        const QString probe =
            utf16 ? QString(utf16Decoder.decode(wholeUnits(line.raw))) : QString();
        const bool header = utf16
                                ? trimBlanks(probe).startsWith(u'[')
                                : firstNonBlank < line.raw.size() && line.raw[firstNonBlank] == '[';
        if (header) {
            // A header is decoded with the fallback, since its own code page depends on the name
            // it holds.
            line.text = decode(doc.fallback_);
            const QString t = trimBlanks(line.text);
            const qsizetype close = t.indexOf(u']', 1);
            Section section;
            // Example: "[Setting-EN] ; x" gives "Setting-EN", and "[abc" gives "abc".
            section.name = trimBlanks(close > 0 ? t.mid(1, close - 1) : t.mid(1));
            section.folded = fold(section.name);
            section.codePage = sectionCodePage(section.name, doc.fallback_);
            section.header = std::move(line);
            doc.sections_.push_back(std::move(section));
        } else {
            // Any other line belongs to the last section opened, section 0 before any header.
            Section& section = doc.sections_.back();
            line.text = decode(section.codePage);
            readLine(line);
            section.lines.push_back(std::move(line));
        }
        // A header line counts toward the section it has just opened.
        Section& section = doc.sections_.back();
        if (legacy) {
            ++section.legacyLines;
            doc.allUtf8_ = false;
        }
        if (nonAscii) ++section.nonAsciiLines;
    }
    return doc;
}

IniDocument IniDocument::parse(const QString& text) {
    // Parsed from its UTF-8 bytes, so the text goes through the same decoding as a file.
    return fromBytes(text.toUtf8());
}

// Chooses the encoding for edited lines of an 8-bit file: a UTF-8 mark means UTF-8; a section with
// any line in its code page stays in that code page; a section with UTF-8 lines uses UTF-8; an
// all-ASCII section follows the file, which stops counting as UTF-8 once any line needed a code
// page.
bool IniDocument::writesUtf8(const Section& s) const {
    if (form_ == Form::Utf8Bom) return true;
    if (s.legacyLines > 0) return false;
    if (s.nonAsciiLines > 0) return true;
    return allUtf8_;
}

QByteArray IniDocument::encodeUnits(const QString& text) const {
    QStringEncoder encoder(
        form_ == Form::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

// Two passes: the first decides whether any edited line fails in its code page, and if one does,
// every line, edited or not, is written from its text as UTF-8; convertedToUtf8 reports that
// choice.
QByteArray IniDocument::toBytes(bool* convertedToUtf8) const {
    const bool utf16 = form_ == Form::Utf16LE || form_ == Form::Utf16BE;
    const QByteArray newLine = utf16 ? encodeUnits(newLine_) : newLine_.toLatin1();

    // Each line's bytes; nullopt for a changed line its code page cannot hold.
    auto encoded = [&](const Section& s, const Line& line) -> std::optional<QByteArray> {
        if (!line.edited) return line.raw;
        if (utf16) return encodeUnits(line.text);
        if (writesUtf8(s)) return line.text.toUtf8();
        return encodeLegacy(line.text, s.codePage);
    };
    // Only changed lines in a code page can fail; the others need not be encoded twice.
    auto encodable = [&](const Section& s, const Line& line) {
        return !line.edited || utf16 || writesUtf8(s) || encodeLegacy(line.text, s.codePage);
    };
    bool toUtf8 = false;
    for (size_t i = 0; i < sections_.size() && !toUtf8; ++i) {
        const Section& s = sections_[i];
        // Section 0 has no header line, so its header is skipped here and when writing.
        if (i > 0 && !encodable(s, s.header)) toUtf8 = true;
        for (const Line& line : s.lines)
            if (!toUtf8 && !encodable(s, line)) toUtf8 = true;
    }
    if (convertedToUtf8) *convertedToUtf8 = toUtf8;

    // Count the lines so the last one read without a line end keeps it that way.
    size_t total = 0;
    // One header for each named section, plus every line.
    for (size_t i = 0; i < sections_.size(); ++i)
        total += (i > 0 ? 1 : 0) + sections_[i].lines.size();

    QByteArray out;
    if (form_ == Form::Utf16LE) out += "\xFF\xFE";
    if (form_ == Form::Utf16BE) out += "\xFE\xFF";
    if (form_ == Form::Utf8Bom) out += "\xEF\xBB\xBF";
    size_t written = 0;
    auto put = [&](const Section& s, const Line& line) {
        // When toUtf8 is false, the first pass found every line encodable, so encoded always has a
        // value here.
        QByteArray bytes = toUtf8 ? line.text.toUtf8() : *encoded(s, line);
        ++written;
        // A line gets a line end when more lines follow or when it was edited, so only an unedited
        // last line read without one stays unterminated; an entry appended at the end is still
        // terminated.
        const bool more = written < total || line.edited;
        // Half a code unit at the end of a UTF-16 file would shift everything after it.
        if (utf16 && bytes.size() % 2 != 0 && more) bytes.chop(1);
        out += bytes;
        if (!line.eol.isEmpty())
            out += line.eol;
        else if (more)
            out += newLine;
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0) put(s, s.header);
        for (const Line& line : s.lines) put(s, line);
    }
    return out;
}

// Unlike toBytes, every line without its own line end is followed by newLine_, so the text always
// ends with a line break.
QString IniDocument::toText() const {
    const bool utf16 = form_ == Form::Utf16LE || form_ == Form::Utf16BE;
    QStringDecoder units(
        form_ == Form::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        QStringConverter::Flag::Stateless);
    QString out;
    auto put = [&](const Line& line) {
        out += line.text;
        if (line.eol.isEmpty())
            out += newLine_;
        else
            out += utf16 ? QString(units.decode(line.eol)) : QString::fromLatin1(line.eol);
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) put(sections_[i].header);
        for (const Line& line : sections_[i].lines) put(line);
    }
    return out;
}

// Example: " a" is written as key=" a", and 'x' as key="'x'", so that readLine's trimming and
// unquoting give the same value back.
QString IniDocument::formatEntry(const QString& key, const QString& value) {
    // Quote values whose outer blanks or quotes a reader would otherwise strip.
    const bool quote = !value.isEmpty() &&
                       (hasOuterBlanks(value) || (value.size() >= 2 && isQuote(value.front()) &&
                                                  value.back() == value.front()));
    return key + u'=' + (quote ? u'"' + value + u'"' : value);
}

IniDocument::Line IniDocument::newEntry(const QString& key, const QString& value) {
    Line line;
    line.key = key;
    line.value = value;
    line.text = formatEntry(key, value);
    line.isEntry = true;
    line.edited = true;
    return line;
}

// Filled from the last section down, so the first copy of a name overwrites later ones. There are
// duplicates when the distinct names plus section 0 are fewer than the sections.
const QHash<QString, int>& IniDocument::sectionIndex() const {
    if (!sectionIndexValid_) {
        sectionIndex_.clear();
        sectionIndex_.reserve(qsizetype(sections_.size()));
        for (size_t i = sections_.size(); i-- > 1;)
            sectionIndex_.insert(sections_[i].folded, int(i));  // the first one wins
        duplicateSections_ = size_t(sectionIndex_.size()) + 1 != sections_.size();
        sectionIndexValid_ = true;
    }
    return sectionIndex_;
}

// Section 0 is never in the index, so the lead-in cannot be found by name.
IniDocument::Section* IniDocument::findSection(const QString& name) {
    const QHash<QString, int>& index = sectionIndex();
    const auto it = index.constFind(fold(name));
    return it == index.constEnd() ? nullptr : &sections_[size_t(*it)];
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    return const_cast<IniDocument*>(this)->findSection(name);
}

// Filled from the end, as for sections, so the first entry of a key is the one value() and
// setValue see.
const QHash<QString, int>& IniDocument::keyIndex(const Section& s) const {
    if (!s.keyIndexValid) {
        s.keyIndex.clear();
        for (size_t i = s.lines.size(); i-- > 0;)
            if (s.lines[i].isEntry) s.keyIndex.insert(fold(s.lines[i].key), int(i));
        s.keyIndexValid = true;
    }
    return s.keyIndex;
}

// Nameless sections are left out, and when names repeat, only the first copy is listed.
QStringList IniDocument::sectionNames() const {
    // The index the look-ups use anyway tells where each name first occurs.
    const QHash<QString, int>& index = sectionIndex();
    QStringList names;
    names.reserve(index.size());
    for (size_t i = 1; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (s.name.isEmpty()) continue;
        if (duplicateSections_ && index.value(s.folded) != int(i)) continue;
        names.append(s.name);
    }
    return names;
}

bool IniDocument::hasSection(const QString& section) const {
    return !section.isEmpty() && findSection(section) != nullptr;
}

// Each key once, in order of first appearance, with its first spelling; duplicates that differ
// only in case are skipped.
QStringList IniDocument::keys(const QString& section) const {
    QStringList result;
    if (section.isEmpty()) return result;
    if (const Section* s = findSection(section)) {
        QSet<QString> seen;
        for (const Line& line : s->lines) {
            if (!line.isEntry || seen.contains(fold(line.key))) continue;
            seen.insert(fold(line.key));
            result.append(line.key);
        }
    }
    return result;
}

// Unlike keys(), keeps every entry, duplicate keys included, in file order.
IniEntries IniDocument::entries(const QString& section) const {
    IniEntries result;
    if (section.isEmpty()) return result;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines)
            if (line.isEntry) result.append({line.key, line.value});
    }
    return result;
}

// An empty section name never matches; a repeated key gives the value of its first entry.
std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    if (section.isEmpty()) return std::nullopt;
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    const QHash<QString, int>& index = keyIndex(*s);
    const auto it = index.constFind(fold(key));
    if (it == index.constEnd()) return std::nullopt;
    return s->lines[size_t(*it)].value;
}

// A name that passes writes as [name] and reads back unchanged: a ']' would end it early, a line
// break would split the line, and outer blanks would be trimmed away.
bool IniDocument::canHoldSectionName(const QString& name) {
    if (name.isEmpty() || hasLineBreakOrNul(name) || hasOuterBlanks(name)) return false;
    if (name.contains(u'[') || name.contains(u']')) return false;
    return name[0] != u';' && name[0] != u'#';
}

// readLine splits at the first '=', and a leading ';', '#' or '[' would make the line read as a
// comment or a header, so none of these may appear.
bool IniDocument::canHoldKey(const QString& key) {
    if (key.isEmpty() || hasLineBreakOrNul(key) || hasOuterBlanks(key)) return false;
    if (key.contains(u'=')) return false;
    return key[0] != u';' && key[0] != u'#' && key[0] != u'[';
}

// Values may hold '=' and quotes; formatEntry adds quotes where trimming or unquoting would change
// them.
bool IniDocument::canHoldValue(const QString& value) {
    return !hasLineBreakOrNul(value);
}

// The header is marked edited and has no raw bytes, so toBytes encodes it from its text.
IniDocument::Section& IniDocument::newSection(const QString& name) {
    Section s;
    s.name = name;
    s.folded = fold(name);
    s.codePage = sectionCodePage(name, fallback_);
    s.header.text = u'[' + name + u']';
    s.header.edited = true;
    // Kept up to date rather than rebuilt, so that adding many sections stays linear. No
    // named section has index 0, so 0 here is a name not seen before.
    if (sectionIndexValid_) {
        // operator[] inserts 0 for a name not seen before, and 0 is never a named section.
        int& first = sectionIndex_[s.folded];
        if (first == 0)
            first = int(sections_.size());
        else
            duplicateSections_ = true;
    }
    sections_.push_back(std::move(s));
    changed_ = true;
    return sections_.back();
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (!canHoldSectionName(section) || !canHoldKey(key) || !canHoldValue(value)) return false;
    Section* s = findSection(section);
    // A missing section is added at the end of the file.
    if (!s) s = &newSection(section);
    const QHash<QString, int>& index = keyIndex(*s);
    // Only the first entry of the key changes; any later duplicate keeps its old value.
    if (const auto it = index.constFind(fold(key)); it != index.constEnd()) {
        Line& line = s->lines[size_t(*it)];
        if (line.value == value) return true;  // unchanged lines keep their bytes
        changed_ = true;
        line.value = value;
        line.text = formatEntry(line.key, value);  // keeping the key's spelling
        line.edited = true;
        return true;
    }
    // After the last entry, so that trailing blank lines and comments stay at the end.
    auto pos = s->lines.end();
    while (pos != s->lines.begin() && !(pos - 1)->isEntry) --pos;
    // Only lines that are no entries move, so the key index stays right with the new key in it.
    s->keyIndex.insert(fold(key), int(pos - s->lines.begin()));
    // The new entry is marked edited, so it is encoded from its text when written.
    s->lines.insert(pos, newEntry(key, value));
    changed_ = true;
    return true;
}

// Unlike setValue, this acts on every copy of the section and removes every entry of the key,
// whatever its case.
void IniDocument::removeKey(const QString& section, const QString& key) {
    const QString folded = fold(section);
    for (size_t i = 1; i < sections_.size(); ++i) {
        Section& s = sections_[i];
        if (s.folded != folded) continue;
        if (std::erase_if(s.lines, [&](const Line& line) {
                return line.isEntry && sameName(line.key, key);
            }) > 0)
            changed_ = true;
        s.keyIndexValid = false;
    }
}

void IniDocument::removeSection(const QString& section) {
    if (section.isEmpty()) return;
    // Index 0 is never a named section, so passing it as the one to keep removes every copy.
    eraseSections(section, 0);
}

void IniDocument::removeSections(const QStringList& sections) {
    QSet<QString> folded;
    folded.reserve(sections.size());
    for (const QString& section : sections)
        if (!section.isEmpty()) folded.insert(fold(section));
    if (folded.isEmpty()) return;
    eraseSectionsIf([&](const Section& s, size_t) { return folded.contains(s.folded); });
}

// Keeps the lead-in and any nameless sections, then moves every named section of from after them.
// Their code pages are worked out again from this file's fallback and every line is marked edited
// without a line end, so each is encoded by this file's rules.
void IniDocument::replaceAllSections(IniDocument&& from) {
    eraseSectionsIf([](const Section& s, size_t) { return !s.name.isEmpty(); });
    if (from.sections_.size() <= 1) return;
    sections_.reserve(sections_.size() + from.sections_.size() - 1);
    for (size_t i = 1; i < from.sections_.size(); ++i) {
        Section& s = from.sections_[i];
        s.codePage = sectionCodePage(s.name, fallback_);
        s.legacyLines = 0;
        s.nonAsciiLines = 0;
        // Encoded afresh from their text, ending as this file's lines end.
        auto renew = [](Line& line) {
            line.edited = true;
            line.eol.clear();
        };
        renew(s.header);
        std::for_each(s.lines.begin(), s.lines.end(), renew);
        sections_.push_back(std::move(s));
    }
    // from's sections have been moved out, so it is reset to an empty document.
    from = IniDocument();
    changed_ = true;
    sectionsChanged();
}

void IniDocument::eraseSections(const QString& section, size_t keepIndex) {
    const QString folded = fold(section);
    eraseSectionsIf(
        [&](const Section& s, size_t i) { return i != keepIndex && s.folded == folded; });
}

// Compacts in place and keeps the order of what remains: sections [lead-in, A, B, A] with A erased
// give [lead-in, B].
void IniDocument::eraseSectionsIf(const std::function<bool(const Section&, size_t)>& erase) {
    // Index 0 is the nameless lead-in and never goes.
    size_t to = 1;
    for (size_t from = 1; from < sections_.size(); ++from) {
        if (erase(sections_[from], from)) continue;
        if (to != from) sections_[to] = std::move(sections_[from]);
        ++to;
    }
    if (to == sections_.size()) return;  // nothing moved: the index still holds
    changed_ = true;
    sections_.resize(to);
    sectionsChanged();
}

// Every name and value is checked before anything changes, so a bad entry leaves the document as
// it was.
bool IniDocument::replaceSection(const QString& section, const IniEntries& entries) {
    if (!canHoldSectionName(section)) return false;
    for (const auto& [key, value] : entries)
        if (!canHoldKey(key) || !canHoldValue(value)) return false;

    std::vector<Line> lines;
    lines.reserve(size_t(entries.size()));
    for (const auto& [key, value] : entries) lines.push_back(newEntry(key, value));

    changed_ = true;
    Section* s = findSection(section);
    if (!s) {
        newSection(section).lines = std::move(lines);
        return true;
    }
    // The first copy stays where it is; later duplicates go, so the section is exactly this.
    s->lines = std::move(lines);
    s->keyIndexValid = false;
    // s - sections_.data() is the position of the first copy, which is kept while the later copies
    // go.
    if (duplicateSections_) eraseSections(section, size_t(s - sections_.data()));
    return true;
}

IniFile::IniFile(QString path, QByteArray legacyEncoding)
    : path_(std::move(path)), legacyEncoding_(std::move(legacyEncoding)) {}

bool IniFile::exists() const {
    return QFileInfo::exists(path_);
}

// A missing file leaves an empty document and counts as success; any other read failure reports
// its error.
bool IniFile::load(IniDocument* doc, QString* error) const {
    *doc = IniDocument();
    const FileReadResult read = readRegularFile(path_, kMaxIniFileBytes);
    switch (read.status) {
        case FileReadStatus::Ok:
            *doc = IniDocument::fromBytes(read.bytes, legacyEncoding_);
            return true;
        case FileReadStatus::Missing:
            return true;
        default:
            if (error) *error = read.error;
            return false;
    }
}

IniDocument IniFile::load() const {
    IniDocument doc;
    // Any read error gives an empty document, so readers see defaults.
    if (!load(&doc, nullptr)) return IniDocument();
    return doc;
}

// Works like a fixed buffer of bufferChars characters, one kept for the terminator, and never
// leaves half a surrogate pair. Example: bufferChars 4 and "abcdef" give "abc", and bufferChars 0
// or 1 give "". Each call reads the file again.
QString IniFile::readString(const QString& section, const QString& key, const QString& def,
                            int bufferChars) const {
    const std::optional<QString> found = load().value(section, key);
    QString v = found ? *found : def;
    const qsizetype room = bufferChars > 0 ? bufferChars - 1 : 0;
    if (v.size() > room) {
        qsizetype cut = room;
        if (cut > 0 && v[cut - 1].isHighSurrogate()) --cut;
        v.truncate(cut);
    }
    return v;
}

QStringList IniFile::sectionNames() const {
    return load().sectionNames();
}

// When the transaction already holds bytes for this path, the edit builds on them, so several
// stages in one transaction add up. Only a changed document is put into the transaction.
bool IniFile::stage(DataTransaction& tx, const std::function<bool(IniDocument&)>& edit,
                    QString* error, IniDocument* written) const {
    IniDocument doc;
    QString why;
    if (const std::optional<QByteArray> staged = tx.staged(path_)) {
        doc = IniDocument::fromBytes(*staged, legacyEncoding_);
    } else if (!load(&doc, &why)) {
        // A file we cannot read must not be replaced by our partial idea of it.
        if (error) *error = QStringLiteral("%1 was not written: %2").arg(path_, why);
        return false;
    }
    if (!edit(doc)) {
        if (error) *error = QStringLiteral("a name or value cannot be stored in an ini file");
        return false;
    }
    if (doc.changed()) {
        const QByteArray bytes = doc.toBytes();
        // What is written must be readable again.
        if (bytes.size() > kMaxIniFileBytes) {
            if (error)
                *error = QStringLiteral(
                             "%1 was not written: it would hold %2 bytes, more than the %3 "
                             "bytes that can be read back")
                             .arg(path_)
                             .arg(bytes.size())
                             .arg(kMaxIniFileBytes);
            return false;
        }
        tx.put(path_, bytes);
    }
    if (written) *written = std::move(doc);
    return true;
}

bool IniFile::update(const std::function<bool(IniDocument&)>& edit, QString* error,
                     IniDocument* written) const {
    // Another of our processes may be rewriting the same file: read and replace under the
    // folder's lock, or its change and ours would overwrite each other.
    DataTransaction tx(QFileInfo(path_).absolutePath());
    if (!tx.locked()) {
        if (error) *error = QStringLiteral("%1 was not written: %2").arg(path_, tx.error());
        return false;
    }
    IniDocument doc;
    if (!stage(tx, edit, error, &doc)) return false;
    // Nothing reaches the file until commit.
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    if (written) *written = std::move(doc);
    return true;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error) const {
    // setValue creates the section and key when they are missing.
    return update([&](IniDocument& doc) { return doc.setValue(section, key, value); }, error);
}

bool IniFile::deleteSection(const QString& section, QString* error, IniDocument* written) const {
    // With no file there is nothing to remove, and no file is created.
    if (!exists()) return true;
    return update(
        [&](IniDocument& doc) {
            doc.removeSection(section);
            return true;
        },
        error, written);
}

bool IniFile::deleteKey(const QString& section, const QString& key, QString* error) const {
    if (!exists()) return true;
    return update(
        [&](IniDocument& doc) {
            doc.removeKey(section, key);
            return true;
        },
        error);
}

bool IniFile::replaceSection(const QString& section, const IniEntries& entries, QString* error,
                             IniDocument* written) const {
    return update([&](IniDocument& doc) { return doc.replaceSection(section, entries); }, error,
                  written);
}

}  // namespace rx
