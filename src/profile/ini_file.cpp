#include "profile/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <climits>

#include "profile/atomic_file.h"

namespace rx {
namespace {

// The profile functions trim blanks and tabs only; other white space is part of the text. A
// stray carriage return ("\r\r\n") is line-end debris, not text.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.mid(begin, end - begin);
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

QString unquote(const QString& v) {
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()) return v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreakOrNul(const QString& s) {
    for (QChar c : s)
        if (c == u'\n' || c == u'\r' || c == QChar(0)) return true;
    return false;
}

bool hasOuterBlanks(const QString& s) {
    return isBlank(s.front()) || isBlank(s.back());
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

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

IniDocument::IniDocument() : sections_(1) {}

QString IniDocument::decode(const QByteArray& bytes, const char* legacyEncoding) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringConverter::Utf16LE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringConverter::Utf16BE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));

    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;

    // Windows writes new profile files in the system's ANSI code page.
    QStringDecoder legacy(legacyEncoding ? legacyEncoding : "windows-1252");
    if (legacy.isValid()) {
        text = legacy.decode(bytes);
        if (!legacy.hasError()) return text;
    }
    return QString::fromLatin1(bytes);
}

IniDocument IniDocument::parse(const QString& text) {
    IniDocument doc;
    if (text.isEmpty()) return doc;
    QStringList lines = text.split(u'\n');
    // A final line break does not start another line.
    if (lines.back().isEmpty()) lines.pop_back();
    for (QString& raw : lines) {
        if (raw.endsWith(u'\r')) raw.chop(1);
        const QString t = trimBlanks(raw);
        if (t.startsWith(u'[')) {
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                Section section;
                section.name = trimBlanks(t.mid(1, close - 1));
                section.rawHeader = raw;
                doc.sections_.push_back(std::move(section));
                continue;
            }
        }
        Line line;
        line.raw = raw;
        if (!t.isEmpty() && t[0] != u';' && t[0] != u'#') {
            line.isEntry = true;
            const qsizetype eq = t.indexOf(u'=');
            if (eq < 0) {
                line.key = t;
            } else {
                line.key = trimBlanks(t.left(eq));
                line.value = unquote(trimBlanks(t.mid(eq + 1)));
            }
        }
        doc.sections_.back().lines.push_back(std::move(line));
    }
    return doc;
}

QString IniDocument::formatEntry(const QString& key, const QString& value) {
    // Quote values whose outer blanks or quotes a reader would otherwise strip.
    const bool quote = !value.isEmpty() &&
                       (hasOuterBlanks(value) || (value.size() >= 2 && isQuote(value.front()) &&
                                                  value.back() == value.front()));
    return key + u'=' + (quote ? u'"' + value + u'"' : value);
}

QString IniDocument::toText() const {
    QString out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0) out += (s.rawHeader.isEmpty() ? u'[' + s.name + u']' : s.rawHeader) + u'\n';
        for (const Line& line : s.lines)
            out += (line.raw.isNull() ? formatEntry(line.key, line.value) : line.raw) + u'\n';
    }
    return out;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    for (size_t i = 1; i < sections_.size(); ++i)
        if (sameName(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    return const_cast<IniDocument*>(this)->findSection(name);
}

QStringList IniDocument::sectionNames() const {
    QStringList names;
    for (size_t i = 1; i < sections_.size(); ++i) {
        const QString& name = sections_[i].name;
        if (name.isEmpty()) continue;
        if (!names.contains(name, Qt::CaseInsensitive)) names.append(name);
    }
    return names;
}

bool IniDocument::hasSection(const QString& section) const {
    return !section.isEmpty() && findSection(section) != nullptr;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList result;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines)
            if (line.isEntry && !result.contains(line.key, Qt::CaseInsensitive))
                result.append(line.key);
    }
    return result;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    if (section.isEmpty()) return std::nullopt;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines)
            if (line.isEntry && sameName(line.key, key)) return line.value;
    }
    return std::nullopt;
}

bool IniDocument::canHoldSectionName(const QString& name) {
    if (name.isEmpty() || hasLineBreakOrNul(name) || hasOuterBlanks(name)) return false;
    if (name.contains(u'[') || name.contains(u']')) return false;
    return name[0] != u';' && name[0] != u'#';
}

bool IniDocument::canHoldKey(const QString& key) {
    if (key.isEmpty() || hasLineBreakOrNul(key) || hasOuterBlanks(key)) return false;
    if (key.contains(u'=')) return false;
    return key[0] != u';' && key[0] != u'#' && key[0] != u'[';
}

