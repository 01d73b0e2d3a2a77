// The manager's tables and wire forms on their own: the login budget per
// tick, the order queued logins leave in, mapped IPv4 addresses, variable
// part references and the failure response against bytes packed by hand.

#include <gtest/gtest.h>

#include <string>

#include "server/manager/PlexorTables.h"
#include "server/manager/PlexorWire.h"

using namespace plexor_manager;

TEST(ManagerLoginBudget, EachTickReleasesHalfTheFreeShareRoundedUp)
{
    struct Case {
        uint32_t maxLogins;
        size_t inProgress;
        uint32_t released;
    } cases[] = {
        {10, 0, 3}, {10, 3, 1}, {10, 4, 1}, {10, 5, 0}, {10, 9, 0}, {2, 0, 1}, {3, 0, 1},
        // A limit of 0 or 1 still lets logins through one at a time.
        {1, 0, 1}, {1, 1, 0}, {0, 0, 1}, {0, 1, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(loginsToRelease(k.maxLogins, k.inProgress), k.released) << k.maxLogins << "/" << k.inProgress;
}

TEST(ManagerLoginQueue, HighestPriorityLeavesFirstAndOthersQueueAtNormal)
{
    CtiLoginQueue q;
    // Priorities 1, 3, 2, then 0, 4 and 1000 (all three at normal), then 2.
    const uint32_t priorities[] = {1, 3, 2, 0, 4, 1000, 2};
    for (uint32_t i = 0; i < std::size(priorities); ++i) q.add({CCtiConnectionHandle(), i}, priorities[i], kFamilyV4);
    q.add({CCtiConnectionHandle(), 99}, 3, kFamilyV6);
    EXPECT_EQ(q.length(kFamilyV4), 7u);
    std::vector<uint32_t> order;
    CtiLoginQueueEntry e;
    while (q.getFirst(kFamilyV4, e)) order.push_back(e.mConnectionId);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(q.length(kFamilyV4), 0u);
    ASSERT_TRUE(q.getFirst(kFamilyV6, e));
    EXPECT_EQ(e.mConnectionId, 99u);
}

TEST(ManagerLoginsInProgress, AuditTakesTheLoginsReleasedUpToItsMark)
{
    CtiLoginsInProgress p;
    CCtiConnectionHandle a = socketHandle(SdlProcessId(1, 200, 7, 1)), b = socketHandle(SdlProcessId(1, 200, 7, 2));
    EXPECT_EQ(p.add(a, kFamilyV4), 1u);
    const uint32_t mark = p.instanceId();
    EXPECT_EQ(p.add(b, kFamilyV4), 2u);
    EXPECT_EQ(p.releasedUpTo(kFamilyV4, mark).size(), 1u);
    EXPECT_TRUE(p.releasedUpTo(kFamilyV6, mark).empty());
    p.remove(a);
    p.remove(a);
    EXPECT_EQ(p.size(), 1u);
    EXPECT_TRUE(p.contains(b));
}

TEST(ManagerAddresses, MappedIPv4BecomesItsDottedPart)
{
    struct Case {
        const char* text;
        MappedResult result;
        const char* after;
    } cases[] = {
        {"::ffff:10.1.2.3", kV4Mapped, "10.1.2.3"},
        {"::FFFF:127.0.0.1", kV4Mapped, "127.0.0.1"},
        {"::1", kPlainV6, "::1"},
        {"fe80::1", kPlainV6, "fe80::1"},
        {"10.1.2.3", kUnparsable, "10.1.2.3"},
        {"", kUnparsable, ""},
    };
    for (const Case& k : cases) {
        std::string t = k.text;
        EXPECT_EQ(isAddressV4Mapped(t), k.result) << k.text;
        EXPECT_EQ(t, k.after) << k.text;
    }
}

namespace {
void put(std::string& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
}  // namespace

TEST(ManagerFrames, ReferencesMustLieInsideTheVariablePart)
{
    // Fixed part 20 bytes, variable 10: the variable part is bytes 52 to 62.
    std::string f(62, '\0');
    put(f, 24, 20);
    put(f, 28, 10);
    const FrameView v(reinterpret_cast<const unsigned char*>(f.data()), static_cast<uint32_t>(f.size()));
    struct Case {
        uint32_t offset, size, result;
    } cases[] = {
        {0, 0, 0},          {52, 10, 0},        {62, 0, 0},         {52, 0, 0},
        {51, 1, 0x8CCC0052}, {52, 11, 0x8CCC0052}, {63, 0, 0x8CCC0052}, {60, 0xFFFFFFFF, 0x8CCC0052},
        {0, 1, 0x8CCC0052},
    };
    for (const Case& k : cases)
        EXPECT_EQ(v.checkReference(k.offset, k.size), k.result) << k.offset << "," << k.size;
}

TEST(ManagerFrames, HeaderCheckTellsCookieFromVersion)
{
    struct Case {
        uint32_t cookie, version, result;
    } cases[] = {
        {0xFFFFDDDD, 0x100000, 0},          {0xFFFFDDDD, 0x80000, 0},          {0xFFFFDDDD, 0xF0002, 0},
        {0xFFFFDDDD, 0x40000, 0x8CCC0050}, {0xFFFFDDDD, 0x110000, 0x8CCC0050}, {0xDDDDFFFF, 0x100000, 0x8CCC0051},
    };
    for (const Case& k : cases) {
        std::string f(32, '\0');
        put(f, 8, k.cookie);
        put(f, 12, k.version);
        const FrameView v(reinterpret_cast<const unsigned char*>(f.data()), 32);
        EXPECT_EQ(v.check(), k.result) << std::hex << k.cookie << " " << k.version;
    }
}

TEST(ManagerFrames, FailureResponseHasTheStatedLayout)
{
    const std::string text = "Unknown Failure";
    std::string expected;
    const uint32_t words[] = {48 + 16 - 8, 0, 0xFFFFDDDD, 0x100000, 0, 32, 16, 16, 0x01020304, 0x8CCC0000, 48, 16};
    for (size_t i = 0; i < std::size(words); ++i) put(expected, 4 * i, words[i]);
    expected += text;
    expected.push_back('\0');
    EXPECT_EQ(failureResponse(0x01020304, 0x8CCC0000, text), expected);
}
