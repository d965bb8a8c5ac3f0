/*
 * Finds the skins on disk over one or more Skins folders, orders their names naturally and judges
 * whether a skin can draw the main window. skinFolderInside keeps a name to one folder that stays
 * inside its Skins folder once links are followed, and both listing and lookup across folders
 * build on it. checkSkin reads the header of main.png and, at the deeper depths, also runs
 * skinPictureProblem over every file of a complete skin, joining the unusable ones into one
 * sentence. fallbackSkin tries the preferred name, then the listed ones, and returns the first
 * that passes checkSkin at its default depth.
 */
#include "skin/skin_folders.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "skin/layout.h"
#include "skin/skin_image.h"

namespace rx {

namespace {

// Digit runs compare by value, the rest without regard to case; the collator cannot be relied
// on for this in the C locale.
int naturalCompare(const QString& a, const QString& b) {
    // i and j move apart because a digit run is taken whole on each side, and the two runs can
    // differ in length; "Skin2" against "Skin10" matches the letters, then takes the run "2"
    // against "10".
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros do not count; then the longer run is the larger number.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == u'0') ++si;
            while (sj + 1 < ej && b[sj] == u'0') ++sj;
            // The shorter run is the smaller number: "2" (one digit) against "10" (two digits)
            // gives -1. si + 1 < ei leaves one digit of an all-zero run such as "000", so it still
            // counts as one digit.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            // Runs of equal length compare as text, which is their numeric order; "007" and "7"
            // both come down to "7" and compare equal, so the scan goes on after them.
            const int digits =
                QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (digits != 0) return digits;
            i = ei;
            j = ej;
            continue;
        }
        const int c =
            QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (c != 0) return c;
        ++i;
        ++j;
    }
    // All shared characters matched: the longer name, which has the other as its prefix, sorts
    // after it.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

QString sizeText(const QSize& size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

bool smallerThan(const QSize& size, const QSize& minimum) {
    return size.width() < minimum.width() || size.height() < minimum.height();
}

template <size_t N>
bool isOneOf(const char* file, const char* const (&files)[N]) {
    return std::find(std::begin(files), std::end(files), file) != std::end(files);
}

inline constexpr const char* kPopupPictures[] = {
    skin_file::kSingleKey, skin_file::kComboKey,   skin_file::kFireKey,  skin_file::kDelayTime,
    skin_file::kMediaKey,  skin_file::kWindowsKey, skin_file::kMacroKey, skin_file::kSkinsPopup,
};

bool holdsAnyPicture(const QString& folder) {
    return std::any_of(
        std::begin(skin_file::kAll), std::end(skin_file::kAll),
        [&](const char* file) { return QFileInfo(skinFilePath(folder, file)).isFile(); });
}

}  // namespace

// The union of the boxes from the origin: boxes ending at right 300, bottom 40 and at right 120,
// bottom 500 give 300 x 500.
QSize mainControlsExtent() {
    QSize extent;
    for (const layout::Box& box :
         {layout::kOk, layout::kApply, layout::kCancel, layout::kSkinsButton, layout::kHideButton,
          layout::kExitButton, layout::kPage1Button, layout::kPage2Button, layout::kWebLink})
        extent = extent.expandedTo(QSize(box.right, box.bottom));
    return extent;
}

QSize popupButtonsExtent() {
    QSize extent;
    for (const layout::Box& box :
         {layout::popup::kOk, layout::popup::kCancel, layout::popup::kClose})
        extent = extent.expandedTo(QSize(box.right, box.bottom));
    return extent;
}

QString skinPictureProblem(const QString& folder, const char* file, bool decode) {
    const QString path = skinFilePath(folder, QString::fromLatin1(file));
    const SkinPictureHeader header = readSkinPictureHeader(path);
    // The header problems (missing, not a PNG, too large) come first, then the popup size, and a
    // decode only when asked, so the cheap checks answer without reading pixels.
    if (!header.usable()) return header.problem;
    // A popup sized to a smaller picture would hide its own OK and Cancel.
    if (isOneOf(file, kPopupPictures) && smallerThan(header.size, popupButtonsExtent()))
        return QStringLiteral("it is %1 pixels, smaller than the %2 its buttons need")
            .arg(sizeText(header.size), sizeText(popupButtonsExtent()));
    if (decode) {
        QString problem;
        if (decodeSkinImage(path, &problem).isNull())
            return problem.isEmpty() ? QStringLiteral("it could not be decoded") : problem;
    }
    return {};
}

std::optional<QString> skinFolderInside(const QString& skinsFolder, const QString& name) {
    if (name.isEmpty()) return skinsFolder;
    // "." and ".." name the Skins folder itself or its parent, a slash would reach a deeper or
    // other folder, and a NUL character cannot be part of a file name.
    if (name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    const QString folder = skinsFolder + u'/' + name;
    // A name that is not there yet leads nowhere else; a link is judged by where it leads.
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) return folder;
    const QString real = info.canonicalFilePath();
    const QString base = QFileInfo(skinsFolder).canonicalFilePath();
    // The trailing slash keeps a sibling such as "Skins2" from passing as inside "Skins"; a link
    // that cannot be resolved gives an empty canonical path and is refused.
    if (real.isEmpty() || base.isEmpty() || !real.startsWith(base + u'/')) return std::nullopt;
    return folder;
}

