// str.ini: the 24 button captions per UI language and the skin settings, plus the small
// value-to-text tables of the lighting panel.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "profile/language.h"
#include "profile/ui_texts.h"

namespace rx {

class DataTransaction;
class IniDocument;

inline constexpr int kCaptionSlots = 12;

struct ButtonCaptions {
    std::array<QString, kCaptionSlots> modeA;
    std::array<QString, kCaptionSlots> modeB;

    friend bool operator==(const ButtonCaptions&, const ButtonCaptions&) = default;
};

struct SkinSettings {
    QString skinName;  // folder under Skins
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The str.ini key of a caption: "Item1".."Item12" for Mode A (mode 0), "Item13", "Item23", ...
// "Item123" for Mode B (mode 1). slot is 0-based; anything out of range gives an empty key.
QString captionKey(int mode, int slot);

// A colour component as stored: leading decimal number, cut to its low byte; empty gives 0.
uint8_t colourComponentFromText(const QString& text);

class StrIni {
  public:
    StrIni(QString path, Language language);

    const QString& path() const { return path_; }
    Language language() const { return language_; }
    // "Setting-EN", "Setting-CHS" or "Setting-CHT".
    QString section() const;

    // Missing file or keys read as empty captions. A str.ini that cannot be used (not a
    // regular file, too big, unreadable) reads as missing, and error (if given) says why.
    ButtonCaptions readCaptions(QString* error = nullptr) const;
    // The same from str.ini's bytes (as a change of the folder stages them).
    ButtonCaptions captionsIn(const QByteArray& bytes) const;
    bool writeCaptions(const ButtonCaptions& captions, QString* error = nullptr) const;
    // The same, as part of a larger change of the folder.
    bool stageCaptions(DataTransaction& tx, const ButtonCaptions& captions,
                       QString* error = nullptr) const;

    SkinSettings readSkins(QString* error = nullptr) const;
    bool writeSkins(const SkinSettings& skins, QString* error = nullptr) const;

  private:
    ButtonCaptions captionsIn(const IniDocument& doc) const;

    QString path_;
    Language language_;
};

// First run: captions 1-8 of both modes get the default functions' names in the UI language;
// 9-12 stay as they are.
void resetCaptionsForFirstRun(ButtonCaptions& captions, const UiTexts& texts);

// RGB effect mode names (0 Off, 1 Standard, 2 Respiration, 3 Neon); empty outside the table.
QString effectModeName(const UiTexts& texts, int mode);
// Parameter list texts of effect modes 1 ("5%".."100%"), 2 ("8S".."4S") and 3 ("0.5S".."15S");
// empty for any other mode or an index outside the list.
QString effectParameterText(int mode, int index);
int effectParameterCount(int mode);

}  // namespace rx
