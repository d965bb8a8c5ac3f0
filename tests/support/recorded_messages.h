// The core's messages, kept for the test to look at instead of shown.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"

namespace rx::test {

struct RecordedMessages : Messages {
    std::vector<std::pair<std::string, std::string>> shown;  // text, caption
    // What the user does while a message is up (a message box waits in its own event loop).
    std::function<void()> whileShown;
    void show(const std::string& text, const std::string& caption) override {
        shown.emplace_back(text, caption);
        if (whileShown) whileShown();
    }
    // The texts alone, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& [text, caption] : shown) out.push_back(text);
        return out;
    }
};

}  // namespace rx::test
