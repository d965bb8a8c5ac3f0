#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid_descriptor.h"
#include "support/hid_fixtures.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes toBytes(std::span<const uint8_t> span) {
    return Bytes(span.begin(), span.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes repeat(const Bytes& part, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Opens an application collection on the generic desktop page and sets 8-bit fields.
const Bytes kOpen = {0x05, 0x01, 0x09, 0x00, 0xA1, 0x01};
const Bytes kClose = {0xC0};

enum Kinds : unsigned { kNone = 0, kIn = 1, kOut = 2, kFeat = 4 };

// What a case expects: which report kinds are numbered, and the collections.
ParsedDescriptor expect(unsigned numbered, std::vector<TopLevelCollection> collections) {
    return {(numbered & kIn) != 0, (numbered & kOut) != 0, (numbered & kFeat) != 0,
            std::move(collections)};
}

std::string describe(const std::optional<ParsedDescriptor>& parsed) {
    if (!parsed) return "failure";
    std::string text = "numbered:";
    if (parsed->inputNumbered) text += " input";
    if (parsed->outputNumbered) text += " output";
    if (parsed->featureNumbered) text += " feature";
    char buffer[96];
    for (const TopLevelCollection& c : parsed->collections) {
        std::snprintf(buffer, sizeof buffer, "; %04X:%04X in %u out %u feature %u", c.usagePage,
                      c.usage, c.inputReportLength, c.outputReportLength, c.featureReportLength);
        text += buffer;
    }
    return text;
}

struct ValidCase {
    const char* name;
    Bytes bytes;
    ParsedDescriptor expected;
};

void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidDescriptor : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidDescriptor, YieldsCollectionsAndLengths) {
    const ValidCase& c = GetParam();
    EXPECT_EQ(describe(parseReportDescriptor(c.bytes)), describe(c.expected));
}

const ValidCase kValidCases[] = {
    {"Rx240Notice", toBytes(rx240NoticeDescriptor()), expect(kIn, {{0xFF01, 0xFF01, 8, 0, 0}})},
    {"Rx240Command", toBytes(rx240CommandDescriptor()),
     expect(kNone, {{0xFF00, 0xFF00, 33, 33, 9}})},
    {"BootMouse", test::kBootMouse, expect(kNone, {{0x01, 0x02, 4, 0, 0}})},
    {"CompositeKeyboard", test::kCompositeKeyboard,
     expect(kIn | kOut | kFeat,
            {{0x01, 0x06, 9, 2, 6}, {0x0C, 0x01, 3, 0, 0}, {0x01, 0x80, 2, 0, 0}})},
    // Pop has to bring back the report id as well as size and count: id 2 gets 1 bit, id 1
    // gets 4 bytes.
    {"PushPopRestoresGlobals",
     concat({kOpen,
             {0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0xA4, 0x85, 0x02, 0x75, 0x01, 0x95, 0x01, 0x81,
              0x02, 0xB4, 0x81, 0x02},
             kClose}),
     expect(kIn, {{0x01, 0x00, 5, 0, 0}})},
    {"PartialByteRoundsUp", concat({kOpen, {0x75, 0x01, 0x95, 0x09, 0x81, 0x02}, kClose}),
     expect(kNone, {{0x01, 0x00, 3, 0, 0}})},
    {"ExtendedUsageCarriesItsPage",
     {0x05, 0x01, 0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0xC0},
     expect(kNone, {{0x0C, 0x01, 0, 0, 0}})},
    // Only the low half of a 4-byte Usage Page names the page.
    {"FourByteUsagePageKeepsLowHalf",
     {0x07, 0x00, 0xFF, 0x01, 0x00, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02,
      0xC0},
     expect(kNone, {{0xFF00, 0x01, 33, 0, 0}})},
    // The first usage names the collection; a main item uses up the pending usages.
    {"FirstUsageThenCleared",
     {0x05, 0x01, 0x09, 0x02, 0x09, 0x03, 0xA1, 0x01, 0xC0, 0xA1, 0x01, 0xC0},
     expect(kNone, {{0x01, 0x02, 0, 0, 0}, {0x01, 0x00, 0, 0, 0}})},
    {"LongItemSkipped",
     {0x05, 0x01, 0x09, 0x02, 0xFE, 0x02, 0x7F, 0xAA, 0xBB, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01,
      0x81, 0x02, 0xC0},
     expect(kNone, {{0x01, 0x02, 2, 0, 0}})},
    // Unnumbered and numbered input in one collection, as the kernel takes it: the id byte counts
    // for both, and the longer report (id 1, 2 bytes) sets the length.
    {"NumberedAndUnnumberedMixed",
     concat(
         {kOpen, {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x95, 0x02, 0x81, 0x02}, kClose}),
     expect(kIn, {{0x01, 0x00, 3, 0, 0}})},
    // Each kind is numbered on its own: here only the feature report has an id.
    {"IdOnFeatureOnly",
     concat({kOpen, {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0xB1, 0x02}, kClose}),
     expect(kFeat, {{0x01, 0x00, 2, 0, 2}})},
    // A Report ID numbers the reports declared after it, not the descriptor.
    {"IdWithoutReports", concat({kOpen, {0x85, 0x01}, kClose}),
     expect(kNone, {{0x01, 0x00, 0, 0, 0}})},
    // Data outside any collection belongs to none, but its id still numbers its kind.
    {"FieldBeforeCollection", concat({{0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, kOpen, kClose}),
     expect(kNone, {{0x01, 0x00, 0, 0, 0}})},
    {"VendorFeatureAfterCollection",
     concat({test::kBootMouse,
             {0x06, 0x00, 0xFF, 0x09, 0x01, 0x85, 0x05, 0x75, 0x08, 0x95, 0x04, 0xB1, 0x02}}),
     expect(kFeat, {{0x01, 0x02, 4, 0, 0}})},
    {"NoCollection", {0x05, 0x01, 0x75, 0x08}, expect(kNone, {})},
    {"OnlyFieldsOutsideCollections",
     {0x85, 0x02, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
     expect(kIn, {})},
    // 65534 data bytes plus the id byte is the longest report there can be.
    {"LongestReport", concat({kOpen, {0x75, 0x08, 0x96, 0xFE, 0xFF, 0xB1, 0x02}, kClose}),
     expect(kNone, {{0x01, 0x00, 0, 0, 65535}})},
    {"DeepestPush", concat({repeat({0xA4}, 16), kOpen, kClose, repeat({0xB4}, 16)}),
     expect(kNone, {{0x01, 0x00, 0, 0, 0}})},
    // Nesting without recursion limits: many levels still close properly.
    {"DeepNesting",
     concat({kOpen,
             repeat({0xA1, 0x02}, 100000),
             {0x75, 0x08, 0x95, 0x01, 0x91, 0x02},
             repeat({0xC0}, 100000),
             kClose}),
     expect(kNone, {{0x01, 0x00, 0, 2, 0}})},
};

INSTANTIATE_TEST_SUITE_P(Parser, ValidDescriptor, testing::ValuesIn(kValidCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Descriptors the kernel accepts, from public HID test corpora (sources beside each fixture). The
// lengths are worked out by hand from the bytes.
const ValidCase kKernelAcceptedCases[] = {
    // Mouse: id 26 input is 5 + 3 + 2x16 + 16 (wheel) + 16 (AC pan) = 72 bits, 9 bytes; id 18
    // feature is 2 + 2 + 4 bits, 1 byte. Consumer: id 31 input 16 bits; id 23 feature
    // 2x2 + 1 + 3 bits.
    {"MicrosoftTransceiverV9", test::kMicrosoftTransceiverV9,
     expect(kIn | kFeat, {{0x01, 0x02, 10, 0, 2}, {0x0C, 0x01, 3, 0, 2}})},
    // Vendor 0xFF85: id 90 feature 16 bytes. Keyboard: id 1 input 8 + 8 + 6x8 bits, output
    // 5 + 3 bits. Consumer id 2: 16 bits. Radio id 3: 1 + 7 bits. Vendor 0x88 id 4: 2 bytes.
    // System control id 5: 8 bits.
    {"IteKeyboard8595", test::kIteKeyboard8595,
     expect(kIn | kOut | kFeat, {{0xFF85, 0x95, 0, 0, 17},
                                 {0x01, 0x06, 9, 2, 0},
                                 {0x0C, 0x01, 3, 0, 0},
                                 {0x01, 0x0C, 2, 0, 0},
                                 {0x88, 0x01, 3, 0, 0},
                                 {0x01, 0x80, 2, 0, 0}})},
    // Mouse: id 1 is 5 + 3 + 8 (wheel) + 8 (AC pan) bits, id 2 is 2x12 bits: 3 bytes each.
    // Consumer: id 3 is eight 1-bit fields.
    {"MiWirelessMouse", test::kMiWirelessMouse,
     expect(kIn, {{0x01, 0x02, 4, 0, 0}, {0x0C, 0x01, 2, 0, 0}})},
    // Unnumbered input 3 + 5 + 2x8 bits outgrows id 26 (16 bits); id 18 feature is 2 bits.
    {"NestedMixedMouse", test::kNestedMixedMouse, expect(kIn | kFeat, {{0x01, 0x02, 4, 0, 2}})},
};

INSTANTIATE_TEST_SUITE_P(KernelAccepted, ValidDescriptor, testing::ValuesIn(kKernelAcceptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    Bytes bytes;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidDescriptor : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidDescriptor, IsRejected) {
    EXPECT_EQ(describe(parseReportDescriptor(GetParam().bytes)), "failure");
}

const InvalidCase kInvalidCases[] = {
    // The kernel finds no item in an empty descriptor and refuses it.
    {"Empty", {}},
    {"TruncatedItemData", concat({kOpen, kClose, {0x06, 0x01}})},
    {"TruncatedFourByteItem", concat({kOpen, kClose, {0x07, 0x01, 0x00}})},
    {"TruncatedLongItemHeader", concat({kOpen, kClose, {0xFE, 0x05}})},
    {"TruncatedLongItemData", concat({kOpen, kClose, {0xFE, 0x05, 0x00, 0x01, 0x02}})},
    {"EndWithoutStart", {0xC0}},
    {"ExtraEnd", concat({kOpen, kClose, kClose})},
    {"Unclosed", kOpen},
    {"UnclosedNested", concat({kOpen, {0xA1, 0x00}, kClose})},
    {"ReportIdZero", concat({kOpen, {0x85, 0x00}, kClose})},
    {"ReportIdAbove255", concat({kOpen, {0x86, 0x00, 0x01}, kClose})},
    {"PopWithoutPush", concat({kOpen, {0xB4}, kClose})},
    {"PushTooDeep", concat({repeat({0xA4}, 17), kOpen, kClose})},
    {"ReportOneByteTooLong", concat({kOpen, {0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02}, kClose})},
    // The length limit holds for data outside collections too.
    {"OutsideReportTooLong", {0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02}},
    // Neither the product of size and count nor the running sum may wrap.
    {"HugeSizeTimesCount",
     concat({kOpen,
             {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02},
             kClose})},
    {"FieldsAddUpTooLong", concat({kOpen,
                                   {0x75, 0x08, 0x96, 0xFF, 0x7F, 0x91, 0x02, 0x91, 0x02},
                                   {0x75, 0x01, 0x95, 0x01, 0x91, 0x02},
                                   kClose})},
    {"OutsideFieldsAddUpTooLong",
     {0x75, 0x08, 0x96, 0xFF, 0x7F, 0xB1, 0x02, 0xB1, 0x02, 0x75, 0x01, 0x95, 0x01, 0xB1, 0x02}},
};

INSTANTIATE_TEST_SUITE_P(Parser, InvalidDescriptor, testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

const std::vector<Bytes> kSeeds = {toBytes(rx240NoticeDescriptor()),
                                   toBytes(rx240CommandDescriptor()),
                                   test::kBootMouse,
                                   test::kCompositeKeyboard,
                                   test::kMicrosoftTransceiverV9,
                                   test::kIteKeyboard8595,
                                   test::kMiWirelessMouse,
                                   test::kNestedMixedMouse};

// Collections already closed cannot change and a kind once numbered stays so, so a prefix either
// fails or yields a leading part of the full result.
TEST(ParserPrefixes, FailOrYieldLeadingCollections) {
    for (const Bytes& full : kSeeds) {
        const auto whole = parseReportDescriptor(full);
        ASSERT_TRUE(whole.has_value());
        for (size_t length = 0; length < full.size(); ++length) {
            const auto part = parseReportDescriptor(std::span(full).first(length));
            if (!part) continue;
            ASSERT_LT(part->collections.size(), whole->collections.size()) << length;
            for (size_t i = 0; i < part->collections.size(); ++i)
                EXPECT_EQ(part->collections[i], whole->collections[i]) << length;
            EXPECT_LE(part->inputNumbered, whole->inputNumbered) << length;
            EXPECT_LE(part->outputNumbered, whole->outputNumbered) << length;
            EXPECT_LE(part->featureNumbered, whole->featureNumbered) << length;
        }
    }
}

// Random and mutated input must never crash (the sanitizer build checks memory), and whatever
// parses has to keep the parser's own rules.
TEST(ParserRobustness, RandomAndMutatedInput) {
    std::mt19937 rng(240);
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };

    for (int round = 0; round < 20000; ++round) {
        Bytes input;
        if (round % 4 == 0) {
            input.resize(rng() % 200);
            for (uint8_t& b : input) b = byte();
        } else {
            input = kSeeds[rng() % kSeeds.size()];
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const size_t at = rng() % input.size();
                switch (rng() % 4) {
                    case 0:
                        input[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                        break;
                    case 1:
                        input[at] = byte();
                        break;
                    case 2:
                        input.insert(input.begin() + static_cast<long>(at), byte());
                        break;
                    default:
                        input.resize(at);
                        break;
                }
            }
        }

        const auto parsed = parseReportDescriptor(input);
        ASSERT_EQ(parseReportDescriptor(input), parsed);
        if (!parsed) continue;

        // A long item at the end changes nothing; another closed collection only adds itself.
        Bytes withLongItem = input;
        withLongItem.insert(withLongItem.end(), {0xFE, 0x01, 0x00, 0x55});
        ASSERT_EQ(parseReportDescriptor(withLongItem), parsed);

        Bytes withCollection = input;
        withCollection.insert(withCollection.end(), {0xA1, 0x01, 0xC0});
        const auto extended = parseReportDescriptor(withCollection);
        ASSERT_TRUE(extended.has_value());
        ASSERT_FALSE(extended->collections.empty());
        ParsedDescriptor expected = *parsed;
        expected.collections.push_back(extended->collections.back());
        ASSERT_EQ(*extended, expected);
    }
}

}  // namespace
}  // namespace rx
