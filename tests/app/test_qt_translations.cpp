// Qt's own texts follow the window's language.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/qt_translations.h"
#include "support/window_fixture.h"

namespace rx {
namespace {

// Builds a message box with only the Ok button, so the returned text is whatever the currently
// installed translators make of it.
QString okButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
}

// Takes every translator this test installed back out.
struct Translators {
    ~Translators() {
        // Finds the translators that are children of the application instance, then removes each
        // before deleting it, so later tests see Qt's English texts again.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST(QtTranslations, MessageBoxAndColourChooserSpeakTheWindowsLanguage) {
    QApplication& app = test::widgetsApp();
    struct Case {
        Language language;
        const char* ok;
    };
    for (const Case c :
         {Case{Language::SimplifiedChinese, "确定"}, Case{Language::TraditionalChinese, "確定"}}) {
        // A fresh clean-up per case, so one Chinese catalogue is gone before the next is
        // installed.
        Translators cleanUp;
        ASSERT_TRUE(installQtTranslations(app, c.language))
            << "Qt's translations are missing (qt6-translations-l10n)";
        EXPECT_EQ(okButtonText(), QString::fromUtf8(c.ok));
        // An untranslated label comes back unchanged, so a difference proves the colour dialog's
        // catalogue was loaded too.
        EXPECT_NE(QCoreApplication::translate("QColorDialog", "&Red:"), QLatin1String("&Red:"));
    }
    {
        Translators cleanUp;
        // English counts as success and leaves Ok as "OK".
        EXPECT_TRUE(installQtTranslations(app, Language::English));
        EXPECT_EQ(okButtonText(), QLatin1String("OK"));
    }
}

TEST(QtTranslations, AFolderWithoutThemLeavesQtsTextsEnglish) {
    QApplication& app = test::widgetsApp();
    QTemporaryDir empty;
    Translators cleanUp;
    // Pointed at an empty folder, the call reports failure and nothing changes.
    EXPECT_FALSE(installQtTranslations(app, Language::SimplifiedChinese, empty.path()));
    EXPECT_EQ(okButtonText(), QLatin1String("OK"));
}

}  // namespace
}  // namespace rx
