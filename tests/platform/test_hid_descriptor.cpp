#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/hid_descriptor.h"
#include "platform/hid_fixtures.h"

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

std::string describe(const std::optional<ParsedDescriptor>& parsed) {
    if (!parsed) return "failure";
    std::string text = parsed->usesReportIds ? "ids" : "no ids";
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

class ValidDescriptor : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidDescriptor, YieldsCollectionsAndLengths) {
    const ValidCase& c = GetParam();
    EXPECT_EQ(describe(parseReportDescriptor(c.bytes)), describe(c.expected));
}

const ValidCase kValidCases[] = {
    {"Rx240Notice", toBytes(rx240NoticeDescriptor()), {true, {{0xFF01, 0xFF01, 8, 0, 0}}}},
    {"Rx240Command", toBytes(rx240CommandDescriptor()), {false, {{0xFF00, 0xFF00, 33, 33, 9}}}},
    {"BootMouse", test::kBootMouse, {false, {{0x01, 0x02, 4, 0, 0}}}},
    {"CompositeKeyboard",
     test::kCompositeKeyboard,
     {true, {{0x01, 0x06, 9, 2, 6}, {0x0C, 0x01, 3, 0, 0}, {0x01, 0x80, 2, 0, 0}}}},
    // Pop has to bring back the report id as well as size and count: id 2 gets 1 bit, id 1
    // gets 4 bytes.
    {"PushPopRestoresGlobals",
     concat({kOpen,
             {0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0xA4, 0x85, 0x02, 0x75, 0x01, 0x95, 0x01, 0x81,
              0x02, 0xB4, 0x81, 0x02},
             kClose}),
     {true, {{0x01, 0x00, 5, 0, 0}}}},
    {"PartialByteRoundsUp",
     concat({kOpen, {0x75, 0x01, 0x95, 0x09, 0x81, 0x02}, kClose}),
     {false, {{0x01, 0x00, 3, 0, 0}}}},
    {"ExtendedUsageCarriesItsPage",
     {0x05, 0x01, 0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0xC0},
     {false, {{0x0C, 0x01, 0, 0, 0}}}},
    // The first usage names the collection; a main item uses up the pending usages.
    {"FirstUsageThenCleared",
     {0x05, 0x01, 0x09, 0x02, 0x09, 0x03, 0xA1, 0x01, 0xC0, 0xA1, 0x01, 0xC0},
     {false, {{0x01, 0x02, 0, 0, 0}, {0x01, 0x00, 0, 0, 0}}}},
    {"LongItemSkipped",
     {0x05, 0x01, 0x09, 0x02, 0xFE, 0x02, 0x7F, 0xAA, 0xBB, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01,
      0x81, 0x02, 0xC0},
     {false, {{0x01, 0x02, 2, 0, 0}}}},
    // 65534 data bytes plus the id byte is the longest report there can be.
    {"LongestReport",
     concat({kOpen, {0x75, 0x08, 0x96, 0xFE, 0xFF, 0xB1, 0x02}, kClose}),
     {false, {{0x01, 0x00, 0, 0, 65535}}}},
    {"DeepestPush",
     concat({repeat({0xA4}, 16), kOpen, kClose, repeat({0xB4}, 16)}),
     {false, {{0x01, 0x00, 0, 0, 0}}}},
    // Nesting without recursion limits: many levels still close properly.
    {"DeepNesting",
     concat({kOpen,
             repeat({0xA1, 0x02}, 100000),
             {0x75, 0x08, 0x95, 0x01, 0x91, 0x02},
             repeat({0xC0}, 100000),
             kClose}),
     {false, {{0x01, 0x00, 0, 2, 0}}}},
};

INSTANTIATE_TEST_SUITE_P(Parser, ValidDescriptor, testing::ValuesIn(kValidCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    Bytes bytes;
};

class InvalidDescriptor : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidDescriptor, IsRejected) {
    EXPECT_EQ(describe(parseReportDescriptor(GetParam().bytes)), "failure");
}

