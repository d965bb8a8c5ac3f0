// The profile file: the whole profile as JSON, every field of the record by name, the button
// names of the three languages and the macros of record.ini; what rx240ctl export writes and
// import reads, and the form of a named profile. Written and read here; the folder's files are
// folder_profile.h's business.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "profile/language.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx {

inline constexpr Language kProfileLanguages[] = {Language::English, Language::SimplifiedChinese,
                                                 Language::TraditionalChinese};
inline constexpr int kProfileLanguageCount = 3;

// Room for the export of a record.ini of 100,000 short macros, which runs to about three times
// the ini's size; anything far bigger is not a profile file.
inline constexpr qint64 kMaxProfileFileBytes = 32 * 1024 * 1024;

struct FileMacro {
    QString name;
    std::optional<uint16_t> loopCount;  // the first twelve only: the others have no slot
    QStringList events;                 // as the event list shows them

    friend bool operator==(const FileMacro&, const FileMacro&) = default;
};

struct ProfileFile {
    int sensorType = 0;  // whose DPI table the stages' values are of
    ProfileRecord record;
    std::array<ButtonCaptions, kProfileLanguageCount> captions;  // kProfileLanguages' order
    std::vector<FileMacro> macros;  // the sections of record.ini, in file order
};

// The file's text. Bytes of the record that no field gives back are listed by offset, so that
// reading the text gives the same record. Empty only if the text could not be made.
QByteArray writeProfileFile(const ProfileFile& profile);

// The file's text only when reading it back takes it: what switch and import refuse is not
// written either, and error says why in the same words (naming fileName). Empty then.
QByteArray writeAcceptedProfileFile(const ProfileFile& profile, const std::string& fileName,
                                    std::string& error);

// The profile a file holds, or nullopt with error: one line naming fileName, where in the file
// and what is accepted. Refuses what the configurator and the other commands refuse too (see
// profile/validators.h): no enabled DPI stage, a mode without a left click on any of its twelve
// buttons, a macro button naming no macro, macro names, events and loop counts that macro new
// and macro import would not take, button names str.ini cannot hold as they are. The record's
// macro slots are encoded from the macros' events.
std::optional<ProfileFile> readProfileFile(const QByteArray& text, const std::string& fileName,
                                           std::string& error);

}  // namespace rx
