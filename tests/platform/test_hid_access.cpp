// What a user who may not open the mouse is told, per kind of system; the facts gathered from
// a folder tree standing in for the system; the udev rule the program ships.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid_access.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

const std::string kNode = "/dev/hidraw3";
const std::string kFirstSentence =
    "The RX-240 is connected, but this user may not open /dev/hidraw3 (permission denied).";

// Base facts: the user alice and an existing group. Flags the helper leaves unset, such as logind,
// seat session and group membership, keep their defaults. The cases below set them one at a time.
HidAccessFacts factsWith(RuleFolderKind kind, std::string folder) {
    HidAccessFacts f;
    f.ruleKind = kind;
    f.ruleFolder = std::move(folder);
    f.user = "alice";
    f.groupExists = true;
    return f;
}

// The rule in a folder udev reads, with the other facts at their base values.
HidAccessFacts installed() {
    return factsWith(RuleFolderKind::Read, "/etc/udev/rules.d");
}

// Every string in has must occur in the advice, and no string in lacks may.
struct TextCase {
    const char* name;
    HidAccessFacts facts;
    std::vector<std::string> has;
    std::vector<std::string> lacks;
};

std::vector<TextCase> textCases() {
    std::vector<TextCase> cases;
    cases.push_back({"not installed",
                     factsWith(RuleFolderKind::None, ""),
                     {"Install the udev rule", "/etc/udev/rules.d or /usr/lib/udev/rules.d",
                      "\"udevadm control --reload\" as root", "plug it back in."},
                     {"usermod", "loginctl"}});
    cases.push_back(
        {"in a private prefix",
         factsWith(RuleFolderKind::Unread, "/opt/rx/lib/udev/rules.d"),
         {"is in /opt/rx/lib/udev/rules.d, which udev does not read",
          "copy it to /etc/udev/rules.d", "udevadm control --reload", "plug it back in."},
         {"usermod", "loginctl", "Install the udev rule"}});

    // /usr/local is read only by newer udev versions. With no logind the advice also covers the
    // group.
    HidAccessFacts newerOnly = factsWith(RuleFolderKind::NewerOnly, "/usr/local/lib/udev/rules.d");
    cases.push_back({"in /usr/local, no logind",
                     newerOnly,
                     {"is in /usr/local/lib/udev/rules.d, which older udev versions",
                      "copy it to /etc/udev/rules.d", "usermod -aG plugdev alice"},
                     {"loginctl"}});

    // With logind and a session on a seat, the uaccess tag grants access, so the advice is to
    // replug and check the session rather than join a group.
    HidAccessFacts seat = installed();
    seat.logind = seat.seatSession = true;
    cases.push_back({"logind, session on a seat",
                     seat,
                     {"is installed in /etc/udev/rules.d", "plug it back in.",
                      "session is local and active", "loginctl session-status"},
                     {"usermod", "groupadd", "Install the udev rule"}});

    // Logind is present but the session is not on a seat, so access falls back to the group.
    HidAccessFacts noSeat = installed();
    noSeat.logind = true;
    cases.push_back({"logind, no session on a seat",
                     noSeat,
                     {"only to a session on a seat", "the group plugdev, which alice is not in",
                      "\"usermod -aG plugdev alice\"", "log out and back in"},
                     {"loginctl", "Without systemd-logind"}});

    cases.push_back(
        {"no logind, not in the group",
         installed(),
         {"is installed in /etc/udev/rules.d", "Without systemd-logind or elogind",
          "the group plugdev, which alice is not in", "As root run \"usermod -aG plugdev alice\"",
          "log out and back in", "plug it back in."},
         {"loginctl", "groupadd", "Install the udev rule"}});

    // The group named in the facts must replace the default one everywhere in the advice.
    HidAccessFacts otherGroup = installed();
    otherGroup.group = "input";
    cases.push_back({"the group named by the facts",
                     otherGroup,
                     {"the group input, which alice is not in", "\"usermod -aG input alice\""},
                     {"plugdev"}});

    // When the group does not exist, the advice adds groupadd and a reload before usermod.
    HidAccessFacts noGroup = installed();
    noGroup.groupExists = false;
    cases.push_back(
        {"no logind, no such group",
         noGroup,
         {"which this system does not have", "\"groupadd plugdev\"",
          "\"usermod -aG plugdev alice\"", "\"udevadm control --reload\"", "plug it back in."},
         {"loginctl"}});

    // The user is already in the group but the node has another group, so the advice names that
    // group instead of usermod.
    HidAccessFacts member = installed();
    member.inGroup = true;
    member.nodeGroup = "root";
    cases.push_back(
        {"no logind, in the group, node of another group",
         member,
         {"which alice is in", "the node belongs to the group root", "plug it back in."},
         {"usermod", "groupadd", "loginctl"}});

    // With the node's group unknown, the advice reduces to replugging.
    member.nodeGroup = "";
    cases.push_back({"no logind, in the group, node's group unknown",
                     member,
                     {"which alice is in: unplug the mouse and plug it back in."},
                     {"usermod", "belongs to"}});

    // The node has the right group and the user is in it, so the mode must be what blocks access.
    member.nodeGroup = "plugdev";
    cases.push_back({"no logind, in the group, node of that group",
                     member,
                     {"mode keeps the group out", "ls -l /dev/hidraw3"},
                     {"usermod", "groupadd"}});
    return cases;
}

