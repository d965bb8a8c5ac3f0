#include "platform/hid_descriptor.h"

#include <array>
#include <cstddef>
#include <map>

namespace rx {

namespace {

// Short item prefix: bits 0-1 data size (3 means 4 bytes), bits 2-3 type, bits 4-7 tag.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag : uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC
};

enum GlobalTag : uint8_t {
    kUsagePage = 0x0,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB
};

enum LocalTag : uint8_t { kUsage = 0x0, kUsageMinimum = 0x1 };

constexpr uint8_t kLongItemPrefix = 0xFE;

// Real devices push once or twice; a deep stack only helps hostile input.
constexpr size_t kMaxPushDepth = 16;

// A report length, id byte included, has to fit in uint16_t.
constexpr uint64_t kMaxReportBits = (0xFFFFu - 1u) * 8u;

enum ReportKind { kInputKind = 0, kOutputKind = 1, kFeatureKind = 2, kKindCount = 3 };

struct Globals {
    uint16_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;  // 0: none declared
};

// The usage the next Collection takes: the first one declared since the last main item.
struct PendingUsage {
    bool set = false;
    bool extended = false;  // a 4-byte usage brings its own page in the high half
    uint32_t value = 0;
};

struct OpenCollection {
    TopLevelCollection info;
    // Data bits per report id, one map per report kind.
    std::array<std::map<uint8_t, uint32_t>, kKindCount> bits;
};

uint16_t longestReport(const std::map<uint8_t, uint32_t>& reports) {
    uint32_t longest = 0;
    for (const auto& [id, bits] : reports) {
        const uint32_t length = (bits + 7) / 8 + 1;
        if (length > longest) longest = length;
    }
    return static_cast<uint16_t>(longest);  // bits are capped at kMaxReportBits
}

}  // namespace

std::optional<ParsedDescriptor> parseReportDescriptor(std::span<const uint8_t> bytes) {
    // The kernel refuses an empty descriptor as well: it finds no item to fetch.
    if (bytes.empty()) return std::nullopt;

    ParsedDescriptor result;
    Globals globals;
    std::array<Globals, kMaxPushDepth> pushed;
    size_t pushDepth = 0;
    PendingUsage pending;
    size_t depth = 0;
    OpenCollection current;
    // Data items outside any collection are summed here only to keep the length limit; no
    // collection gets them.
    OpenCollection outside;
    std::array<bool, kKindCount> numbered{};

    const size_t n = bytes.size();
    size_t pos = 0;
    while (pos < n) {
        const uint8_t prefix = bytes[pos++];
        if (prefix == kLongItemPrefix) {
            // Long items carry no meaning we use; skip them whole.
            if (n - pos < 2) return std::nullopt;
            const size_t dataSize = bytes[pos];
            pos += 2;
            if (n - pos < dataSize) return std::nullopt;
            pos += dataSize;
            continue;
        }

        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (n - pos < size) return std::nullopt;
        uint32_t data = 0;
        for (size_t i = 0; i < size; ++i) data |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
        pos += size;

        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;

        if (type == kGlobal) {
            switch (tag) {
                case kUsagePage:
                    // Like the kernel, only the low half of a 4-byte page names the page.
                    globals.usagePage = static_cast<uint16_t>(data & 0xFFFF);
                    break;
                case kReportSize:
                    globals.reportSize = data;
                    break;
                case kReportId:
                    if (data == 0 || data > 0xFF) return std::nullopt;
                    globals.reportId = static_cast<uint8_t>(data);
                    break;
                case kReportCount:
                    globals.reportCount = data;
                    break;
                case kPush:
                    if (pushDepth == kMaxPushDepth) return std::nullopt;
                    pushed[pushDepth++] = globals;
                    break;
                case kPop:
                    if (pushDepth == 0) return std::nullopt;
                    globals = pushed[--pushDepth];
                    break;
                default:
                    break;
            }
        } else if (type == kLocal) {
            if ((tag == kUsage || tag == kUsageMinimum) && !pending.set)
                pending = PendingUsage{true, size == 4, data};
        } else if (type == kMain) {
            switch (tag) {
                case kInput:
                case kOutput:
                case kFeature: {
                    const int kind = tag == kInput    ? kInputKind
                                     : tag == kOutput ? kOutputKind
                                                      : kFeatureKind;
                    // Both factors are below 2^32, so the product fits; check it before adding.
                    const uint64_t fieldBits =
                        uint64_t{globals.reportSize} * uint64_t{globals.reportCount};
                    if (fieldBits > kMaxReportBits) return std::nullopt;
                    OpenCollection& owner = depth == 0 ? outside : current;
                    uint32_t& reportBits = owner.bits[kind][globals.reportId];
                    if (reportBits + fieldBits > kMaxReportBits) return std::nullopt;
                    reportBits += static_cast<uint32_t>(fieldBits);
                    // The kernel marks a kind numbered once any of its reports has an id, even
                    // when unnumbered reports of that kind exist too.
                    if (globals.reportId != 0) numbered[kind] = true;
                    break;
                }
                case kCollection:
                    if (depth == 0) {
                        current = OpenCollection{};
                        if (pending.set && pending.extended) {
                            current.info.usagePage = static_cast<uint16_t>(pending.value >> 16);
                        } else {
                            current.info.usagePage = globals.usagePage;
                        }
                        current.info.usage = static_cast<uint16_t>(pending.value & 0xFFFF);
                    }
                    ++depth;
                    break;
                case kEndCollection:
                    if (depth == 0) return std::nullopt;
                    if (--depth == 0) {
                        current.info.inputReportLength = longestReport(current.bits[kInputKind]);
                        current.info.outputReportLength = longestReport(current.bits[kOutputKind]);
                        current.info.featureReportLength =
                            longestReport(current.bits[kFeatureKind]);
                        result.collections.push_back(current.info);
                    }
                    break;
                default:
                    break;
            }
            pending = PendingUsage{};
        }
        // Reserved short items are skipped like long ones.
    }

    if (depth != 0) return std::nullopt;
    result.inputNumbered = numbered[kInputKind];
    result.outputNumbered = numbered[kOutputKind];
    result.featureNumbered = numbered[kFeatureKind];
    return result;
}

namespace {

constexpr uint8_t kNoticeDescriptor[] = {
    0x06, 0x01, 0xFF,  // Usage Page (0xFF01)
    0x0A, 0x01, 0xFF,  // Usage (0xFF01)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x06,        //   Report ID (6)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x07,        //   Report Count (7)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
};

constexpr uint8_t kCommandDescriptor[] = {
    0x06, 0x00, 0xFF,  // Usage Page (0xFF00)
    0x0A, 0x00, 0xFF,  // Usage (0xFF00)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x08,        //   Report Count (8)
    0x09, 0x01,        //   Usage (1)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
    0x95, 0x20,        //   Report Count (32)
    0x09, 0x02,        //   Usage (2)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x95, 0x20,        //   Report Count (32)
    0x09, 0x03,        //   Usage (3)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

}  // namespace

std::span<const uint8_t> rx240NoticeDescriptor() {
    return kNoticeDescriptor;
}

std::span<const uint8_t> rx240CommandDescriptor() {
    return kCommandDescriptor;
}

}  // namespace rx
