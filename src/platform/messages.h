// Where the core's messages go: a message box in the configurator, standard error in the
// command-line tool, a recorder in tests.
#pragma once

#include <string>

namespace rx {

class Messages {
  public:
    virtual ~Messages() = default;
    // text and caption are UTF-8; an empty caption means none.
    virtual void show(const std::string& text, const std::string& caption = {}) = 0;
};

}  // namespace rx
