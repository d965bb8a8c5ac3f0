/*
 * Loads the edited profile: config.bin into the state, str.ini captions into both the live and the
 * saved copy, and str.ini's skin, reporting read failures through Messages.
 */
#include "profile/profile_document.h"

#include "platform/messages.h"
#include "profile/config_file.h"

namespace rx {

ProfileDocument::ProfileDocument(const DataPaths& paths, Language language)
    : paths_(paths), strIni_(paths.strIni(), language) {}

SkinSettings ProfileDocument::load(Messages& messages) {
    LoadConfig(paths_.folder(), state_, messages);
    QString strIniError;
    // The live and saved captions start out equal, so a fresh load has no unsaved edits.
    captions_ = savedCaptions_ = strIni_.readCaptions(&strIniError);
    const SkinSettings settings = strIni_.readSkins();
    if (!strIniError.isEmpty())
        messages.show(("The button names and the skin could not be read: " + strIniError +
                       ". str.ini is left as it is and is not written while this lasts.")
                          .toStdString(),
                      "Warning");
    return settings;
}

void ProfileDocument::resetCaptionsForFirstRun(const UiTexts& texts) {
    rx::resetCaptionsForFirstRun(captions_, texts);
    // The reset captions become the saved copy and are written to str.ini at once.
    savedCaptions_ = captions_;
    strIni_.writeCaptions(captions_);
}

}  // namespace rx
