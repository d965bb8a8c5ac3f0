// The skins on disk: one folder per skin inside the Skins folder, which skins can be used, and
// which one stands in for a skin that cannot.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace rx {

// The folder of the skin named name when it is a folder inside skinsFolder: one folder name
// (no "/", not "." or ".."), and inside also once links are followed. An empty name is the
// Skins folder itself. Nothing otherwise.
std::optional<QString> skinFolderInside(const QString& skinsFolder, const QString& name);

// The skin folders under skinsFolder by name, in natural order ("Skin2" before "Skin10");
// plain files, hidden folders and links that lead outside are left out.
QStringList listSkinFolders(const QString& skinsFolder);

// Whether a skin can draw the main window, told from its "/main.png" header alone: the
// picture is there, is a PNG, covers every fixed control (minimum) and is not too large.
struct SkinCheck {
    QString name;
    QString folder;
    QSize size;       // of "/main.png": the window's size
    QString problem;  // empty when usable; else why, to finish "The skin \"name\" ..."
    bool usable() const { return problem.isEmpty(); }
};
SkinCheck checkSkin(const QString& skinsFolder, const QString& name, const QSize& minimum);

// The skin that stands in for an unusable one: preferred when usable, else the first usable
// skin in the order listSkinFolders gives. Skins named in skip are not tried.
std::optional<SkinCheck> fallbackSkin(const QString& skinsFolder, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip = {});

// The same over several Skins folders, searched in order: a skin is taken from the first
// folder that has it (the user's own before the installed ones), and the list holds each name
// once.
std::optional<QString> skinFolderIn(const QStringList& skinsFolders, const QString& name);
QStringList listSkinFolders(const QStringList& skinsFolders);
SkinCheck checkSkin(const QStringList& skinsFolders, const QString& name, const QSize& minimum);
std::optional<SkinCheck> fallbackSkin(const QStringList& skinsFolders, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip = {});

}  // namespace rx