// Every advice text starts with the same sentence, names the rule file and fits on one line.
TEST(HidAccessText, AdvicePerKindOfSystem) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const std::string text = hidAccessText(c.facts, kNode);
        EXPECT_TRUE(text.starts_with(kFirstSentence)) << text;
        EXPECT_NE(text.find(kUdevRuleName), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        for (const std::string& part : c.has)
            EXPECT_NE(text.find(part), std::string::npos) << "lacks \"" << part << "\": " << text;
        for (const std::string& part : c.lacks)
            EXPECT_EQ(text.find(part), std::string::npos) << "has \"" << part << "\": " << text;
    }
}

// Sets or clears an environment variable for its life.
class ScopedEnv {
  public:
    // Saves the variable's old value, or its absence, before changing it; the destructor puts that
    // back.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is stored, so the name must outlive the object, as the string literals
    // passed here do.
    const char* name_;
    std::optional<std::string> old_;
};

class SystemTree {
  public:
    // The temporary folder stands in for the system root. Gathering reads from it, and prefix() is
    // where the program's own rule folder is placed.
    SystemTree() { EXPECT_TRUE(dir_.isValid()); }
    std::string root() const { return dir_.path().toStdString(); }
    std::string prefix() const { return root() + "/opt/rx"; }
    // Creates any missing parent folders. With no text it leaves an empty file, whose existence is
    // all that some checks need.
    void write(const std::string& relative, const std::string& text = "") {
        const fs::path path = fs::path(root()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void mkdir(const std::string& relative) { fs::create_directories(fs::path(root()) / relative); }
    // By default the node path does not exist, so only the rule and seat facts come from the tree.
    HidAccessFacts gather(const std::string& node = "/nonexistent/hidraw0") const {
        HidAccessSources sources;
        sources.root = root();
        sources.programPrefix = prefix();
        return gatherHidAccessFacts(node, sources);
    }

  private:
    QTemporaryDir dir_;
};

struct RuleCase {
    const char* name;
    std::vector<std::string> rules;  // folders holding the rule, relative to the root
    RuleFolderKind kind;
    std::string folder;  // "-" for the program's prefix
};

// The search looks in /etc, /run, /usr/lib and /lib in that order, and any of these counts as
// read. /usr/local comes next and counts as NewerOnly. The program's prefix comes last and counts
// as Unread.
TEST(HidAccessGather, WhereTheRuleIs) {
    const std::vector<RuleCase> cases = {
        {"nowhere", {}, RuleFolderKind::None, ""},
        {"/etc wins",
         {"etc", "run", "usr/lib", "usr/local/lib"},
         RuleFolderKind::Read,
         "/etc/udev/rules.d"},
        {"/run", {"run", "lib"}, RuleFolderKind::Read, "/run/udev/rules.d"},
        {"/usr/lib", {"usr/lib"}, RuleFolderKind::Read, "/usr/lib/udev/rules.d"},
        {"/lib", {"lib"}, RuleFolderKind::Read, "/lib/udev/rules.d"},
        {"/usr/local only",
         {"usr/local/lib"},
         RuleFolderKind::NewerOnly,
         "/usr/local/lib/udev/rules.d"},
        {"/usr/local before the prefix",
         {"usr/local/lib", "opt/rx/lib"},
         RuleFolderKind::NewerOnly,
         "/usr/local/lib/udev/rules.d"},
        {"the program's prefix only", {"opt/rx/lib"}, RuleFolderKind::Unread, "-"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SystemTree tree;
        // Another program's rule is not ours.
        tree.write("etc/udev/rules.d/69-other.rules");
        for (const std::string& folder : c.rules)
            tree.write(folder + "/udev/rules.d/" + kUdevRuleName, "# rule\n");
        const HidAccessFacts facts = tree.gather();
        EXPECT_EQ(facts.ruleKind, c.kind);
        // "-" expands to the prefix's lib/udev/rules.d under the temporary root.
        EXPECT_EQ(facts.ruleFolder,
                  c.folder == "-" ? tree.prefix() + "/lib/udev/rules.d" : c.folder);
    }
}

struct SeatCase {
    const char* name;
    bool seatsFolder;
    std::optional<std::string> xdgSeat;
    std::optional<std::string> userRecord;  // run/systemd/users/UID
    bool logind;
    bool seatSession;
};

// Logind is detected by run/systemd/seats. A seat session comes from a non-empty XDG_SEAT or from
// a SEATS entry with a value in the user's record. Without logind, neither source counts.
TEST(HidAccessGather, LogindAndSeat) {
    const std::vector<SeatCase> cases = {
        {"no logind", false, std::nullopt, std::nullopt, false, false},
        {"no logind, a stray XDG_SEAT", false, "seat0", "SEATS=seat0\n", false, false},
        {"logind, no session", true, std::nullopt, std::nullopt, true, false},
        {"logind, XDG_SEAT", true, "seat0", std::nullopt, true, true},
        {"logind, empty XDG_SEAT", true, "", std::nullopt, true, false},
        {"logind, user on a seat", true, std::nullopt, "NAME=alice\nSEATS=seat0\n", true, true},
        {"logind, user on no seat", true, std::nullopt, "NAME=alice\nSEATS=\nSESSIONS=4\n", true,
         false},
    };
    for (const SeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        SystemTree tree;
        if (c.seatsFolder) tree.mkdir("run/systemd/seats");
        // The record is named by this process's real uid, matching the path the gathering code
        // reads.
        if (c.userRecord)
            tree.write("run/systemd/users/" + std::to_string(::getuid()), *c.userRecord);
        // Sets or clears XDG_SEAT for this case alone, so the host's own value cannot leak in.
        ScopedEnv seat("XDG_SEAT", c.xdgSeat);
        const HidAccessFacts facts = tree.gather();
        EXPECT_EQ(facts.logind, c.logind);
        EXPECT_EQ(facts.seatSession, c.seatSession);
    }
}

// Empty when the group database has no entry for the id.
std::string groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? g->gr_name : "";
}

// A group this process lacks, if the system has one.
std::optional<std::string> foreignGroup() {
    // getgroups with 0 returns the count, and max with 0 guards against its -1. The second call
    // may fill fewer entries, so the vector is trimmed to that number.
    std::vector<gid_t> own(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    own.resize(
        static_cast<size_t>(std::max(::getgroups(static_cast<int>(own.size()), own.data()), 0)));
    // Whether getgroups includes the effective group is left open by POSIX, so it is added here.
    own.push_back(::getegid());
    std::optional<std::string> found;
    ::setgrent();
    // Takes the first group in the database that this process is not in.
    while (const group* g = ::getgrent()) {
        if (std::find(own.begin(), own.end(), g->gr_gid) == own.end()) {
            found = g->gr_name;
            break;
        }
    }
    ::endgrent();
    return found;
}

TEST(HidAccessGather, UserGroupAndNode) {
    SystemTree tree;
    // This process creates the node, so its group is expected to be the process's own group.
    tree.write("dev/hidraw0");
    const std::string own = groupName(::getegid());
    ASSERT_FALSE(own.empty());

    HidAccessSources sources;
    sources.root = tree.root();
    sources.group = own;
    HidAccessFacts facts = gatherHidAccessFacts(tree.root() + "/dev/hidraw0", sources);
    // The user name is checked only when the password database knows this uid.
    if (const passwd* pw = ::getpwuid(::getuid())) {
        EXPECT_EQ(facts.user, pw->pw_name);
    }
    EXPECT_EQ(facts.group, own);
    EXPECT_TRUE(facts.groupExists);
    EXPECT_TRUE(facts.inGroup);
    EXPECT_EQ(facts.nodeGroup, own);

    sources.group = "rx240-no-such-group";
    // hidraw9 was never created, so the node's group stays empty.
    facts = gatherHidAccessFacts(tree.root() + "/dev/hidraw9", sources);
    EXPECT_EQ(facts.group, "rx240-no-such-group");
    EXPECT_FALSE(facts.groupExists);
    EXPECT_FALSE(facts.inGroup);
    EXPECT_EQ(facts.nodeGroup, "");

    // Runs only on systems that have a group this process is not in.
    if (const auto other = foreignGroup()) {
        sources.group = *other;
        facts = gatherHidAccessFacts(tree.root() + "/dev/hidraw0", sources);
        EXPECT_TRUE(facts.groupExists) << *other;
        EXPECT_FALSE(facts.inGroup) << *other;
    }
}

TEST(HidAccessGather, DefaultGroupIsTheRules) {
    // Both structs default to the group the shipped rule grants, so unset facts still give advice
    // about that group.
    EXPECT_EQ(HidAccessSources{}.group, kHidAccessGroup);
    EXPECT_EQ(HidAccessFacts{}.group, kHidAccessGroup);
}

// The rule the program ships, as the messages and the install describe it.
TEST(UdevRule, NumberTagsAndFallback) {
    const fs::path res = fs::path(RX_SOURCE_DIR) / "res";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(res))
        if (entry.path().extension() == ".rules") names.push_back(entry.path().filename().string());
    // The res folder must hold exactly one .rules file, named kUdevRuleName.
    ASSERT_EQ(names, std::vector<std::string>{kUdevRuleName});

    // Before 73-seat-late.rules, which acts on the uaccess tag.
    const std::string& name = names.front();
    // The number is the part before the first '-'; a name such as "60-x.rules" gives 60.
    const int number = std::stoi(name.substr(0, name.find('-')));
    EXPECT_LT(number, 73) << name;

    std::ifstream in(res / name);
    std::string line;
    std::vector<std::string> rules;
    // Empty lines and lines starting with '#' are skipped.
    while (std::getline(in, line))
        if (!line.empty() && line.front() != '#') rules.push_back(line);
    ASSERT_FALSE(rules.empty());
    bool uaccess = false;
    bool fallback = false;
    const std::string group = std::string("GROUP=\"") + kHidAccessGroup + "\"";
    // Each rule line must match hidraw nodes with the vendor and product ids shown. At least one
    // line must add the uaccess tag, and at least one must set mode 0660 together with the group,
    // for systems without logind.
    for (const std::string& rule : rules) {
        SCOPED_TRACE(rule);
        // Every line is for the mouse's hidraw nodes only.
        EXPECT_NE(rule.find("KERNEL==\"hidraw*\""), std::string::npos);
        EXPECT_NE(rule.find("ATTRS{idVendor}==\"04d9\""), std::string::npos);
        EXPECT_NE(rule.find("ATTRS{idProduct}==\"a0fc\""), std::string::npos);
        uaccess = uaccess || rule.find("TAG+=\"uaccess\"") != std::string::npos;
        fallback = fallback || (rule.find("MODE=\"0660\"") != std::string::npos &&
                                rule.find(group) != std::string::npos);
    }
    EXPECT_TRUE(uaccess);
    EXPECT_TRUE(fallback) << "no line with MODE=\"0660\" and " << group;
}

}  // namespace
}  // namespace rx
