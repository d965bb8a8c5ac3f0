/*
 * Installs Qt's own translation for a Chinese language on the application; English needs none and
 * returns true at once.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace rx {

bool installQtTranslations(QCoreApplication& app, Language language, QString folder) {
    QString locale;
    switch (language) {
        case Language::SimplifiedChinese:
            locale = QStringLiteral("zh_CN");
            break;
        case Language::TraditionalChinese:
            locale = QStringLiteral("zh_TW");
            break;
        case Language::English:
            return true;
    }
    // An empty folder means the system Qt's translations folder.
    if (folder.isEmpty()) folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // Parented to the application, which keeps it; deleted again when qtbase_zh_CN or qtbase_zh_TW
    // cannot be loaded.
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

}  // namespace rx
