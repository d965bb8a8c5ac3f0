// Why this user may not open the mouse's hidraw node, and what to do about it on this system:
// the facts that decide it (where our udev rule is, whether logind hands devices to the
// session, the rule's fallback group) and the advice they lead to.
#pragma once

#include <string>

namespace rx {

// The udev rule's file name and the group its fallback gives the node to; res/70-rx240.rules
// must say the same.
inline constexpr const char* kUdevRuleName = "70-rx240.rules";
inline constexpr const char* kHidAccessGroup = "plugdev";

// Where the rule was found, as udev sees that folder.
enum class RuleFolderKind {
    None,       // nowhere we looked
    Read,       // a folder every udev reads
    NewerOnly,  // /usr/local/lib/udev/rules.d: older udev versions do not read it
    Unread,     // under another installation prefix, which no udev reads
};

struct HidAccessFacts {
    RuleFolderKind ruleKind = RuleFolderKind::None;
    std::string ruleFolder;    // where the rule is; empty for None
    bool logind = false;       // systemd-logind or elogind runs
    bool seatSession = false;  // ...and this user has a session on one of its seats
    std::string user;          // this user's login name
    std::string group = kHidAccessGroup;
    bool groupExists = false;
    bool inGroup = false;   // this process has the group now
    std::string nodeGroup;  // the node's own group; empty when it cannot be seen
};

// Where the facts are gathered from, so that tests can use a folder tree of their own.
struct HidAccessSources {
    std::string root = "/";     // the system folders (etc/, run/, usr/, lib/) are under it
    std::string programPrefix;  // the running program's installation prefix; empty: none
    std::string group = kHidAccessGroup;
};

// The real system, with the prefix the running program was installed under.
HidAccessSources systemHidAccessSources();

HidAccessFacts gatherHidAccessFacts(const std::string& nodePath,
                                    const HidAccessSources& sources = systemHidAccessSources());

// One paragraph without line breaks: the node may not be opened, why, and the steps that give
// this user access on a system with these facts.
std::string hidAccessText(const HidAccessFacts& facts, const std::string& nodePath);

}  // namespace rx