bool IniDocument::canHoldValue(const QString& value) {
    return !hasLineBreakOrNul(value);
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (!canHoldSectionName(section) || !canHoldKey(key) || !canHoldValue(value)) return false;
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}, {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines) {
        if (line.isEntry && sameName(line.key, key)) {
            line.value = value;
            line.raw = QString();  // rebuilt on output, keeping the key's spelling
            return true;
        }
    }
    // After the last entry, so that trailing blank lines and comments stay at the end.
    auto pos = s->lines.end();
    while (pos != s->lines.begin() && !(pos - 1)->isEntry) --pos;
    s->lines.insert(pos, Line{QString(), key, value, true});
    return true;
}

void IniDocument::removeKey(const QString& section, const QString& key) {
    for (size_t i = 1; i < sections_.size(); ++i) {
        if (!sameName(sections_[i].name, section)) continue;
        std::erase_if(sections_[i].lines,
                      [&](const Line& line) { return line.isEntry && sameName(line.key, key); });
    }
}

void IniDocument::removeSection(const QString& section) {
    if (section.isEmpty()) return;
    eraseSections(section, 0);
}

void IniDocument::eraseSections(const QString& section, size_t keepIndex) {
    // Index 0 is the nameless lead-in and never goes.
    for (size_t i = sections_.size(); i-- > 1;)
        if (i != keepIndex && sameName(sections_[i].name, section))
            sections_.erase(sections_.begin() + qsizetype(i));
}

bool IniDocument::replaceSection(const QString& section, const IniEntries& entries) {
    if (!canHoldSectionName(section)) return false;
    for (const auto& [key, value] : entries)
        if (!canHoldKey(key) || !canHoldValue(value)) return false;

    std::vector<Line> lines;
    lines.reserve(entries.size());
    for (const auto& [key, value] : entries) lines.push_back(Line{QString(), key, value, true});

    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}, std::move(lines)});
        return true;
    }
    // The first copy stays where it is; later duplicates go, so the section is exactly this.
    s->lines = std::move(lines);
    eraseSections(section, size_t(s - sections_.data()));
    return true;
}

IniFile::IniFile(QString path, QByteArray legacyEncoding)
    : path_(std::move(path)), legacyEncoding_(std::move(legacyEncoding)) {}

bool IniFile::exists() const {
    return QFileInfo::exists(path_);
}

bool IniFile::load(IniDocument* doc, QString* error) const {
    *doc = IniDocument();
    const QFileInfo info(path_);
    if (!info.exists()) return true;
    QFile file(path_);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error) *error = info.isDir() ? QStringLiteral("is a folder") : file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    *doc = IniDocument::parse(IniDocument::decode(bytes, legacyEncoding_.constData()));
    return true;
}

IniDocument IniFile::load() const {
    IniDocument doc;
    if (!load(&doc, nullptr)) return IniDocument();
    return doc;
}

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

bool IniFile::update(const std::function<bool(IniDocument&)>& edit, QString* error) const {
    IniDocument doc;
    QString why;
    // A file we cannot read must not be replaced by our partial idea of it.
    if (!load(&doc, &why)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path_, why);
        return false;
    }
    if (!edit(doc)) {
        if (error) *error = QStringLiteral("a name or value cannot be stored in an ini file");
        return false;
    }
    const QByteArray bytes = doc.toUtf8();
    if (!writeFileAtomically(path_, bytes, &why)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path_, why);
        return false;
    }
    // A short final write (disk full, file size limit) can get past the save file unnoticed;
    // never let it pass as a success.
    if (QFileInfo(path_).size() != bytes.size()) {
        if (error) *error = QStringLiteral("cannot write %1: the file came out short").arg(path_);
        return false;
    }
    return true;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value,
                          QString* error) const {
    return update([&](IniDocument& doc) { return doc.setValue(section, key, value); }, error);
}

bool IniFile::deleteSection(const QString& section, QString* error) const {
    if (!exists()) return true;
    IniDocument probe;
    if (load(&probe, nullptr) && !probe.hasSection(section)) return true;
    return update(
        [&](IniDocument& doc) {
            doc.removeSection(section);
            return true;
        },
        error);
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

bool IniFile::replaceSection(const QString& section, const IniEntries& entries,
                             QString* error) const {
    return update([&](IniDocument& doc) { return doc.replaceSection(section, entries); }, error);
}

}  // namespace rx
