// Fixed-capacity strings, byte arrays, wide strings and the CTI bounded strings.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <sstream>

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "CtiInterface/CtiInterface_Types.h"

TEST(CtiApiString, StoresAreCutAtCapacityAndTerminated)
{
    std::string seventy(70, 'x');
    CCtiApiObjectName name(seventy.c_str());
    EXPECT_EQ(name.length(), 64u);
    EXPECT_EQ(name.mData[64], '\0');

    struct Case {
        const char* data;
        unsigned size;
        unsigned stored;
    } cases[] = {
        {"ab\0defghij", 10, 2},      // stops at the NUL
        {nullptr, 10, 0},
        {"abc", 0, 0},
        {"abcdef", 3, 3},
    };
    for (const Case& c : cases) {
        CCtiApiCtiLineDir dir(c.data, c.size);
        EXPECT_EQ(dir.length(), c.stored);
        EXPECT_EQ(dir.mData[dir.length()], '\0');
    }
    std::string hundred(100, '7');
    CCtiApiCtiLineDir dir;
    EXPECT_EQ(dir.set(hundred.c_str(), 100), CCtiApiCtiLineDir::CCtiApiStringResult_Truncated);
    EXPECT_EQ(dir.length(), 49u);

    CCtiApiString_CaseSensitive<5> s("abc");
    s += "defgh";
    EXPECT_STREQ(s, "abcde");
    s.reset();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s, "");
}

TEST(CtiApiString, CaseRulesOfComparisonAndHash)
{
    CCtiApiDeviceNameHash hash;
    CCtiApiDeviceNameEq eq;
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"abc", "ABC", true},
        {"a-1", "A-1", true},
        {"SEP00aa", "sep00AA", true},
        {"abc", "abcd", false},
        {"ab\xe9", "ab\xc9", false},   // bytes above 0x7F are not folded
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        CCtiApiDeviceName a(c.a), b(c.b);
        EXPECT_EQ(eq(a, b), c.equal);
        if (c.equal) {
            EXPECT_EQ(hash(a), hash(b));
        }
    }
    EXPECT_EQ(hash(CCtiApiDeviceName("")), 0u);
    // 5h + c: "AB" = 65 * 5 + 66; a high byte adds a negative amount.
    EXPECT_EQ(hash(CCtiApiDeviceName("ab")), 65u * 5 + 66);
    EXPECT_EQ(CCtiApiPkidHash()(CCtiApiPKID("\xff")), static_cast<uint32_t>(-1));
    EXPECT_FALSE(CCtiApiPkidEq()(CCtiApiPKID("abc"), CCtiApiPKID("ABC")));
    EXPECT_EQ(CCtiApiDeviceName("mixed").UpperCase(), "MIXED");
    EXPECT_TRUE(CCtiApiDeviceName("Mixed") == "mIXED");
    EXPECT_TRUE(CCtiApiPartition("p1") == "p1");
    EXPECT_FALSE(CCtiApiPartition("p1") == "P1");
}

