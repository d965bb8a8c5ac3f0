// `profile`: named profiles beside the current one. save keeps the current profile under a
// name, switch makes a named one current (and sends it to the mouse when one is connected),
// list, rename and delete look after them.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/folder_steps.h"
#include "cli/json_output.h"
#include "device/device_link.h"
#include "profile/atomic_file.h"
#include "profile/data_transaction.h"
#include "profiles/named_profiles.h"
#include "profiles/profile_json.h"

namespace rx::ctl {

namespace {

std::string text(const QString& s) {
    return s.toStdString();
}

// The usage check that runs before runProfile. It fixes the word count of each action and checks
// each name with profileNameProblem. For apps it also checks each application with
// applicationNameProblem. apps may list no applications at all.
std::string checkProfile(const Options& options) {
    const auto& w = options.words;
    if (w.empty()) return "profile needs list, save, switch, rename, delete or apps";
    const std::string& what = w[0];
    if (options.json && what != "list") return "--json goes with profile list";
    if (what == "apps") {
        if (w.size() < 2) return "profile apps takes a profile's name, then its applications";
        if (const QString why = profileNameProblem(QString::fromStdString(w[1])); !why.isEmpty())
            return text(why) + ": '" + w[1] + "'";
        for (size_t i = 2; i < w.size(); ++i)
            if (const QString why = applicationNameProblem(QString::fromStdString(w[i]));
                !why.isEmpty())
                return text(why) + ": '" + w[i] + "'";
        return "";
    }
    // names is the number of words after the action. For example, "rename a" has two words where
    // three are needed, so it is refused with the rename message.
    size_t names = 0;
    if (what == "list")
        names = 0;
    else if (what == "save" || what == "switch" || what == "delete")
        names = 1;
    else if (what == "rename")
        names = 2;
    else
        return "profile takes list, save, switch, rename, delete or apps, not " + what;
    if (w.size() != names + 1) {
        if (names == 0) return "profile list takes no words but --json";
        if (names == 1) return "profile " + what + " takes one name";
        return "profile rename takes the old name and the new one";
    }
    for (size_t i = 1; i < w.size(); ++i)
        if (const QString why = profileNameProblem(QString::fromStdString(w[i])); !why.isEmpty())
            return text(why) + ": '" + w[i] + "'";
    return "";
}

Exit missing(const QString& name, const char* nothingDone) {
    std::cerr << "rx240ctl: there is no profile '" << text(name) << "'; " << nothingDone << "."
              << std::endl;
    return Exit::Failed;
}

// The library's reason, passed through withoutNothingChanged, followed by what was not done.
Exit failed(const QString& why, const char* nothingDone) {
    std::cerr << "rx240ctl: " << withoutNothingChanged(why) << "; " << nothingDone << "."
              << std::endl;
    return Exit::Failed;
}

// A problem with the profiles folder stops the listing. Failing to read the application rules only
// warns on stderr, and the profiles are still listed.
Exit list(const DataPaths& paths, bool json) {
    if (const QString problem = profilesFolderProblem(paths); !problem.isEmpty())
        return failed(problem, "no profile is listed");
    const std::vector<NamedProfile> profiles = listProfiles(paths);
    QString rulesError;
    const std::vector<ApplicationRule> rules = applicationRules(paths, &rulesError);
    if (!rulesError.isEmpty())
        std::cerr << "rx240ctl: " << text(rulesError) << "; the applications are not shown."
                  << std::endl;
    if (json) {
        QJsonArray array;
        // Stays a JSON null when no profile is marked current. If several were marked, the last
        // one would win.
        QJsonValue current;
        for (const NamedProfile& p : profiles) {
            QJsonArray apps;
            for (const ApplicationRule& r : rules)
                if (r.profile == p.name) apps.append(r.app);
            array.append(
                QJsonObject{{"name", p.name}, {"current", p.current}, {"applications", apps}});
            if (p.current) current = p.name;
        }
        printJson(QJsonObject{{"profiles", array}, {"current", current}});
        return Exit::Done;
    }
    if (profiles.empty())
        std::cout << "no named profiles in " << text(profilesFolder(paths)) << '\n';
    for (const NamedProfile& p : profiles) {
        std::cout << (p.current ? "* " : "  ") << text(p.name);
        QStringList apps;
        for (const ApplicationRule& r : rules)
            if (r.profile == p.name) apps << r.app;
        if (!apps.isEmpty()) std::cout << "  (" << text(apps.join(", ")) << ")";
        std::cout << '\n';
    }
    std::cout << std::flush;
    return Exit::Done;
}

// What an edit that did not happen says; its result when it did.
Exit editDone(const ProfileEdit& edit, const QString& name, const char* nothingDone) {
    switch (edit.result) {
        case ProfileEdit::Result::Done:
            return Exit::Done;
        case ProfileEdit::Result::Missing:
            return missing(name, nothingDone);
        case ProfileEdit::Result::Exists:
            break;
        case ProfileEdit::Result::Locked:
            std::cerr << "rx240ctl: " << text(edit.error) << std::endl;
            return Exit::Failed;
        case ProfileEdit::Result::Failed:
            return failed(edit.error, nothingDone);
    }
    return Exit::Failed;
}

// The configurator on the folder, for the edits that were never refused beside it: without
// one that answers they go to the folder directly, as its menu follows the folder.
std::unique_ptr<ConfiguratorClient> through(const Context& context) {
    // --force skips the lookup, so the edit always goes to the folder. A null from find does the
    // same.
    return context.options.force ? nullptr : ConfiguratorClient::find(context.paths);
}

// A call that edits named profiles through the configurator; said when refused.
Exit edit(ConfiguratorClient& via, const QString& method, const QVariantList& args,
          const char* nothingDone) {
    // A refusal from the configurator is reported through refusedThrough with the given
    // nothing-done text.
    const ConfiguratorClient::Answer answer = via.call(method, args);
    return answer.ok ? Exit::Done : refusedThrough(answer, nothingDone);
}

// Through a configurator, only the name is sent. Directly, the current folder profile is read with
// sensor type 0 and stored as bytes under the name.
Exit save(Context& context, const QString& name) {
    const DataPaths& paths = context.paths;
    constexpr const char* kNothing = "nothing was saved";
    if (const auto via = through(context)) {
        const Exit done = edit(*via, QStringLiteral("SaveProfile"), {name}, kNothing);
        if (done == Exit::Done)
            std::cout << "saved the current profile as '" << text(name) << "'" << std::endl;
        return done;
    }
    const std::optional<ProfileFile> profile = folderProfile(paths, 0, context.messages, kNothing);
    if (!profile) return Exit::Failed;
    // What switching to it would refuse is not saved.
    std::string why;
    // An empty result means the profile would be refused, and the reason is in why. The bytes
    // returned are what saveNamedProfile stores.
    const QByteArray bytes =
        writeAcceptedProfileFile(*profile, profileFile(paths, name).toStdString(), why);
    if (bytes.isEmpty()) {
        std::cerr << "rx240ctl: " << why << "; " << kNothing << "." << std::endl;
        // A refused profile ends as Exit::Usage rather than Failed.
        return Exit::Usage;
    }
    const Exit done = editDone(saveNamedProfile(paths, name, bytes), name, kNothing);
    if (done == Exit::Done)
        std::cout << "saved the current profile as '" << text(name) << "'" << std::endl;
    return done;
}

// Through a configurator, the switch and the send are left to it. Directly, the named profile
// becomes current on disk, then it is sent if the mouse answers discover and handshake.
Exit switchTo(Context& context, const QString& name) {
    const DataPaths& paths = context.paths;
    constexpr const char* kNothing = "nothing was switched";
    const Route route = routeOf(paths, context.options.force);
    if (route.refused) return Exit::Failed;
    if (route.via) {
        // Only what differs from what the configurator last sent goes to the mouse.
        const ConfiguratorClient::Answer answer =
            route.via->call(QStringLiteral("SwitchProfile"), {name});
        if (!answer.ok) return refusedThrough(answer, kNothing);
        std::cout << "switched to '" << text(name) << "'" << std::endl;
        // The first answer value tells whether the mouse got the profile. A missing value reads as
        // false and is treated as not connected.
        if (!answer.values.value(0).toBool()) {
            std::cout << "the mouse is not connected: it gets the profile at the next apply"
                      << std::endl;
            return Exit::Done;
        }
        std::cout << "applied the profile of " << paths.folder().toStdString() << std::endl;
        return Exit::Done;
    }
    const ProfileSwitch done = switchNamedProfile(paths, name);
    switch (done.result) {
        case ProfileSwitch::Result::Done:
            break;
        case ProfileSwitch::Result::NotAccepted:
            // A profile that is not accepted goes through refused(). Missing and Failed are both
            // printed through failed().
            return refused(done.error + "; " + kNothing);
        case ProfileSwitch::Result::Missing:
        case ProfileSwitch::Result::Failed:
            return failed(QString::fromStdString(done.error), kNothing);
    }
    // Dereferenced only on the Done path; every other result returned above.
    const ProfileFile& parsed = *done.profile;
    std::cout << "switched to '" << text(name) << "'" << std::endl;
    DeviceLink& link = *context.link;
    // An unreachable mouse is not an error here: the switch has already happened on disk, so the
    // exit stays Done.
    if (!link.discover() || !link.handshake()) {
        link.setConnected(false);
        std::cout << "the mouse is not connected: it gets the profile at the next apply"
                  << std::endl;
        return Exit::Done;
    }
    return reportSent(sendProfileFile(link, paths, parsed, userLanguage(), context.messages),
                      paths);
}

Exit remove(const Context& context, const QString& name) {
    const auto via = through(context);
    const Exit done =
        via ? edit(*via, QStringLiteral("DeleteProfile"), {name}, "nothing was deleted")
            : editDone(deleteNamedProfile(context.paths, name), name, "nothing was deleted");
    if (done == Exit::Done) std::cout << "deleted '" << text(name) << "'" << std::endl;
    return done;
}

// Exists is handled before editDone so it gets its own message. Renaming a profile to its own name
// prints no line.
Exit rename(const Context& context, const QString& from, const QString& to) {
    constexpr const char* kNothing = "nothing was renamed";
    Exit done = Exit::Done;
    if (const auto via = through(context)) {
        done = edit(*via, QStringLiteral("RenameProfile"), {from, to}, kNothing);
    } else {
        const ProfileEdit edited = renameNamedProfile(context.paths, from, to);
        if (edited.result == ProfileEdit::Result::Exists)
            return failed("there is a profile '" + to + "' already", kNothing);
        done = editDone(edited, from, kNothing);
    }
    if (done == Exit::Done && from != to)
        std::cout << "renamed '" << text(from) << "' to '" << text(to) << "'" << std::endl;
    return done;
}

// The applications whose windows make the profile current: those given, in place of the ones
// it had; an application named by another profile moves to this one.
Exit setApps(const Context& context, const QString& name, const QStringList& apps) {
    constexpr const char* kNothing = "nothing was changed";
    Exit done = Exit::Done;
    // The list replaces the profile's applications as given; an empty list leaves it with none.
    if (const auto via = through(context))
        done = edit(*via, QStringLiteral("SetApplications"), {name, apps}, kNothing);
    else
        done = editDone(setProfileApplications(context.paths, name, apps), name, kNothing);
    if (done != Exit::Done) return done;
    if (apps.isEmpty())
        std::cout << "no application makes '" << text(name) << "' current" << std::endl;
    else
        std::cout << text(apps.join(", ")) << (apps.size() == 1 ? " makes '" : " make '")
                  << text(name) << "' current" << std::endl;
    return Exit::Done;
}

Exit runProfile(Context& context) {
    const auto& w = context.options.words;
    // checkProfile has already fixed the word counts, so w[1] and w[2] exist wherever they are
    // read. Any action not matched here is rename.
    const auto name = [&](size_t i) { return QString::fromStdString(w[i]); };
    if (w[0] == "list") return list(context.paths, context.options.json);
    if (w[0] == "save") return save(context, name(1));
    if (w[0] == "switch") return switchTo(context, name(1));
    if (w[0] == "delete") return remove(context, name(1));
    if (w[0] == "apps") {
        QStringList apps;
        for (size_t i = 2; i < w.size(); ++i) apps << name(i);
        return setApps(context, name(1), apps);
    }
    return rename(context, name(1), name(2));
}

}  // namespace

extern const Command profileCommand{
    "profile",
    "  profile list [--json] | save NAME | switch NAME | rename OLD NEW | delete NAME\n"
    "  profile apps NAME [APP ...]\n"
    "                   named profiles beside the current one (profiles/NAME.json in the\n"
    "                   folder): save keeps the current profile under NAME, switch makes NAME\n"
    "                   current and sends it to the mouse when one is connected; apps: the\n"
    "                   applications (window class or app id) whose windows make NAME\n"
    "                   current while the configurator runs\n",
    Takes::Words | Takes::Json | Takes::Force, checkProfile, runProfile};

}  // namespace rx::ctl
