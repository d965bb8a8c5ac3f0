// The skins on disk: one folder per skin inside the Skins folder, which skins can be used, and
// which one stands in for a skin that cannot.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "skin/skin_files.h"

namespace rx {

// The skin that stands in for an unusable one when it is usable itself (the build draws it).
inline constexpr char kFallbackSkinName[] = "Carbon";

// The pictures the skins dialog draws itself with: a skin without them could not be left again
// through the dialog.
inline constexpr const char* kSkinsDialogPictures[] = {
    skin_file::kSkinsPopup,  skin_file::kButtonNormal, skin_file::kButtonOver,
    skin_file::kCloseNormal, skin_file::kCloseOver,
};

// The size main.png needs at least: every fixed control of the main window lies inside it.
QSize mainControlsExtent();
// The size a popup's picture needs at least: its OK, Cancel and close buttons lie inside it.
QSize popupButtonsExtent();

// The folder of the skin named name when it is a folder inside skinsFolder: one folder name
// (no "/", not "." or ".."), and inside also once links are followed. An empty name is the
// Skins folder itself. Nothing otherwise.
std::optional<QString> skinFolderInside(const QString& skinsFolder, const QString& name);

// The skin folders under skinsFolder by name, in natural order ("Skin2" before "Skin10");
// plain files, hidden folders and links that lead outside are left out.
QStringList listSkinFolders(const QString& skinsFolder);

// Why the picture file (a name of skin_files.h) of folder cannot be used, empty when it can:
// missing, not a PNG, too large, a popup's picture too small for its buttons, or, with decode,
// not decodable.
QString skinPictureProblem(const QString& folder, const char* file, bool decode);

// How far checkSkin looks.
enum class SkinCheckDepth {
    // The header of "/main.png" alone: the start-up's check, which decodes nothing.
    MainHeader,
    // Also: the skins dialog's own pictures are there, and every picture the skin has can be
    // used; told from the headers (the skins dialog's list)...
    Headers,
    // ... or by decoding each picture (a skin chosen in the skins dialog, before it is saved).
    Decoded,
};

// Whether a skin can draw the main window: its "/main.png" is there, is a PNG, covers every
// fixed control (minimum) and is not too large; deeper, as depth says.
struct SkinCheck {
    QString name;
    QString folder;
    QSize size;       // of "/main.png": the window's size
    QString problem;  // empty when usable; else why, to finish "The skin \"name\" ..."
    bool usable() const { return problem.isEmpty(); }
};
SkinCheck checkSkin(const QString& skinsFolder, const QString& name, const QSize& minimum,
                    SkinCheckDepth depth = SkinCheckDepth::MainHeader);

// The skin that stands in for an unusable one: preferred when usable, else the first usable
// skin in the order listSkinFolders gives. Skins named in skip are not tried.
std::optional<SkinCheck> fallbackSkin(const QString& skinsFolder, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip = {});

// The same over several Skins folders, searched in order: a skin is taken from the first
// folder that has it (the user's own before the installed ones), and the list holds each name
// once.
std::optional<QString> skinFolderIn(const QStringList& skinsFolders, const QString& name);
QStringList listSkinFolders(const QStringList& skinsFolders);
SkinCheck checkSkin(const QStringList& skinsFolders, const QString& name, const QSize& minimum,
                    SkinCheckDepth depth = SkinCheckDepth::MainHeader);
std::optional<SkinCheck> fallbackSkin(const QStringList& skinsFolders, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip = {});

}  // namespace rx
