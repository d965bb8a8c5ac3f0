// Feeds arbitrary text to the profile file reader: whatever it accepts must come back the same
// from the text export writes for it.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profiles/profile_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::string error;
    const auto profile = rx::readProfileFile(input, "fuzz", error);
    if (!profile) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const QByteArray text = rx::writeProfileFile(*profile);
    if (text.isEmpty()) std::abort();
    const auto again = rx::readProfileFile(text, "again", error);
    if (!again || again->record != profile->record || again->macros != profile->macros ||
        again->sensorType != profile->sensorType)
        std::abort();
    for (int l = 0; l < rx::kProfileLanguageCount; ++l)
        if (again->captions[size_t(l)].modeA != profile->captions[size_t(l)].modeA ||
            again->captions[size_t(l)].modeB != profile->captions[size_t(l)].modeB)
            std::abort();
    return 0;
}
