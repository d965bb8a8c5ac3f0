/*
 * Works out why the current user cannot open a hidraw node and turns that into one paragraph of
 * advice. gatherHidAccessFacts searches for the udev rule in priority order: the folders every
 * udev reads, then the newer-only folder, then the running program's own prefix. It also records
 * whether logind's seats folder exists, whether the user is on a seat, and the user, fallback
 * group and node group. hidAccessText reads only those facts, so tests can build them from their
 * own folder tree given as sources.root. systemHidAccessSources supplies the real root and an
 * install prefix derived from the executable's location.
 */
#include "platform/hid_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace rx {

namespace {

namespace fs = std::filesystem;

// The folders udev reads rules from on every system, highest priority first.
constexpr const char* kReadFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                        "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
// Read by systemd's udev for some years and by eudev since 3.2.14, not by older ones.
constexpr const char* kNewerOnlyFolder = "/usr/local/lib/udev/rules.d";
constexpr const char* kLocalFolder = "/etc/udev/rules.d";

// relative_path drops the leading slash, since joining an absolute path would replace root
// outright: root "/tmp/t" with "/run/systemd/seats" gives "/tmp/t/run/systemd/seats", and root "/"
// leaves the path as it was.
std::string under(const std::string& root, const std::string& systemPath) {
    return (fs::path(root) / fs::path(systemPath).relative_path()).string();
}

// The error_code overload turns a missing or unreadable folder into false instead of an exception.
bool hasRule(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / kUdevRuleName, ec);
}

// uaccess hands the node to the user of a session on a seat. logind and elogind both make
// run/systemd/seats when they start, and /run is emptied at every boot. A session on a seat
// gets XDG_SEAT from pam_systemd or pam_elogind; a program started outside the session's
// environment (a user service) lacks it, so the user's record there, whose SEATS= line
// sd_uid_get_seats reads, counts too.
bool userOnSeat(const std::string& root) {
    if (const char* seat = std::getenv("XDG_SEAT"); seat && *seat) return true;
    // A missing record leaves the stream failed, so the loop below never runs and the result is
    // false.
    std::ifstream in(under(root, "/run/systemd/users/" + std::to_string(::getuid())));
    std::string line;
    // "SEATS=" alone, six characters with nothing after it, lists no seat and does not count.
    while (std::getline(in, line))
        if (line.starts_with("SEATS=") && line.size() > 6) return true;
    return false;
}

std::string userName() {
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
    if (const char* name = std::getenv("USER"); name && *name) return name;
    // Last resort when neither the password database nor USER gives a name; the advised commands
    // then carry "$USER" for the shell to expand.
    return "$USER";
}

bool processHasGroup(gid_t gid) {
    // The effective group is checked first because getgroups need not include it.
    if (::getegid() == gid) return true;
    // The first call only asks for the count; the second may report fewer entries or -1, so the
    // search end is clamped to what it actually filled.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    const auto end = groups.begin() + std::max(got, 0);
    return std::find(groups.begin(), end, gid) != end;
}

std::string groupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

std::string quoted(const std::string& command) {
    return "\"" + command + "\"";
}

const std::string kReplug = "unplug the mouse and plug it back in.";
const std::string kReload = quoted("udevadm control --reload");

}  // namespace

HidAccessSources systemHidAccessSources() {
    HidAccessSources sources;
    std::error_code ec;
    // Only an executable inside a folder named bin gives a prefix: "/opt/x/bin/tool" yields
    // "/opt/x", while any other layout leaves programPrefix empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.parent_path().filename() == "bin")
        sources.programPrefix = exe.parent_path().parent_path().string();
    return sources;
}

