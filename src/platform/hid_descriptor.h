// A small HID report descriptor parser: just enough to tell the top-level collections of an
// interface apart and to know how long their reports are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rx {

struct TopLevelCollection {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Longest report of each kind, counted as Windows does: the data bits rounded up to bytes,
    // plus one byte for the report id, which counts even when the device numbers no reports.
    // 0 when the collection has no report of that kind.
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;

    friend bool operator==(const TopLevelCollection&, const TopLevelCollection&) = default;
};

struct ParsedDescriptor {
    // Whether reports carry an id byte on the wire. hidraw leaves it out of unnumbered input
    // reports, so readers have to put it back.
    bool usesReportIds = false;
    std::vector<TopLevelCollection> collections;

    friend bool operator==(const ParsedDescriptor&, const ParsedDescriptor&) = default;
};

// nullopt when the bytes are not a usable descriptor: truncated or unbalanced items, report ids
// out of range, numbered and unnumbered reports mixed, data fields outside any collection, no
// collection at all, or a report longer than 65535 bytes. Takes time linear in the input.
std::optional<ParsedDescriptor> parseReportDescriptor(std::span<const uint8_t> bytes);

// The RX-240's two HID interfaces, as the mouse presents them (the virtual mouse uses these).
// Notice interface: vendor page 0xFF01, report id 6, 7 data bytes of input.
std::span<const uint8_t> rx240NoticeDescriptor();
// Command interface: vendor page 0xFF00, unnumbered; 8-byte feature, 32-byte input and output.
std::span<const uint8_t> rx240CommandDescriptor();

}  // namespace rx