TEST(CtiApiByteArray, AssignmentKeepsTailAndEmptySourceClears)
{
    unsigned char twenty[20];
    for (int i = 0; i < 20; ++i) twenty[i] = static_cast<unsigned char>(i + 1);
    const unsigned char five[5] = {0xA, 0xB, 0xC, 0xD, 0xE};

    CCtiApiUserData target(twenty, 20);
    target = CCtiApiUserData(five, 5);
    EXPECT_EQ(target.length(), 5u);
    EXPECT_EQ(target.mData[0], 0xA);
    for (int i = 5; i < 20; ++i) EXPECT_EQ(target.mData[i], i + 1);

    target = CCtiApiUserData();
    EXPECT_EQ(target.length(), 0u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(target.mData[i], 0);

    CCtiApiIpv6Addr address(twenty, 20);
    EXPECT_EQ(address.length(), 16u);
    EXPECT_TRUE(CCtiApiIpv6Addr(five, 5) == CCtiApiIpv6Addr(five, 5));
    EXPECT_FALSE(CCtiApiIpv6Addr(five, 5) == CCtiApiIpv6Addr(five, 4));
}

TEST(CtiApiByteArray, SecretBytesAreWipedOnResetAndDestruction)
{
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CCtiApiKeyData k(key, 16);
    k.reset();
    EXPECT_EQ(k.length(), 0u);
    for (unsigned char c : k.mData) EXPECT_EQ(c, 0);

    // After the destructor only the storage is read, never the ended object:
    // the secret's bytes must be gone from it. The length is no secret, and
    // an optimiser may drop a plain store into an object that is ending.
    alignas(CCtiApiPasswordString) unsigned char storage[sizeof(CCtiApiPasswordString)];
    std::memset(storage, 0xEE, sizeof(storage));   // padding is not ours to wipe
    auto* password = new (storage) CCtiApiPasswordString(reinterpret_cast<const unsigned char*>("hunter2"), 7);
    password->~CCtiApiPasswordString();
    for (size_t i = offsetof(CCtiApiPasswordString, mData); i < sizeof(storage); ++i) ASSERT_EQ(storage[i], 0);

    alignas(CCtiApiSingleSignOnTicket) unsigned char ticketStorage[sizeof(CCtiApiSingleSignOnTicket)];
    std::memset(ticketStorage, 0, sizeof(ticketStorage));
    auto* ticket = new (ticketStorage) CCtiApiSingleSignOnTicket("token-value");
    ticket->~CCtiApiSingleSignOnTicket();
    for (size_t i = offsetof(CCtiApiSingleSignOnTicket, mData); i < sizeof(ticketStorage); ++i)
        ASSERT_EQ(ticketStorage[i], 0);
}

TEST(CtiApiUnicodeString, Utf8AndWireForms)
{
    CCtiApiUnicodeLineDirName ascii(L"Alice");
    EXPECT_EQ(ascii.toUTF8(false), "Alice");
    CCtiApiUnicodeLineDirName accented(L"\u00e9A");
    EXPECT_EQ(accented.toUTF8(false), " 0xe9 0x41");
    EXPECT_EQ(accented.toUTF8(true), "\xc3\xa9" "A");
    CCtiApiUnicodeLineDirName emoji(L"\U0001F600");
    EXPECT_EQ(emoji.toUTF8(true), "\xf0\x9f\x98\x80");
    CTI_WCHAR_T wire[4] = {1, 1, 1, 1};
    emoji.assignToWCharString(wire);
    EXPECT_EQ(wire[0], 0xF600);
    EXPECT_EQ(wire[1], 0);
    EXPECT_TRUE(CCtiApiLoginUserId().toUTF8(false).empty());
    std::wstring long130(130, L'w');
    EXPECT_EQ(CCtiApiLoginUserId(long130.c_str()).length(), 128u);
    char small[3];
    accented.assignToUTF8String(small, sizeof(small));
    EXPECT_STREQ(small, "\xc3\xa9");
}

TEST(CTIString, BoundedStoresAndStreamForm)
{
    EXPECT_EQ(CTIDeviceName("SEP0011223344556677").mString, "SEP001122334455");
    CTILineDir withNul(std::string("123\0" "456", 7));
    EXPECT_EQ(withNul.length(), 3u);
    CTILineDir thirty(std::string(30, '5').c_str());
    EXPECT_EQ(thirty.SubStr(0, 100).length(), 30u);
    EXPECT_TRUE(thirty.SubStr(30, 5).isEmpty());
    EXPECT_THROW(thirty.SubStr(31, 5), std::out_of_range);
    EXPECT_EQ(CTISipUrlUser(std::string(120, 'u').c_str()).length(), 100u);
    EXPECT_TRUE(CTIDeviceName("abc") == CTIDeviceName("ABC"));
    EXPECT_FALSE(CTILineDir("abc") == CTILineDir("ABC"));
    EXPECT_EQ(CTIDeviceNameHash()(CTIDeviceName("abc")), CTIDeviceNameHash()(CTIDeviceName("ABC")));

    struct Case {
        std::string bytes;
        std::string kept;
    } cases[] = {
        {std::string("\0\0\0\0", 4), ""},
        {std::string("\x28\0\0\0", 4) + std::string(40, 'd'), std::string(15, 'd')},
        {std::string("\x05\0\0\0" "ab\0cd", 9), "ab"},
        {std::string("\xff\xff\xff\x7f" "short", 9), "short"},   // announced beyond the stream
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        CTIDeviceName name("old");
        name.extract(in);
        EXPECT_EQ(name.mString, c.kept);
    }
    std::ostringstream out;
    CTIDeviceName("dev").insert(out);
    EXPECT_EQ(out.str(), std::string("\x03\0\0\0" "dev", 7));

    CTIUnicodeLineDirName wide(L"\u00e9t\u00e9");
    std::ostringstream wout;
    wide.insert(wout);
    EXPECT_EQ(wout.str(), std::string("\x05\0\0\0" "\xc3\xa9t\xc3\xa9", 9));
    std::istringstream win(wout.str());
    CTIUnicodeLineDirName back;
    back.extract(win);
    EXPECT_EQ(back.mString, L"\u00e9t\u00e9");
    EXPECT_EQ(wide.toUTF8(false), " 0xe9 0x74 0xe9");
}
