// Draws the default skins ("Carbon" and "Frost") into SKINS_FOLDER/<name>/ at build time, so
// that the look of the program lives in reviewable code instead of binary art.
//
// Every picture is sized for the client rectangles the program draws it at; those numbers are
// repeated here on purpose (the art has to line up with them), each table next to the picture
// it decorates. No text is baked into any picture: every caption is drawn by the program in the
// user's language and colour. The factory caption colour is a light grey (235, 235, 235) and
// popups draw in white, so every surface that carries text is kept dark enough for light text,
// the Frost skin included (it is light in its frame and chrome, slate where text goes).
//
// Only shapes are drawn (no fonts), so no QGuiApplication and no platform plugin is needed:
// the generator runs in any build environment. The output is deterministic: all "noise" comes
// from a hash of the pixel position, and a file is rewritten only when its bytes change.
//
// Every picture is drawn twice: at its size, and as "name@2x.png" at twice its size for screens
// with two device pixels to a logical one. The @2x file is the same drawing painted on a picture
// of twice the pixels (the painter scaled by 2), not the small one enlarged, so its edges and
// grain are as fine as the screen.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdio>

#include "controls.h"
#include "folder_argument.h"
#include "main_window.h"
#include "palette.h"
#include "popups.h"
#include "profile/atomic_file.h"
#include "skin/layout.h"
#include "skin/skin_files.h"

namespace rx::skins {

namespace {

struct Output {
    QString folder;
    QString suffix;  // before ".png": "@2x" for the pictures drawn at twice the size
    int written = 0, unchanged = 0, failed = 0;

