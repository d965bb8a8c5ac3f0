// Writes the files a fresh installation starts from: config.bin with the factory profile and
// str.ini with the profile's button captions in every UI language and the default skin. Files
// already there are left alone, so a rebuild never overwrites what the user set in a build
// folder.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "folder_argument.h"
#include "profile/atomic_file.h"
#include "profile/button_captions.h"
#include "profile/data_paths.h"
#include "profile/factory_profile.h"
#include "profile/str_ini.h"

namespace {

constexpr const char* kDefaultSkin = "Carbon";

constexpr const char* kUsage =
    "Usage: rx240-factory [--] FOLDER\n"
    "Writes the factory config.bin and str.ini into FOLDER, creating it; files already there\n"
    "are kept. \"--\" ends the options, for a FOLDER that starts with '-'.\n"
    "  -h, --help  show this help\n";

bool writeIfMissing(const QString& path, const QByteArray& bytes) {
    if (QFile::exists(path)) return true;
    QString error;
    if (rx::writeFileAtomically(path, bytes, &error)) return true;
    std::fprintf(stderr, "rx240-factory: %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const rx::FolderArgument argument =
        rx::parseFolderArgument(argc, argv, "rx240-factory", "FOLDER", kUsage);
    if (argument.folder.isEmpty()) return argument.exitCode;
    const QByteArray& folder = argument.folder;
    QCoreApplication app(argc, argv);
    const rx::DataPaths paths(QFile::decodeName(folder));
    if (!QDir().mkpath(paths.folder())) {
        std::fprintf(stderr, "rx240-factory: cannot create the folder %s\n", folder.constData());
        return 1;
    }
    bool ok = writeIfMissing(paths.configBin(), rx::factoryConfigBin());
    if (!QFile::exists(paths.strIni())) {
        rx::SkinSettings skins;
        skins.skinName = kDefaultSkin;
        skins.red = 235;
        skins.green = 235;
        skins.blue = 235;
        // Every language's captions, so that a first start in any language shows the
        // factory functions; the first-run reset only covers slots 0-7 of its own language.
        const rx::ProfileRecord factory = rx::factoryProfileRecord();
        QString error;
        bool written = true;
        for (rx::Language language : {rx::Language::English, rx::Language::SimplifiedChinese,
                                      rx::Language::TraditionalChinese}) {
            const rx::ButtonCaptions captions =
                rx::derivedCaptions(factory, rx::UiTexts(language), {}, {});
            written =
                written && rx::StrIni(paths.strIni(), language).writeCaptions(captions, &error);
        }
        written =
            written && rx::StrIni(paths.strIni(), rx::Language::English).writeSkins(skins, &error);
        if (!written) {
            std::fprintf(stderr, "rx240-factory: %s: %s\n", qPrintable(paths.strIni()),
                         qPrintable(error));
            // A part-written file would be kept by the next run as if it were complete.
            QFile::remove(paths.strIni());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
