// The one argument of a generator: the folder it writes into. Options are options, so a
// mistyped one never becomes a folder of that name.
#pragma once

#include <QByteArray>
#include <cstdio>
#include <optional>

namespace rx {

struct FolderArgument {
    QByteArray folder;  // set when the generator is to run
    int exitCode = 0;   // otherwise: 0 after --help, 2 after a usage error
};

// program names the messages; what names the argument in them ("FOLDER").
inline FolderArgument parseFolderArgument(int argc, char** argv, const char* program,
                                          const char* what, const char* usage) {
    FolderArgument result;
    auto refuse = [&](const QByteArray& why) {
        std::fprintf(stderr, "%s: %s\n%s", program, why.constData(), usage);
        result.folder.clear();
        result.exitCode = 2;
        return result;
    };
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (!optionsEnd && (a == "--help" || a == "-h")) {
            std::fputs(usage, stdout);
            result.folder.clear();
            return result;
        }
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a.startsWith('-')) {
            return refuse("unknown option " + a);
        } else if (result.folder.isEmpty() && !a.isEmpty()) {
            result.folder = a;
        } else {
            return refuse(result.folder.isEmpty() ? "the " + QByteArray(what) + " is empty"
                                                  : "one " + QByteArray(what) + " only");
        }
    }
    if (result.folder.isEmpty()) return refuse("no " + QByteArray(what) + " given");
    return result;
}

}  // namespace rx
