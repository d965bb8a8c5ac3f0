/*
 * Tests DeviceLink::discover over scripted collection lists, over a VirtualMouse and over a
 * HidrawBackend reading a fake sysfs and dev tree. Each table case builds a list, runs discover
 * and checks the result, whether a notice reader was opened, which messages were recorded, and the
 * feature length taken from the command collection. Throughout, the notice collection is page and
 * usage 0xFF01 and the command collection is 0xFF00. Other tests cover failures to enumerate or
 * open, handle counts over repeated discovery, and mouse interfaces whose descriptors cannot be
 * parsed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "device/device_link.h"
#include "fakes.h"
#include "platform/hid_descriptor.h"
#include "platform/hidraw_backend.h"
#include "support/fake_hid_tree.h"
#include "support/hid_fixtures.h"
#include "support/hidraw_kernel.h"
#include "vmouse/virtual_mouse.h"

namespace rx {
namespace {

using test::collection;
using test::commandCollection;
using test::noticeCollection;

// One table row: the collection list, the expected result, whether a reader should exist and the
// message substrings expected, in order.
struct DiscoveryCase {
    const char* name;
    std::vector<HidCollectionInfo> list;
    bool result;
    bool readerOpened;
    std::vector<std::string> messages;
};

TEST(Discovery, EnumerationCases) {
    // A keyboard-usage collection from another vendor, to be skipped silently.
    auto foreign = collection("kbd", 0x0001, 0x0006, 9, 2, 0, 0x046D, 0xC31C);
    // Page 0xFF00 with the mouse's product id but a different vendor id; the "other devices first"
    // row shows it is passed over without a message.
    auto foreignVendorPage = collection("other", 0xFF00, 0xFF00, 33, 33, 9, 0x1234, 0xA0FC);
    auto noDescriptor = commandCollection();
    noDescriptor.caps = HidCollectionInfo::Caps::NoDescriptor;
    auto badDescriptor = commandCollection();
    badDescriptor.caps = HidCollectionInfo::Caps::BadDescriptor;
    // An interface of the mouse with page and usage 0 whose descriptor fails to parse.
    auto badSibling = collection("boot mouse", 0, 0, 0, 0, 0);
    badSibling.caps = HidCollectionInfo::Caps::BadDescriptor;
    auto noDescriptorSibling = collection("keyboard", 0, 0, 0, 0, 0);
    noDescriptorSibling.caps = HidCollectionInfo::Caps::NoDescriptor;
    auto wrongPage = collection("wrong", 0xFF02, 0xFF01, 8, 0, 0);
    // The notice page and usage but an input length of 0; in its row no reader opens and nothing
    // is reported.
    auto emptyNotice = collection("empty", 0xFF01, 0xFF01, 0, 0, 0);
    auto longNotice = collection("long", 0xFF01, 0xFF01, 41, 0, 0);
    auto longBulk = collection("command", 0xFF00, 0xFF00, 41, 33, 9);

    // A command collection that differs only in its feature report length.
    auto featureLength = [](uint16_t n) {
        return collection("command", 0xFF00, 0xFF00, 33, 33, n);
    };
    const std::string lengthRefusal = "outside the supported";

    // The rows show the reader opens only when the notice collection comes before the command one.
    // Feature lengths 9 and 16 are taken and 8 and 17 refused. A sibling's parse failure is
    // reported only where no command collection is found, while a refused notice length is
    // reported even though discovery succeeds.
    const DiscoveryCase cases[] = {
        {"mouse alone", {noticeCollection(), commandCollection()}, true, true, {}},
        {"other devices first",
         {foreign, foreignVendorPage, noticeCollection(), commandCollection()},
         true,
         true,
         {}},
        {"only the notice collection", {noticeCollection()}, false, true, {}},
        {"command collection first", {commandCollection(), noticeCollection()}, true, false, {}},
        {"empty list", {}, false, false, {}},
        {"no descriptor",
         {noDescriptor, noticeCollection()},
         false,
         true,
         {"HidD_GetPreparsedData failed.\n"}},
        {"caps fail", {badDescriptor}, false, false, {"HidP_GetCaps failed."}},
        // An interface of the mouse that we never use does not hide the ones we do.
        {"unparseable sibling first",
         {badSibling, noticeCollection(), commandCollection()},
         true,
         true,
         {}},
        {"sibling without descriptor last",
         {noticeCollection(), commandCollection(), noDescriptorSibling},
         true,
         true,
         {}},
        {"unparseable sibling, no command collection",
         {badSibling, noticeCollection()},
         false,
         true,
         {"HidP_GetCaps failed."}},
        {"notice usage on a wrong page is skipped",
         {wrongPage, emptyNotice, commandCollection()},
         true,
         false,
         {}},
        {"feature length 9", {featureLength(9)}, true, false, {}},
        {"feature length 16", {featureLength(16)}, true, false, {}},
        {"feature length 8 refused", {featureLength(8)}, false, false, {lengthRefusal}},
        {"feature length 17 refused", {featureLength(17)}, false, false, {lengthRefusal}},
        {"bulk length 41 refused", {longBulk}, false, false, {lengthRefusal}},
        {"notice length 41 refused, command still found",
         {longNotice, commandCollection()},
         true,
         false,
         {lengthRefusal}},
    };
    for (const DiscoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedHid hid;
        hid.list = c.list;
        test::ScriptedBackend backend(hid);
        test::RecordedMessages messages;
        DeviceLink link(backend, messages);
        EXPECT_EQ(link.discover(), c.result);
        EXPECT_EQ(link.reader() != nullptr, c.readerOpened);
        ASSERT_EQ(messages.texts().size(), c.messages.size());
        // Messages are matched by substring, so only their key phrase is pinned.
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_NE(messages.texts()[i].find(c.messages[i]), std::string::npos)
                << messages.texts()[i];
        if (c.result) {
            // Runs only on success, where every such list has a 0xFF00 collection, so find_if does
            // not return end.
            auto command = std::find_if(c.list.begin(), c.list.end(),
                                        [](const auto& x) { return x.usage == 0xFF00; });
            EXPECT_EQ(link.featureReportLength(), command->featureReportLength);
        }
    }
}

TEST(Discovery, ListOrOpenFailures) {
    {
        test::ScriptedHid hid;
        // enumerate gives nullopt, and discover fails without a message.
        hid.listAvailable = false;
        test::ScriptedBackend backend(hid);
        test::RecordedMessages messages;
        DeviceLink link(backend, messages);
        EXPECT_FALSE(link.discover());
        EXPECT_TRUE(messages.texts().empty());
    }
    {
        // The command collection found but not openable: the flag stays set for the caller to
        // clear.
        test::ScriptedHid hid;
        hid.list = {noticeCollection(), commandCollection()};
        hid.openable["command"] = false;
        test::ScriptedBackend backend(hid);
        test::RecordedMessages messages;
        DeviceLink link(backend, messages);
        EXPECT_FALSE(link.discover());
        EXPECT_TRUE(link.connected());
    }
    {
        test::ScriptedHid hid;
        hid.list = {noticeCollection(), commandCollection()};
        // A notice collection that cannot be opened leaves the link unconnected, unlike the
        // unopenable command collection above.
        hid.openable["notice"] = false;
        test::ScriptedBackend backend(hid);
        test::RecordedMessages messages;
        DeviceLink link(backend, messages);
        EXPECT_FALSE(link.discover());
        EXPECT_FALSE(link.connected());
    }
}

TEST(Discovery, RepeatedDiscoveryClosesEarlierHandles) {
    test::ScriptedHid hid;
    hid.list = {noticeCollection(), commandCollection()};
    test::ScriptedBackend backend(hid);
    test::RecordedMessages messages;
    {
        DeviceLink link(backend, messages);
        // Each discover opens a device and a reader, both counted in opened, so two live handles
        // after five runs means earlier ones were closed.
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(link.discover());
        EXPECT_EQ(hid.opened - hid.closed, 2);
    }
    // Destroying the link closes the last two.
    EXPECT_EQ(hid.opened, hid.closed);
}

TEST(Discovery, VirtualMouseWithAnUnparseableSibling) {
    VirtualMouse mouse;
    HidCollectionInfo sibling;
    // The sibling has the mouse's vendor and product ids but a bad descriptor; discovery,
    // handshake and the reader are unaffected and nothing is reported.
    sibling.path = "virtual:rx240/boot-mouse";
    sibling.vendorId = 0x04D9;
    sibling.productId = 0xA0FC;
    sibling.caps = HidCollectionInfo::Caps::BadDescriptor;
    mouse.addForeignCollection(sibling);
    test::RecordedMessages messages;
    DeviceLink link(mouse, messages);
    ASSERT_TRUE(link.discover());
    EXPECT_TRUE(link.handshake());
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_NE(link.reader(), nullptr);
}

// The mouse as the kernel shows it: three interfaces, the first of which we never use.
TEST(Discovery, HidrawTreeWithASiblingWeCannotOrNeedNotParse) {
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* name;
        Bytes sibling;
    };
    // Two well-formed descriptors and two broken ones, one cut off mid-item and one with
    // unbalanced End Collections.
    const Case cases[] = {
        {"boot mouse", test::kBootMouse},
        {"keyboard of several collections", test::kCompositeKeyboard},
        {"cut off in the middle of an item", Bytes{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75}},
        {"more End Collections than Collections",
         Bytes{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0xC0}},
    };
    const Bytes notice(rx240NoticeDescriptor().begin(), rx240NoticeDescriptor().end());
    const Bytes command(rx240CommandDescriptor().begin(), rx240CommandDescriptor().end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHidTree tree;
        auto kernel = std::make_shared<test::HidrawKernel>();
        const std::string mouse = test::FakeHidTree::uevent(test::FakeHidTree::kMouseId);
        // The sibling is interface 0 at hidraw4, ahead of the notice and command interfaces at 1
        // and 2.
        tree.addNode("hidraw4", mouse, c.sibling, 0);
        tree.addNode("hidraw5", mouse, notice, 1);
        tree.addNode("hidraw6", mouse, command, 2);
        // The kernel serves opens at the same paths with the same descriptors as the tree.
        kernel->addNode(tree.dev() + "/hidraw4", c.sibling);
        kernel->addNode(tree.dev() + "/hidraw5", notice);
        kernel->addNode(tree.dev() + "/hidraw6", command);
        HidrawBackend backend(tree.sys(), tree.dev(), kernel);
        test::RecordedMessages messages;
        DeviceLink link(backend, messages);
        EXPECT_TRUE(link.discover());
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_NE(link.reader(), nullptr);
        EXPECT_EQ(link.featureReportLength(), 9);
        EXPECT_EQ(link.bulkInputLength(), 33);
        // Only the notice and command nodes stay open, so the sibling is never left open.
        EXPECT_EQ(kernel->openFiles(), 2);
    }
}

TEST(Discovery, VirtualMouseLengthsFromItsDescriptors) {
    VirtualMouse mouse;
    test::RecordedMessages messages;
    DeviceLink link(mouse, messages);
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.featureReportLength(), 9);
    EXPECT_EQ(link.bulkInputLength(), 33);
    EXPECT_EQ(link.bulkOutputLength(), 33);
    EXPECT_EQ(link.inputReportLength(), 8);
    // One handle for the command device and one for the reader; a second discover closes the first
    // pair before opening new ones, so the count stays 2.
    EXPECT_EQ(mouse.openHandles(), 2);
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(mouse.openHandles(), 2);
    mouse.unplug();
    // Once unplugged, discovery fails, and it succeeds again after replugging.
    EXPECT_FALSE(link.discover());
    mouse.plug();
    EXPECT_TRUE(link.discover());
}

}  // namespace
}  // namespace rx