    // Writes the picture only when its bytes differ from the file there, so a rebuild leaves
    // file times alone. Opaque pictures are stored without alpha.
    void save(QString file, const QImage& image, bool opaque) {
        if (file.endsWith(QStringLiteral(".png"))) file.insert(file.size() - 4, suffix);
        const QImage out =
            image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!out.save(&buffer, "PNG")) {
            std::fprintf(stderr, "rx240-skins: cannot encode %s\n", qPrintable(file));
            ++failed;
            return;
        }
        const QString path = folder + "/" + file;
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
            ++unchanged;
            return;
        }
        existing.close();
        // A skin folder may be the one in use: a cut-short write must not leave half a picture.
        QString error;
        if (!writeFileAtomically(path, bytes, &error)) {
            std::fprintf(stderr, "rx240-skins: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(error));
            ++failed;
            return;
        }
        ++written;
    }
};

// Every picture of the skin at pal.scale.
void drawSkin(Output& out, const Palette& pal) {
    out.save(skin_file::bare(skin_file::kMain), mainBase(pal, 10), true);
    // Page 1 with the wells every sensor has; those of the largest one in their own picture.
    out.save(skin_file::bare(skin_file::kBasicPage), basicPage(pal, layout::kMinDpiLevels), true);
    const QRect wells = layout::kDpiWellsArea.rect();
    out.save(skin_file::bare(skin_file::kDpiWellsAll),
             basicPage(pal, layout::kMaxDpiLevels)
                 .copy(QRect(wells.topLeft() * pal.scale, wells.size() * pal.scale)),
             true);
    out.save(skin_file::bare(skin_file::kAdvancedPage), advancedPage(pal), true);

    out.save(skin_file::bare(skin_file::kButtonNormal), textButton(pal, false), false);
    out.save(skin_file::bare(skin_file::kButtonOver), textButton(pal, true), false);
    out.save(skin_file::bare(skin_file::kCloseNormal), chromeButton(pal, Glyph::Close, false),
             false);
    out.save(skin_file::bare(skin_file::kCloseOver), chromeButton(pal, Glyph::Close, true), false);
    out.save(skin_file::bare(skin_file::kMinNormal), chromeButton(pal, Glyph::Min, false), false);
    out.save(skin_file::bare(skin_file::kMinOver), chromeButton(pal, Glyph::Min, true), false);
    out.save(skin_file::bare(skin_file::kSkinsNormal), chromeButton(pal, Glyph::Skins, false),
             false);
    out.save(skin_file::bare(skin_file::kSkinsOver), chromeButton(pal, Glyph::Skins, true), false);
    out.save(skin_file::bare(skin_file::kPrevPageNormal), pageButton(pal, Glyph::PrevPage, false),
             false);
    out.save(skin_file::bare(skin_file::kPrevPageOver), pageButton(pal, Glyph::PrevPage, true),
             false);
    out.save(skin_file::bare(skin_file::kNextPageNormal), pageButton(pal, Glyph::NextPage, false),
             false);
    out.save(skin_file::bare(skin_file::kNextPageOver), pageButton(pal, Glyph::NextPage, true),
             false);

    out.save(skin_file::bare(skin_file::kButtonBoxNormal), buttonBox(pal, false), false);
    out.save(skin_file::bare(skin_file::kButtonBoxOver), buttonBox(pal, true), false);
    // One file serves "/DropdownBox.png" and "/dropdownbox.png": names match without case.
    out.save(skin_file::bare(skin_file::kSmallBox), smallBox(pal), false);

    out.save(skin_file::bare(skin_file::kRateDark), cell(pal, 70, 11, false, 0, 3), false);
    out.save(skin_file::bare(skin_file::kRateLight), cell(pal, 70, 11, true, 0, 3), false);
    out.save(skin_file::bare(skin_file::kDpiDark), cell(pal, 16, 16, false, 0, 3), false);
    out.save(skin_file::bare(skin_file::kDpiLight), cell(pal, 16, 16, true, 0, 3), false);
    out.save(skin_file::bare(skin_file::kSliderDark), cell(pal, 24, 11, false, 2, 2), false);
    out.save(skin_file::bare(skin_file::kSliderLight), cell(pal, 24, 11, true, 2, 2), false);
    out.save(skin_file::bare(skin_file::kTickClear), tickBox(pal, false), false);
    out.save(skin_file::bare(skin_file::kTicked), tickBox(pal, true), false);

    out.save(skin_file::bare(skin_file::kSingleKey), singleKey(pal), true);
    out.save(skin_file::bare(skin_file::kComboKey), comboKey(pal), true);
    out.save(skin_file::bare(skin_file::kFireKey), fireKey(pal), true);
    out.save(skin_file::bare(skin_file::kDelayTime), delayTime(pal), true);
    out.save(skin_file::bare(skin_file::kMediaKey), listPopup(pal, Art::Media, kPopupH, 45), true);
    // Its list runs to y 305.
    out.save(skin_file::bare(skin_file::kWindowsKey), listPopup(pal, Art::Window, 312, 46), true);
    out.save(skin_file::bare(skin_file::kMacroKey), macroKey(pal), true);
    out.save(skin_file::bare(skin_file::kSkinsPopup), skinsDialog(pal), true);
    out.save(skin_file::bare(skin_file::kProfilesPopup), profilesDialog(pal), true);
}

bool writeSkin(const QString& root, const Palette& pal) {
    Output out;
    out.folder = root + "/" + pal.name;
    if (!QDir().mkpath(out.folder)) {
        std::fprintf(stderr, "rx240-skins: cannot create %s\n", qPrintable(out.folder));
        return false;
    }
    drawSkin(out, pal);
    Palette twice = pal;
    twice.scale = 2;
    out.suffix = QStringLiteral("@2x");
    drawSkin(out, twice);

    std::printf("rx240-skins: %s: %d written, %d unchanged\n", qPrintable(pal.name), out.written,
                out.unchanged);
    return out.failed == 0;
}

}  // namespace

}  // namespace rx::skins

int main(int argc, char** argv) {
    static const char kUsage[] =
        "Usage: rx240-skins [--] SKINS_FOLDER\n"
        "Draws the default skins Carbon and Frost into SKINS_FOLDER/<name>/, creating it.\n"
        "\"--\" ends the options, for a SKINS_FOLDER that starts with '-'.\n"
        "  -h, --help  show this help\n";
    const rx::FolderArgument argument =
        rx::parseFolderArgument(argc, argv, "rx240-skins", "SKINS_FOLDER", kUsage);
    if (argument.folder.isEmpty()) return argument.exitCode;
    const QByteArray& folder = argument.folder;
    const QString root = QFile::decodeName(folder);
    bool ok = true;
    for (const rx::skins::Palette& pal : {rx::skins::carbon(), rx::skins::frost()})
        ok = rx::skins::writeSkin(root, pal) && ok;
    return ok ? 0 : 1;
}
