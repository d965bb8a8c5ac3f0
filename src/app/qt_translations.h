// Qt's own texts (a message box's buttons, the colour chooser) in the window's language, from
// the translations the system's Qt ships.
#pragma once

#include <QString>

#include "profile/language.h"

class QCoreApplication;

namespace rx {

// Loads and installs Qt's translation for language; English needs none. Returns false when the
// system has no translation for it (the texts then stay English).
bool installQtTranslations(QCoreApplication& app, Language language, QString folder = {});

}  // namespace rx
