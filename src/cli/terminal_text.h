// What rx240ctl prints goes through this: control characters (but line ends and tabs), C1
// controls, line and paragraph separators and format characters (the bidirectional overrides
// among them) become \uXXXX, wherever they come from (a name in a file, a word typed on the
// command line, a path), so no output can drive the terminal or reorder a line. In --json
// output that is the same string, escaped.
#pragma once

#include <iosfwd>
#include <memory>

namespace rx::ctl {

// For as long as it lives, std::cout and std::cerr print through the filter into whatever
// they printed to before.
class TerminalText {
  public:
    TerminalText();
    ~TerminalText();
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

  private:
    struct Filter;
    std::unique_ptr<Filter> out_, err_;
};

}  // namespace rx::ctl
