// Any byte string must parse or be refused without touching memory it does not own. What
// parses must keep the parser's rules: trailing items that carry nothing (a long item) or only
// add a collection leave the earlier collections and the numbering alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = rx::parseReportDescriptor(std::span<const uint8_t>(data, size));
    if (!parsed) return 0;

    std::vector<uint8_t> more(data, data + size);
    more.insert(more.end(), {0xFE, 0x01, 0x00, 0x55});
    if (rx::parseReportDescriptor(more) != parsed) std::abort();

    more.insert(more.end(), {0xA1, 0x01, 0xC0});
    const auto extended = rx::parseReportDescriptor(more);
    if (!extended || extended->collections.size() != parsed->collections.size() + 1) std::abort();
    for (size_t i = 0; i < parsed->collections.size(); ++i)
        if (extended->collections[i] != parsed->collections[i]) std::abort();
    return 0;
}
