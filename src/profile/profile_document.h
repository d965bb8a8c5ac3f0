// The profile being edited in the window: the record with the copy Cancel goes back to, and the
// button captions of str.ini. No widgets.
#pragma once

#include "profile/data_paths.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx {

class Messages;
class UiTexts;

class ProfileDocument {
  public:
    ProfileDocument(const DataPaths& paths, Language language);

    // Reads config.bin and str.ini, saying what could not be read; returns str.ini's skin.
    SkinSettings load(Messages& messages);
    // The first time page 1 is set up on a fresh installation: the captions of the text table.
    void resetCaptionsForFirstRun(const UiTexts& texts);
    // What is now is what was saved (after Apply).
    void commit() {
        state_.commit();
        savedCaptions_ = captions_;
    }
    // Back to what was saved, the button names with the record.
    void revert() {
        state_.revert();
        captions_ = savedCaptions_;
    }
    void reloadCaptions() { captions_ = savedCaptions_ = strIni_.readCaptions(); }
    // Changes made in the window and neither applied nor cancelled yet.
    bool hasUnsavedEdits() const {
        return state_.record != state_.saved || captions_ != savedCaptions_;
    }
    // Whether the folder's config.bin and names in this language (as read now) differ from
    // what was loaded or saved last: another program changed the settings.
    bool savedDiffersFrom(const ProfileRecord& record, const ButtonCaptions& captions) const {
        return record != state_.saved || captions != savedCaptions_;
    }

    ProfileState& state() { return state_; }
    ProfileRecord& record() { return state_.record; }
    ButtonCaptions& captions() { return captions_; }
    StrIni& strIni() { return strIni_; }

  private:
    DataPaths paths_;
    ProfileState state_;
    StrIni strIni_;
    ButtonCaptions captions_;
    ButtonCaptions savedCaptions_;
};

}  // namespace rx
