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
    // Per kind, whether any report of that kind has an id, as the kernel tracks it: reports of a
    // numbered kind carry the id byte first. inputNumbered tells whether input reports read from
    // hidraw start with the id; for an unnumbered kind hidraw leaves it out and readers put it
    // back.
    bool inputNumbered = false;
    bool outputNumbered = false;
    bool featureNumbered = false;
    std::vector<TopLevelCollection> collections;

    friend bool operator==(const ParsedDescriptor&, const ParsedDescriptor&) = default;
};

// Accepts what the kernel's parser accepts. nullopt, as there, for no bytes at all, a truncated
// item, End Collection with none open, a collection still open at the end, Pop without Push, or a
// report id of 0 or above 255; and, to keep hostile input cheap, for more than 16 nested Push
// items or a report longer than 65535 bytes. Data items outside any collection count toward no
// collection, and a descriptor without collections gives an empty list. Takes time linear in the
// input.
std::optional<ParsedDescriptor> parseReportDescriptor(std::span<const uint8_t> bytes);

// The RX-240's two HID interfaces, as the mouse presents them (the virtual mouse uses these).
// Notice interface: vendor page 0xFF01, report id 6, 7 data bytes of input.
std::span<const uint8_t> rx240NoticeDescriptor();
// Command interface: vendor page 0xFF00, unnumbered; 8-byte feature, 32-byte input and output.
std::span<const uint8_t> rx240CommandDescriptor();

}  // namespace rx
