// Renders the README (Markdown) as one HTML page, the manual that the address under the
// configurator's window opens: rx240-manual README.md OUT.html. The page is rewritten only when
// its bytes change, so a rebuild leaves its time alone.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>
#include <cstdio>

#include "profile/atomic_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: rx240-manual README.md OUT.html\n", stderr);
        return 2;
    }
    // Text layout needs a GUI application, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rx240-manual: cannot read %s: %s\n", argv[1],
                     qPrintable(in.errorString()));
        return 1;
    }
    QTextDocument document;
    // The page's base font, in a size a browser shows readably.
    QFont base(QStringLiteral("sans-serif"));
    base.setPointSize(11);
    document.setDefaultFont(base);
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    document.setMetaInformation(QTextDocument::DocumentTitle,
                                QStringLiteral("RX-240 Configurator"));
    const QByteArray html = document.toHtml().toUtf8();
    const QString out = QString::fromLocal8Bit(argv[2]);
    QFile existing(out);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == html) return 0;
    QString error;
    if (!rx::writeFileAtomically(out, html, &error)) {
        std::fprintf(stderr, "rx240-manual: cannot write %s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return 0;
}