const InvalidCase kInvalidCases[] = {
    {"Empty", {}},
    {"NoCollection", {0x05, 0x01, 0x75, 0x08}},
    {"TruncatedItemData", concat({kOpen, kClose, {0x06, 0x01}})},
    {"TruncatedFourByteItem", concat({kOpen, kClose, {0x07, 0x01, 0x00}})},
    {"TruncatedLongItemHeader", concat({kOpen, kClose, {0xFE, 0x05}})},
    {"TruncatedLongItemData", concat({kOpen, kClose, {0xFE, 0x05, 0x00, 0x01, 0x02}})},
    {"EndWithoutStart", {0xC0}},
    {"ExtraEnd", concat({kOpen, kClose, kClose})},
    {"Unclosed", kOpen},
    {"UnclosedNested", concat({kOpen, {0xA1, 0x00}, kClose})},
    {"FieldOutsideCollection", concat({{0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, kOpen, kClose})},
    {"ReportIdZero", concat({kOpen, {0x85, 0x00}, kClose})},
    {"ReportIdAbove255", concat({kOpen, {0x86, 0x00, 0x01}, kClose})},
    {"NumberedAndUnnumberedMixed",
     concat({kOpen, {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x81, 0x02}, kClose})},
    {"UsagePageAbove16Bits", concat({{0x07, 0x00, 0x00, 0x01, 0x00}, kOpen, kClose})},
    {"PopWithoutPush", concat({kOpen, {0xB4}, kClose})},
    {"PushTooDeep", concat({repeat({0xA4}, 17), kOpen, kClose})},
    {"ReportOneByteTooLong", concat({kOpen, {0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02}, kClose})},
    // Neither the product of size and count nor the running sum may wrap.
    {"HugeSizeTimesCount",
     concat({kOpen,
             {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02},
             kClose})},
    {"FieldsAddUpTooLong", concat({kOpen,
                                   {0x75, 0x08, 0x96, 0xFF, 0x7F, 0x91, 0x02, 0x91, 0x02},
                                   {0x75, 0x01, 0x95, 0x01, 0x91, 0x02},
                                   kClose})},
};

INSTANTIATE_TEST_SUITE_P(Parser, InvalidDescriptor, testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Collections already closed cannot change, so a prefix either fails or yields a leading part of
// the full list.
TEST(ParserPrefixes, FailOrYieldLeadingCollections) {
    for (const Bytes& full : {toBytes(rx240NoticeDescriptor()), toBytes(rx240CommandDescriptor()),
                              test::kBootMouse, test::kCompositeKeyboard}) {
        const auto whole = parseReportDescriptor(full);
        ASSERT_TRUE(whole.has_value());
        size_t succeeded = 0;
        for (size_t length = 0; length < full.size(); ++length) {
            const auto part = parseReportDescriptor(std::span(full).first(length));
            if (!part) continue;
            ++succeeded;
            ASSERT_LT(part->collections.size(), whole->collections.size()) << length;
            for (size_t i = 0; i < part->collections.size(); ++i)
                EXPECT_EQ(part->collections[i], whole->collections[i]) << length;
        }
        // Only a composite device has complete collections before its last byte.
        EXPECT_EQ(succeeded == 0, whole->collections.size() == 1);
    }
}

// Random and mutated input must never crash (the sanitizer build checks memory), and whatever
// parses has to keep the parser's own rules.
TEST(ParserRobustness, RandomAndMutatedInput) {
    std::mt19937 rng(240);
    const std::vector<Bytes> seeds = {toBytes(rx240NoticeDescriptor()),
                                      toBytes(rx240CommandDescriptor()), test::kBootMouse,
                                      test::kCompositeKeyboard};
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };

    for (int round = 0; round < 20000; ++round) {
        Bytes input;
        if (round % 4 == 0) {
            input.resize(rng() % 200);
            for (uint8_t& b : input) b = byte();
        } else {
            input = seeds[rng() % seeds.size()];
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
        ASSERT_FALSE(parsed->collections.empty());

        // A long item at the end changes nothing; another closed collection only adds itself.
        Bytes withLongItem = input;
        withLongItem.insert(withLongItem.end(), {0xFE, 0x01, 0x00, 0x55});
        ASSERT_EQ(parseReportDescriptor(withLongItem), parsed);

        Bytes withCollection = input;
        withCollection.insert(withCollection.end(), {0xA1, 0x01, 0xC0});
        const auto extended = parseReportDescriptor(withCollection);
        ASSERT_TRUE(extended.has_value());
        ASSERT_EQ(extended->collections.size(), parsed->collections.size() + 1);
        for (size_t i = 0; i < parsed->collections.size(); ++i)
            ASSERT_EQ(extended->collections[i], parsed->collections[i]);
    }
}

}  // namespace
}  // namespace rx