QStringList listSkinFolders(const QString& skinsFolder) {
    QStringList names =
        QDir(skinsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // Drops each folder that is a link leading outside the Skins folder.
    names.removeIf([&](const QString& name) { return !skinFolderInside(skinsFolder, name); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = naturalCompare(a, b);
        // Names that differ only in case still get a fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

SkinCheck checkSkin(const QString& skinsFolder, const QString& name, const QSize& minimum,
                    SkinCheckDepth depth) {
    return checkSkin(QStringList{skinsFolder}, name, minimum, depth);
}

std::optional<QString> skinFolderIn(const QStringList& skinsFolders, const QString& name) {
    std::optional<QString> first;
    for (const QString& skins : skinsFolders) {
        const std::optional<QString> folder = skinFolderInside(skins, name);
        if (!folder) continue;
        // A name that is a folder wins in the first Skins folder that has it; otherwise the first
        // folder that allows the name gives the path where the skin would go.
        if (QFileInfo(*folder).isDir()) return folder;
        if (!first) first = folder;
    }
    // Found nowhere: where the first folder would hold it.
    return first;
}

QStringList listSkinFolders(const QStringList& skinsFolders) {
    QStringList names;
    for (const QString& skins : skinsFolders)
        for (const QString& name : listSkinFolders(skins))
            if (!names.contains(name)) names << name;
    // The merged list is sorted again, since names appended folder by folder are not in order
    // across folders.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = naturalCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

SkinCheck checkSkin(const QStringList& skinsFolders, const QString& name, const QSize& minimum,
                    SkinCheckDepth depth) {
    SkinCheck check;
    check.name = name;
    const std::optional<QString> folder = skinFolderIn(skinsFolders, name);
    if (!folder) {
        check.problem = QStringLiteral("is not a folder inside %1").arg(skinsFolders.join(" or "));
        return check;
    }
    check.folder = *folder;
    // At MainHeader depth a name that is no folder is not refused here; its main.png then reads as
    // missing below.
    const bool deep = depth != SkinCheckDepth::MainHeader;
    if (deep && !QFileInfo(*folder).isDir()) {
        check.problem = QStringLiteral("is no folder in %1").arg(skinsFolders.join(" or "));
        return check;
    }
    // An empty folder is told as such rather than by the first picture it lacks.
    if (deep && !holdsAnyPicture(*folder)) {
        check.problem = QStringLiteral("holds no skin pictures");
        return check;
    }
    // The header is enough to know; the picture is decoded when the window is first shown.
    const SkinPictureHeader header = readSkinPictureHeader(skinFilePath(*folder, "/main.png"));
    // Only the first entry carries its reason in brackets, so the final sentence stays short.
    QStringList unusable;  // "name (why)", the first; then the names of the others
    if (!header.usable()) {
        unusable << QStringLiteral("main.png (%1)").arg(header.problem);
    } else if (smallerThan(header.size, minimum)) {
        unusable << QStringLiteral(
                        "main.png (it is %1 pixels, smaller than the %2 the window's controls "
                        "need)")
                        .arg(sizeText(header.size), sizeText(minimum));
    }
    if (!deep) {
        if (!unusable.isEmpty())
            check.problem = QStringLiteral("has no usable ") + unusable[0];
        else
            check.size = header.size;
        return check;
    }

    const bool decode = depth == SkinCheckDepth::Decoded;
    for (const char* file : skin_file::kAll) {
        // main.png was already judged by its header, so it is checked again only to be decoded,
        // and not when it already failed and is named.
        if (file == skin_file::kMain && (!decode || !unusable.isEmpty())) continue;
        // One rule for a picture missing and one that cannot be used: the window's pages and
        // the skins dialog's own pictures are needed (the dialog's, to leave the skin again);
        // the others, missing, are only skipped where they are drawn.
        const bool needed = isOneOf(file, kSkinsDialogPictures) || file == skin_file::kMain ||
                            file == skin_file::kBasicPage || file == skin_file::kAdvancedPage;
        // Optional pictures that are absent are no problem; a needed one goes on and is reported
        // as missing.
        if (!needed && !QFileInfo::exists(skinFilePath(*folder, QString::fromLatin1(file))))
            continue;
        const QString why = skinPictureProblem(*folder, file, decode);
        if (why.isEmpty()) continue;
        const QString name = QString::fromLatin1(skin_file::bare(file));
        unusable << (unusable.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, why) : name);
    }
    if (unusable.isEmpty()) {
        check.size = header.size;
        return check;
    }
    // Four entries, "main.png (it is missing)", "a.png", "b.png" and "c.png", give "has no usable
    // main.png (it is missing); a.png, b.png and c.png cannot be used either"; with two entries
    // the tail is just "; a.png cannot be used either".
    check.problem = QStringLiteral("has no usable ") + unusable.takeFirst();
    if (!unusable.isEmpty()) {
        const QString last = unusable.takeLast();
        check.problem += QStringLiteral("; ") +
                         (unusable.isEmpty() ? last
                                             : unusable.join(QStringLiteral(", ")) +
                                                   QStringLiteral(" and ") + last) +
                         QStringLiteral(" cannot be used either");
    }
    return check;
}

std::optional<SkinCheck> fallbackSkin(const QString& skinsFolder, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip) {
    return fallbackSkin(QStringList{skinsFolder}, preferred, minimum, skip);
}

std::optional<SkinCheck> fallbackSkin(const QStringList& skinsFolders, const QString& preferred,
                                      const QSize& minimum, const QStringList& skip) {
    // The preferred name is tried first even when it is not among the listed folders, and it is
    // not tried twice.
    QStringList candidates{preferred};
    for (const QString& name : listSkinFolders(skinsFolders))
        if (name != preferred) candidates << name;
    for (const QString& name : candidates) {
        // Skipped names are passed over wherever they stand, including the preferred one.
        if (skip.contains(name)) continue;
        SkinCheck check = checkSkin(skinsFolders, name, minimum);
        if (check.usable()) return check;
    }
    return std::nullopt;
}

}  // namespace rx