HidAccessFacts gatherHidAccessFacts(const std::string& nodePath, const HidAccessSources& sources) {
    HidAccessFacts facts;
    // The first folder in priority order that holds the rule wins, even if later ones hold it too.
    for (const char* folder : kReadFolders) {
        if (hasRule(under(sources.root, folder))) {
            facts.ruleKind = RuleFolderKind::Read;
            facts.ruleFolder = folder;
            break;
        }
    }
    if (facts.ruleKind == RuleFolderKind::None && hasRule(under(sources.root, kNewerOnlyFolder))) {
        facts.ruleKind = RuleFolderKind::NewerOnly;
        facts.ruleFolder = kNewerOnlyFolder;
    }
    if (facts.ruleKind == RuleFolderKind::None && !sources.programPrefix.empty()) {
        // The prefix comes from the live executable, so it is not moved under sources.root.
        const std::string folder = (fs::path(sources.programPrefix) / "lib/udev/rules.d").string();
        if (hasRule(folder)) {
            facts.ruleKind = RuleFolderKind::Unread;
            facts.ruleFolder = folder;
        }
    }

    std::error_code ec;
    // Any error reading the folder counts as no logind, which also rules out a seat session.
    facts.logind = fs::is_directory(under(sources.root, "/run/systemd/seats"), ec);
    facts.seatSession = facts.logind && userOnSeat(sources.root);

    facts.user = userName();
    facts.group = sources.group;
    // The group is looked up on the running system, not under root; when it is missing,
    // groupExists and inGroup both stay false.
    if (const group* g = ::getgrnam(sources.group.c_str())) {
        facts.groupExists = true;
        facts.inGroup = processHasGroup(g->gr_gid);
    }
    struct stat st {};
    // When stat fails, nodeGroup stays empty, which hidAccessText reads as the node's group being
    // unknown.
    if (::stat(nodePath.c_str(), &st) == 0) facts.nodeGroup = groupName(st.st_gid);
    return facts;
}

std::string hidAccessText(const HidAccessFacts& facts, const std::string& nodePath) {
    std::string text =
        "The RX-240 is connected, but this user may not open " + nodePath + " (permission denied).";
    const std::string rule = kUdevRuleName;
    // None and Unread return at once, because the rule is not in effect and the seat and group
    // advice would not apply; Read and NewerOnly go on to it.
    switch (facts.ruleKind) {
        case RuleFolderKind::None:
            return text + " Install the udev rule that comes with the program (" + rule +
                   ", in /etc/udev/rules.d or /usr/lib/udev/rules.d), run " + kReload +
                   " as root, then " + kReplug;
        case RuleFolderKind::Unread:
            return text + " The udev rule " + rule + " is in " + facts.ruleFolder +
                   ", which udev does not read: copy it to " + kLocalFolder + ", run " + kReload +
                   " as root, then " + kReplug;
        case RuleFolderKind::NewerOnly:
            // A current udev reads it, so the advice below may be what is missing.
            text += " The udev rule " + rule + " is in " + facts.ruleFolder +
                    ", which older udev versions (eudev before 3.2.14 among them) do not read: "
                    "with one of those, copy it to " +
                    std::string(kLocalFolder) + " and run " + kReload + " as root.";
            break;
        case RuleFolderKind::Read:
            text += " The udev rule " + rule + " is installed in " + facts.ruleFolder + ".";
            break;
    }

    const std::string& group = facts.group;
    // With a seat session, uaccess should already grant access, so a replug is the main step.
    if (facts.seatSession)
        return text + " It gives the mouse to the user of the active local session: " + kReplug +
               " If the node stays closed, check that this session is local and active (" +
               quoted("loginctl session-status") + ").";

    text += facts.logind ? " Its uaccess tag gives the mouse only to a session on a seat, and "
                           "this user has none; "
                         : " Without systemd-logind or elogind its uaccess tag has no effect "
                           "here; ";
    text += "its fallback gives the mouse to the group " + group;
    // The checks narrow in order: group missing, then user not in it, then the node's own group.
    if (!facts.groupExists)
        return text + ", which this system does not have. As root run " +
               quoted("groupadd " + group) + ", " +
               quoted("usermod -aG " + group + " " + facts.user) + " and " + kReload +
               ", log out and back in, then " + kReplug;
    if (!facts.inGroup)
        return text + ", which " + facts.user + " is not in. As root run " +
               quoted("usermod -aG " + group + " " + facts.user) + ", log out and back in, then " +
               kReplug;
    text += ", which " + facts.user + " is in";
    if (facts.nodeGroup.empty()) return text + ": " + kReplug;
    // The user is in the group and the node belongs to it, so only the node's mode can still block
    // access.
    if (facts.nodeGroup == group)
        return text + ", and the node belongs to it, but its mode keeps the group out (" +
               quoted("ls -l " + nodePath) + "): another udev rule may change it after ours.";
    return text + ", but the node belongs to the group " + facts.nodeGroup +
           ": the rule has not been applied to it yet; " + kReplug;
}

}  // namespace rx
