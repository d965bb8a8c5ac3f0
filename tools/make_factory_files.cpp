// Writes the files a fresh installation starts from: config.bin with the factory profile and
// str.ini naming the default skin. Files already there are left alone, so a rebuild never
// overwrites what the user set in a build folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "profile/atomic_file.h"
#include "profile/data_paths.h"
#include "profile/factory_profile.h"
#include "profile/str_ini.h"

namespace {

constexpr const char* kDefaultSkin = "Carbon";

bool writeIfMissing(const QString& path, const QByteArray& bytes) {
    if (QFile::exists(path)) return true;
    QString error;
    if (rx::writeFileAtomically(path, bytes, &error)) return true;
    std::fprintf(stderr, "rx240-factory: %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: rx240-factory FOLDER\n");
        return 2;
    }
    const rx::DataPaths paths(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(paths.folder());
    bool ok = writeIfMissing(paths.configBin(), rx::factoryConfigBin());
    if (!QFile::exists(paths.strIni())) {
        rx::SkinSettings skins;
        skins.skinName = kDefaultSkin;
        skins.red = 235;
        skins.green = 235;
        skins.blue = 235;
        QString error;
        if (!rx::StrIni(paths.strIni(), rx::Language::English).writeSkins(skins, &error)) {
            std::fprintf(stderr, "rx240-factory: %s: %s\n", qPrintable(paths.strIni()),
                         qPrintable(error));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
