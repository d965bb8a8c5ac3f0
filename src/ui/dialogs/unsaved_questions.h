// The questions the window asks while it holds changes not applied yet. Each runs a
// CQuestionDialog modally over parent in the skin and language given, so it is the active
// modal widget while it waits; closing it gives the safe answer.
#pragma once

#include <QString>

#include "profile/language.h"
#include "skin/skin_image.h"

class QWidget;

namespace rx {

class Messages;

enum class UnsavedChoice { Save, Discard, Cancel };
// The window holds changes not applied yet, and the profile `next` is about to be made current.
UnsavedChoice askBeforeSwitch(const SkinState& skin, Messages& messages, Language language,
                              const QString& next, QWidget* parent);

enum class FolderChoice { KeepMine, TakeNew };
// Another program changed the settings while the window holds changes not applied yet.
FolderChoice askAfterOutsideChange(const SkinState& skin, Messages& messages, Language language,
                                   QWidget* parent);

}  // namespace rx
