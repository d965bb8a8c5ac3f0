/*
 * Manages the user's XDG autostart desktop entry: autostartEntryPath places it under the config
 * home, autostartEnabled reads it back and treats the hide or disable markers as off, and
 * setAutostart writes or removes it. The Exec line is built from execQuoted applied to the program
 * and to each argument (autostartArguments gives the data folder pair), after which backslashes
 * are doubled once more for the file's string rules. The entry is written through
 * writeFileAtomically. autostartMenuText gives the tray menu's label.
 */
#include "app/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "profile/atomic_file.h"
#include "profile/data_paths.h"

namespace rx {

QString autostartEntryPath() {
    return DataPaths::configHome() + QStringLiteral("/autostart/") + QLatin1String(kDesktopFileId) +
           QStringLiteral(".desktop");
}

bool autostartEnabled(const QString& entryPath) {
    // The read is capped at 64 KiB; any status other than Ok, such as a missing file, counts as
    // not enabled.
    const FileReadResult entry = readRegularFile(entryPath, 64 * 1024);
    if (entry.status != FileReadStatus::Ok) return false;
    // A desktop that switches an entry off keeps the file and marks it.
    for (const QByteArray& raw : entry.bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Trimming lets a CR or surrounding spaces pass, but the markers must match exactly, so
        // "Hidden = true" does not switch the entry off.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

QStringList autostartArguments(const QString& dataDir) {
    // An empty folder stands for the default one, so the entry gets no arguments at all.
    if (dataDir.isEmpty()) return {};
    return {QStringLiteral("--data-dir"), QFileInfo(dataDir).absoluteFilePath()};
}

QString execQuoted(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty string is never left bare: it becomes "" so that it still stands as one argument.
    bool plain = !program.isEmpty();
    for (QChar c : program)
        if (reserved.contains(c)) plain = false;
    if (plain) return program;
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

bool setAutostart(bool on, const QString& executable, const QString& entryPath, QString* error,
                  const QStringList& arguments) {
    if (!on) {
        // QFileInfo::exists follows links, so a dangling link would look absent; the isSymLink
        // check makes sure the link itself is still removed.
        if (!QFileInfo::exists(entryPath) && !QFileInfo(entryPath).isSymLink()) return true;
        if (QFile::remove(entryPath)) return true;
        if (error) *error = QStringLiteral("%1 could not be removed").arg(entryPath);
        return false;
    }
    // mkpath also succeeds when the autostart folder already exists.
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath())) {
        if (error)
            *error =
                QStringLiteral("%1 could not be made").arg(QFileInfo(entryPath).absolutePath());
        return false;
    }
    // In an Exec line a backslash is itself escaped once more by the file's string rules.
    QString exec = execQuoted(executable);
    for (const QString& argument : arguments) exec += u' ' + execQuoted(argument);
    // Traced: the program a"b is quoted to "a\"b", and the doubling turns that into "a\\"b" in the
    // file, which the file's string rules read back as "a\"b".
    exec.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=RX-240 Configurator\n"
                             "Comment=Shows the RX-240's notices from the notification area\n"
                             "Exec=%1\n"
                             "Icon=rx240\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    return writeFileAtomically(entryPath, text.toUtf8(), error);
}

// Every language other than the two Chinese ones gets the English label.
QString autostartMenuText(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return QStringLiteral("随桌面启动");
        case Language::TraditionalChinese:
            return QStringLiteral("隨桌面啟動");
        default:
            return QStringLiteral("Start with the desktop");
    }
}

}  // namespace rx
