/*
 * Reads and writes str.ini through IniFile in the legacy encoding of the instance's language. The
 * button captions sit in the section for that language and are keyed by captionKey. The skin
 * values sit in the Skins section, which is the same for every language. Captions can be staged
 * into a caller's DataTransaction or committed alone, while skins are written directly by
 * IniFile::update. The free functions supply the first-run captions and the lighting panel's mode
 * names and parameter texts.
 */
#include "profile/str_ini.h"

#include <QFileInfo>

#include "profile/data_transaction.h"
#include "profile/ini_file.h"

namespace rx {
namespace {

// Unlike the caption section, this section name does not change with the language.
const QString kSkinsSection = QStringLiteral("Skins");

constexpr const char* kPercentTexts[] = {"5%",  "15%", "25%", "35%", "45%",
                                         "55%", "65%", "75%", "85%", "100%"};
constexpr const char* kRespirationTexts[] = {"8S", "7S", "6S", "5S", "4S"};
constexpr int kNeonSteps = 30;

}  // namespace

QString captionKey(int mode, int slot) {
    if (slot < 0 || slot >= kCaptionSlots) return {};
    if (mode == 0) return QStringLiteral("Item%1").arg(slot + 1);
    // Mode B keys fall between Mode A's numbers: slot 0 gives Item13 and slot 11 gives Item123 (10
    // × 12 + 3).
    if (mode == 1) return QStringLiteral("Item%1").arg(10 * (slot + 1) + 3);
    return {};
}

uint8_t colourComponentFromText(const QString& text) {
    // Only the low byte is kept: if leadingInt yields 300, the component is 44 (300 & 0xFF).
    return uint8_t(unsigned(leadingInt(text)) & 0xFFu);
}

StrIni::StrIni(QString path, Language language) : path_(std::move(path)), language_(language) {}

QString StrIni::section() const {
    return UiTexts(language_).qtext(ui_text::kSettingSection);
}

ButtonCaptions StrIni::readCaptions(QString* error) const {
    const IniFile file(path_, legacyEncodingFor(language_));
    IniDocument doc;
    // The result of load is not checked; as the header states, an unusable file reads as empty
    // captions and error carries the reason.
    file.load(&doc, error);
    return captionsIn(doc);
}

ButtonCaptions StrIni::captionsIn(const QByteArray& bytes) const {
    return captionsIn(IniDocument::fromBytes(bytes, legacyEncodingFor(language_)));
}

ButtonCaptions StrIni::captionsIn(const IniDocument& doc) const {
    const QString sec = section();
    auto read = [&](const QString& key) {
        QString v = doc.value(sec, key).value_or(QString());
        // The cut to kIniReadBufferChars - 1 matches CheckCaption, which refuses captions of
        // kIniReadBufferChars units or more, so any caption it accepts reads back unchanged.
        v.truncate(kIniReadBufferChars - 1);
        return v;
    };
    ButtonCaptions captions;
    for (int slot = 0; slot < kCaptionSlots; ++slot) {
        captions.modeA[size_t(slot)] = read(captionKey(0, slot));
        captions.modeB[size_t(slot)] = read(captionKey(1, slot));
    }
    return captions;
}

bool StrIni::stageCaptions(DataTransaction& tx, const ButtonCaptions& captions,
                           QString* error) const {
    const IniFile file(path_, legacyEncodingFor(language_));
    const QString sec = section();
    return file.stage(
        tx,
        [&](IniDocument& doc) {
            // All 24 keys of this language's section are set. The first setValue that fails makes
            // the lambda return false, and that false goes back through file.stage.
            for (int slot = 0; slot < kCaptionSlots; ++slot) {
                if (!doc.setValue(sec, captionKey(0, slot), captions.modeA[size_t(slot)]) ||
                    !doc.setValue(sec, captionKey(1, slot), captions.modeB[size_t(slot)]))
                    return false;
            }
            return true;
        },
        error);
}

bool StrIni::writeCaptions(const ButtonCaptions& captions, QString* error) const {
    // The change is rooted at str.ini's own folder, so saving captions alone uses the same staged
    // commit as a full profile save.
    DataTransaction tx(QFileInfo(path_).absolutePath());
    if (!stageCaptions(tx, captions, error)) return false;
    if (tx.commit()) return true;
    if (error) *error = tx.error();
    return false;
}

SkinSettings StrIni::readSkins(QString* error) const {
    const IniFile file(path_, legacyEncodingFor(language_));
    IniDocument doc;
    file.load(&doc, error);
    auto read = [&](const char* key) {
        QString v = doc.value(kSkinsSection, QLatin1String(key)).value_or(QString());
        v.truncate(kIniReadBufferChars - 1);
        return v;
    };
    SkinSettings skins;
    skins.skinName = read("Path");
    skins.red = colourComponentFromText(read("RColor"));
    skins.green = colourComponentFromText(read("GColor"));
    skins.blue = colourComponentFromText(read("BColor"));
    return skins;
}

bool StrIni::writeSkins(const SkinSettings& skins, QString* error) const {
    const IniFile file(path_, legacyEncodingFor(language_));
    return file.update(
        [&](IniDocument& doc) {
            return doc.setValue(kSkinsSection, QStringLiteral("RColor"),
                                QString::number(skins.red)) &&
                   doc.setValue(kSkinsSection, QStringLiteral("GColor"),
                                QString::number(skins.green)) &&
                   doc.setValue(kSkinsSection, QStringLiteral("BColor"),
                                QString::number(skins.blue)) &&
                   doc.setValue(kSkinsSection, QStringLiteral("Path"), skins.skinName);
        },
        error);
}

void resetCaptionsForFirstRun(ButtonCaptions& captions, const UiTexts& texts) {
    const QString defaults[8] = {
        texts.qtext(ui_text::kLeftClick), texts.qtext(ui_text::kRightClick),
        texts.qtext(ui_text::kMidClick),  texts.qtext(ui_text::kForward),
        texts.qtext(ui_text::kBackward),  texts.qtext(ui_text::kRgbOnOff),
        QStringLiteral("DPI Loop"),       texts.qtext(ui_text::kKeyOff),
    };
    // Only slots 0-7 are set; slots 8-11 of both modes keep whatever they held.
    for (size_t slot = 0; slot < 8; ++slot) {
        captions.modeA[slot] = defaults[slot];
        captions.modeB[slot] = defaults[slot];
    }
}

QString effectModeName(const UiTexts& texts, int mode) {
    // Modes 0-3 map onto entries 44-47: mode 2 gives entry 46, the Respiration Mode name.
    if (mode < 0 || mode > 3) return {};
    return texts.qtext(ui_text::kOffMode + mode);
}

// The counts are 10 for mode 1, 5 for mode 2 and 30 for mode 3. Every other mode has no list and
// gives 0.
int effectParameterCount(int mode) {
    switch (mode) {
        case 1:
            return int(std::size(kPercentTexts));
        case 2:
            return int(std::size(kRespirationTexts));
        case 3:
            return kNeonSteps;
        default:
            return 0;
    }
}

QString effectParameterText(int mode, int index) {
    // A mode without a list has count 0, so this check also refuses it. This means only mode 3
    // reaches the half-second formula below.
    if (index < 0 || index >= effectParameterCount(mode)) return {};
    if (mode == 1) return QString::fromLatin1(kPercentTexts[index]);
    if (mode == 2) return QString::fromLatin1(kRespirationTexts[index]);
    // (index + 1) half seconds; whole seconds carry no decimal part.
    const int halves = index + 1;
    // Index 0 gives 1 half, "0.5S"; index 3 gives 4 halves, "2S"; index 4 gives "2.5S"; index 29
    // gives 30 halves, "15S".
    return halves % 2 == 0 ? QStringLiteral("%1S").arg(halves / 2)
                           : QStringLiteral("%1.5S").arg(halves / 2);
}

}  // namespace rx
