// Fixed-capacity strings, byte arrays, wide strings and the CTI bounded strings.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <type_traits>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "CtiInterface/CtiInterface_Types.h"

// Checks the fixed-capacity strings, byte arrays, wide strings and bounded CTI strings from two
// sides. The first is what a caller sees: lengths, cuts at capacity, comparison, hashes, UTF-8 and
// stream forms. The second is the raw content of mData, including the part beyond the current
// length, where remains of an earlier value could hide. Small templates below store a text, read
// the storage and produce the stream form for any of these types, so one check can run over many
// of them. Destruction is tested on objects placed in byte arrays, which are read after the
// destructor has run.
TEST(CtiApiString, StoresAreCutAtCapacityAndTerminated)
{
    std::string seventy(70, 'x');
    CCtiApiObjectName name(seventy.c_str());
    EXPECT_EQ(name.length(), 64u);
    EXPECT_EQ(name.mData[64], '\0');

    // The size is only an upper bound. What is stored ends at the first NUL or at the size,
    // whichever comes first, and a null pointer stores nothing whatever size is given.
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
    // A cut is reported through the result as well as made: of 100 characters 49 are kept, this
    // type's capacity.
    EXPECT_EQ(dir.set(hundred.c_str(), 100), CCtiApiCtiLineDir::CCtiApiStringResult_Truncated);
    EXPECT_EQ(dir.length(), 49u);

    CCtiApiString_CaseSensitive<5> s("abc");
    // Three characters are held and room for two is left, so only d and e are appended.
    s += "defgh";
    EXPECT_STREQ(s, "abcde");
    s.reset();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s, "");
}

TEST(CtiApiString, CaseRulesOfComparisonAndHash)
{
    // A hash table needs both functors to agree: names that compare equal must hash equal, or a
    // lookup in the other case would search the wrong bucket.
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
            // Checked for equal pairs only, since different names are free to share a hash.
            EXPECT_EQ(hash(a), hash(b));
        }
    }
    EXPECT_EQ(hash(CCtiApiDeviceName("")), 0u);
    // 5h + c: "AB" = 65 * 5 + 66; a high byte adds a negative amount.
    EXPECT_EQ(hash(CCtiApiDeviceName("ab")), 65u * 5 + 66);
    // The byte 0xff counts as -1, so 5 * 0 - 1 wraps round to 4294967295.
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
    // Each byte holds its index plus one, so a byte left from this array can be told from a copied
    // or cleared one.
    for (int i = 0; i < 20; ++i) twenty[i] = static_cast<unsigned char>(i + 1);
    const unsigned char five[5] = {0xA, 0xB, 0xC, 0xD, 0xE};

    CCtiApiUserData target(twenty, 20);
    // Assignment copies the five source bytes and changes the length but leaves the rest, so
    // indexes 5 to 19 still hold 6 to 20.
    target = CCtiApiUserData(five, 5);
    EXPECT_EQ(target.length(), 5u);
    EXPECT_EQ(target.mData[0], 0xA);
    for (int i = 5; i < 20; ++i) EXPECT_EQ(target.mData[i], i + 1);

    // An empty source is the exception to that rule: it clears the old bytes as well as the
    // length.
    target = CCtiApiUserData();
    EXPECT_EQ(target.length(), 0u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(target.mData[i], 0);

    CCtiApiIpv6Addr address(twenty, 20);
    EXPECT_EQ(address.length(), 16u);
    EXPECT_TRUE(CCtiApiIpv6Addr(five, 5) == CCtiApiIpv6Addr(five, 5));
    // The first four bytes agree, so it is the length that makes these two unequal.
    EXPECT_FALSE(CCtiApiIpv6Addr(five, 5) == CCtiApiIpv6Addr(five, 4));
}

TEST(CtiApiByteArray, SecretBytesAreWipedOnResetAndDestruction)
{
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CCtiApiKeyData k(key, 16);
    k.reset();
    EXPECT_EQ(k.length(), 0u);
    // Walks the whole array and not just the 16 bytes that were set.
    for (unsigned char c : k.mData) EXPECT_EQ(c, 0);

    // After the destructor only the storage is read, never the ended object:
    // the secret's bytes must be gone from it. The length is no secret, and
    // an optimiser may drop a plain store into an object that is ending.
    alignas(CCtiApiPasswordString) unsigned char storage[sizeof(CCtiApiPasswordString)];
    std::memset(storage, 0xEE, sizeof(storage));   // padding is not ours to wipe
    auto* password = new (storage) CCtiApiPasswordString(reinterpret_cast<const unsigned char*>("hunter2"), 7);
    password->~CCtiApiPasswordString();
    // Starts at mData and so passes over whatever lies before it, such as the length. From there
    // to the end of the storage each byte must be 0, and the 0xEE fill shows up any that nobody
    // wrote.
    for (size_t i = offsetof(CCtiApiPasswordString, mData); i < sizeof(storage); ++i) ASSERT_EQ(storage[i], 0);

    alignas(CCtiApiSingleSignOnTicket) unsigned char ticketStorage[sizeof(CCtiApiSingleSignOnTicket)];
    // Filled with 0 this time, so bytes the ticket leaves alone already pass and the check turns
    // on the text it stored.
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
    // With false, a single non-ASCII character puts every character into the 0x form, the plain A
    // included. An all-ASCII name, as above, stays readable.
    EXPECT_EQ(accented.toUTF8(false), " 0xe9 0x41");
    // The literal is split because a \x escape takes in every hexadecimal digit that follows, and
    // A is one.
    EXPECT_EQ(accented.toUTF8(true), "\xc3\xa9" "A");
    CCtiApiUnicodeLineDirName emoji(L"\U0001F600");
    EXPECT_EQ(emoji.toUTF8(true), "\xf0\x9f\x98\x80");
    // Pre-filled with 1, so the 0 expected after the character must have been written as a
    // terminator.
    CTI_WCHAR_T wire[4] = {1, 1, 1, 1};
    emoji.assignToWCharString(wire);
    // Only the low 16 bits of 0x1F600 are kept, which leaves 0xF600.
    EXPECT_EQ(wire[0], 0xF600);
    EXPECT_EQ(wire[1], 0);
    EXPECT_TRUE(CCtiApiLoginUserId().toUTF8(false).empty());
    std::wstring long130(130, L'w');
    EXPECT_EQ(CCtiApiLoginUserId(long130.c_str()).length(), 128u);
    // Room for the two bytes of the accented letter and the terminator. The A no longer fits and
    // is left out, and no character is cut in half.
    char small[3];
    accented.assignToUTF8String(small, sizeof(small));
    EXPECT_STREQ(small, "\xc3\xa9");
}

// Device names hash and compare without regard to the case of A-Z, under
// any locale, and a node's numbered devices spread over their hash values.
TEST(CTIString, DeviceNamesFoldAsciiLettersOnlyAndNumberedNamesLandApart)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"SEP000000001001", "sep000000001001", true},
        {"SepAbC", "SEPaBc", true},
        {"SEP000000001001", "SEP000000001010", false},
        {"SEP1", "SEP1 ", false},
        {"SEP\xe9", "SEP\xc9", false},   // only A-Z have a case here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTIDeviceName(c.a) == CTIDeviceName(c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(CTIDB_DeviceNameEq()(c.a, c.b), c.same) << c.a << " " << c.b;
        if (c.same) {
            EXPECT_EQ(CTIDeviceNameHash()(CTIDeviceName(c.a)), CTIDeviceNameHash()(CTIDeviceName(c.b))) << c.a;
            EXPECT_EQ(CTIDB_DeviceNameHash()(c.a), CTIDB_DeviceNameHash()(c.b)) << c.a;
        }
    }

    constexpr int kDevices = 10000;
    std::set<uint32_t> names, rows;
    for (int i = 0; i < kDevices; ++i) {
        char name[24];
        // Five letters and ten digits make 15 characters, exactly what a device name holds. With a
        // longer prefix the last digits would be cut off and different devices would become one
        // name.
        std::snprintf(name, sizeof name, "SEPBE%010d", i);
        names.insert(CTIDeviceNameHash()(CTIDeviceName(name)));
        rows.insert(CTIDB_DeviceNameHash()(name));
    }
    // A sound 32-bit hash of 10,000 keys collides about once in a hundred runs.
    EXPECT_GE(names.size(), kDevices - 2u);
    // The sets keep distinct hashes only, so at least 9998 of the 10000 must differ, which leaves
    // room for two collisions.
    EXPECT_GE(rows.size(), kDevices - 2u);
}

TEST(CTIString, BoundedStoresAndStreamForm)
{
    EXPECT_EQ(CTIDeviceName("SEP0011223344556677").mString, "SEP001122334455");
    // The literal is split so that the digits after \0 are not read as part of an octal escape.
    // The string passes seven bytes, and the store stops at the NUL after three.
    CTILineDir withNul(std::string("123\0" "456", 7));
    EXPECT_EQ(withNul.length(), 3u);
    CTILineDir thirty(std::string(30, '5').c_str());
    // A count beyond the end is cut to what is there. A start equal to the length gives an empty
    // text, and one past it throws, the same rules as std::string::substr.
    EXPECT_EQ(thirty.SubStr(0, 100).length(), 30u);
    EXPECT_TRUE(thirty.SubStr(30, 5).isEmpty());
    EXPECT_THROW(thirty.SubStr(31, 5), std::out_of_range);
    EXPECT_EQ(CTISipUrlUser(std::string(120, 'u').c_str()).length(), 100u);
    EXPECT_TRUE(CTIDeviceName("abc") == CTIDeviceName("ABC"));
    EXPECT_FALSE(CTILineDir("abc") == CTILineDir("ABC"));
    EXPECT_EQ(CTIDeviceNameHash()(CTIDeviceName("abc")), CTIDeviceNameHash()(CTIDeviceName("ABC")));

    // The stream form is a four-byte length, low byte first, then the text. The rows announce
    // nothing, 40 bytes for a 15-character name, a text with a NUL inside, and 2147483647 bytes
    // when only five follow.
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
        // Starts with a value, so a row that reads nothing must still replace the old text.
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
    // The length word counts UTF-8 bytes and not characters: 2 + 1 + 2 = 5 for three letters.
    EXPECT_EQ(wout.str(), std::string("\x05\0\0\0" "\xc3\xa9t\xc3\xa9", 9));
    std::istringstream win(wout.str());
    CTIUnicodeLineDirName back;
    back.extract(win);
    EXPECT_EQ(back.mString, L"\u00e9t\u00e9");
    EXPECT_EQ(wide.toUTF8(false), " 0xe9 0x74 0xe9");
}

namespace {

// Bytes of a value's storage, capacity and terminator included.
template <class V>
std::string storageOf(const V& v)
{
    // Relies on mData being an array inside the object; for a pointer, sizeof would give the
    // pointer's own size.
    return std::string(reinterpret_cast<const char*>(v.mData), sizeof v.mData);
}
// An empty string counts as all zero too, because the search finds nothing.
bool allZero(const std::string& bytes) { return bytes.find_first_not_of('\0') == std::string::npos; }

template <class V>
void store(V& v, const std::string& text)
{
    // Asks whether the type has a byte setter, so one without it moves on to the next branch
    // instead of failing to compile. This branch passes the size along, while the other two pass a
    // terminated text that ends at its first NUL.
    if constexpr (requires { v.set(reinterpret_cast<const unsigned char*>(""), 0u); })
        v.set(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
    else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v.mData[0])>, wchar_t>)
        v = std::wstring(text.begin(), text.end()).c_str();
    else
        v = text.c_str();
}
// Turns a length in characters into a byte offset in the storage, which matters for wide strings,
// whose elements are wider than a byte.
template <class V>
size_t elementSize(const V& v)
{
    return sizeof v.mData[0];
}
template <class V>
std::string streamForm(const V& v)
{
    std::ostringstream out;
    v.insert(out);
    return out.str();
}

// Stores a value that fills the type and then a two-character one, and compares the result with an
// object that only ever held the short one. The lengths and the equality operator would not notice
// remains beyond the text, so storage and stream form are compared as well. The copy, the
// assignment and the clearing are then held to the same standard.
template <class V>
void checkShorterAfterLonger(const char* what)
{
    SCOPED_TRACE(what);
    const std::string longer(V::maxSize(), 'L'), shorter = "sh";
    V v;
    store(v, longer);
    store(v, shorter);
    V fresh;
    store(fresh, shorter);
    EXPECT_EQ(v.length(), shorter.size());
    EXPECT_TRUE(v == fresh);
    EXPECT_EQ(storageOf(v), storageOf(fresh));
    // The tail starts after the two characters: byte 2 for narrow types, byte 8 where a wide
    // character has four bytes.
    EXPECT_TRUE(allZero(storageOf(v).substr(shorter.size() * elementSize(v))));
    EXPECT_EQ(streamForm(v), streamForm(fresh));

    const V copy(v);
    EXPECT_TRUE(copy == v);
    EXPECT_EQ(storageOf(copy), storageOf(v));
    V assigned;
    // The target is filled to capacity first, so assignment also has a longer value to replace.
    store(assigned, longer);
    assigned = v;
    EXPECT_TRUE(assigned == fresh);

    v.clearHeld();
    EXPECT_EQ(v.length(), 0u);
    EXPECT_TRUE(allZero(storageOf(v)));
    EXPECT_TRUE(v == V());
}

}  // namespace

TEST(CtiApiValues, NothingOfALongerValueSurvivesAShorterOne)
{
    // One type of each kind. Plain byte arrays are not in the list: their assignment keeps the old
    // tail, as tested above, and the next test covers their set.
    checkShorterAfterLonger<CCtiApiString_CaseSensitive<64>>("case-sensitive string");
    checkShorterAfterLonger<CCtiApiString_CaseInSensitive<128>>("case-insensitive string");
    checkShorterAfterLonger<CCtiApiApplicationName>("long string");
    checkShorterAfterLonger<CCtiApiUnicodeString<50>>("wide string");
    checkShorterAfterLonger<CCtiApiSecretString<17>>("secret string");
    checkShorterAfterLonger<CCtiApiSecretByteArray<32>>("secret bytes");
}

TEST(CtiApiValues, ByteArraySetAfterALongerValueKeepsOnlyItsBytes)
{
    const std::string longer(1024, 'L');
    CCtiApiUserData v;
    store(v, longer);
    store(v, "ab");
    EXPECT_EQ(v.length(), 2u);
    // Unlike assignment, set clears what the longer value left, so zeros begin right after the two
    // bytes.
    EXPECT_TRUE(allZero(storageOf(v).substr(2)));
    EXPECT_EQ(streamForm(v), streamForm(CCtiApiUserData(reinterpret_cast<const unsigned char*>("ab"), 2)));
    v.reset();
    EXPECT_TRUE(allZero(storageOf(v)));
}

// Code that writes mData itself and says how far.
TEST(CtiApiValues, BytesReportedWrittenPastTheTextAreCleared)
{
    CCtiApiDeviceName name;
    // Ten bytes are copied: the three letters, a NUL and six more that the length does not cover.
    // noteWritten(10) tells the object about those six, so that reset can reach them.
    std::memcpy(name.mData, "dev\0hidden", 10);
    name.mLength = 3;
    name.noteWritten(10);
    EXPECT_TRUE(name == CCtiApiDeviceName("dev"));
    name.reset();
    EXPECT_TRUE(allZero(storageOf(name)));

    CCtiApiLoginUserId login;
    std::wmemcpy(login.mData, L"ab\0cd", 5);
    login.mLength = 2;
    // Counts elements and not bytes, just as wmemcpy does.
    login.noteWritten(5);
    login.clearHeld();
    EXPECT_TRUE(allZero(storageOf(login)));

    // A text written through the writable pointer is cleared whole, even
    // when its length was never set.
    CCtiApiApplicationName app;
    // The text lands at offset 100 with the length still 0, so neither the length nor a search for
    // the first NUL would lead to it. Handing out the writable pointer has to be enough for reset
    // to clear everything.
    std::strcpy(static_cast<char*>(app) + 100, "far");
    app.reset();
    EXPECT_TRUE(allZero(storageOf(app)));
}

namespace {

// A secret written through its pointer with bytes after a NUL, or past its
// length, in each of the ways a caller can reach its storage.
struct SecretFill {
    const char* what;
    // Plain function pointers, which the lambdas below convert to because they capture nothing.
    void (*fill)(CCtiApiSingleSignOnTicket&, CCtiApiPasswordString&);
};
const SecretFill kSecretFills[] = {
    {"pointers",
     [](CCtiApiSingleSignOnTicket& t, CCtiApiPasswordString& p) {
         char* raw = t;
         // Twelve bytes: two letters, a NUL, and nine more that a wipe guided by the text's end
         // would miss.
         std::memcpy(raw, "tk\0after-nul", 12);
         std::memcpy(p.get() + 900, "far-bytes", 9);
     }},
    {"stores then pointers",
     [](CCtiApiSingleSignOnTicket& t, CCtiApiPasswordString& p) {
         t = "ticket";
         // The six letters and their NUL take indexes 0 to 6, so this starts just behind the
         // terminator.
         std::memcpy(static_cast<char*>(t) + 7, "hidden", 6);
         p.set(reinterpret_cast<const unsigned char*>("pw"), 2);
         unsigned char* raw = p;
         std::memcpy(raw + 2, "tail", 4);
     }},
    {"longer then shorter",
     [](CCtiApiSingleSignOnTicket& t, CCtiApiPasswordString& p) {
         t.set(std::string(5000, 'T').c_str(), 5000);
         // One character replaces a very long text, so the wipe has to cover what the earlier
         // store used and not only the current length.
         t.set("s", 1);
         p.set(reinterpret_cast<const unsigned char*>(std::string(1000, 'P').data()), 1000);
         CCtiApiPasswordString shorter(reinterpret_cast<const unsigned char*>("p"), 1);
         p = shorter;
     }},
    {"mData reported",
     [](CCtiApiSingleSignOnTicket& t, CCtiApiPasswordString& p) {
         std::memcpy(t.mData, "x\0secret", 8);
         t.mLength = 1;
         t.noteWritten(8);
         std::memcpy(p.mData, "secret", 6);
         // The length admits two of the six bytes; the report that follows accounts for the other
         // four.
         p.mLength = 2;
         p.noteWritten(6);
     }},
};

}  // namespace

TEST(CtiApiValues, SecretsWrittenThroughTheirStorageAreWipedWhole)
{
    // Each way of filling meets three ways of ending: cleared at once, reused and then cleared,
    // and destroyed. Each block makes its own pair of objects, so no wipe can profit from an
    // earlier one.
    for (const SecretFill& f : kSecretFills) {
        SCOPED_TRACE(f.what);
        {
            auto t = std::make_unique<CCtiApiSingleSignOnTicket>();
            auto p = std::make_unique<CCtiApiPasswordString>();
            f.fill(*t, *p);
            t->clear();
            p->reset();
            EXPECT_TRUE(allZero(storageOf(*t)));
            EXPECT_TRUE(allZero(storageOf(*p)));
        }
        {
            // Reused: a new value, then cleared.
            auto t = std::make_unique<CCtiApiSingleSignOnTicket>();
            auto p = std::make_unique<CCtiApiPasswordString>();
            f.fill(*t, *p);
            *t = "n";
            // A one-byte value must not make the object forget how far the earlier bytes reached,
            // or clearHeld would stop too soon.
            p->set(reinterpret_cast<const unsigned char*>("n"), 1);
            t->clearHeld();
            p->clearHeld();
            EXPECT_TRUE(allZero(storageOf(*t)));
            EXPECT_TRUE(allZero(storageOf(*p)));
        }
        {
            // Destroyed: only the storage is read afterwards.
            alignas(CCtiApiSingleSignOnTicket) static unsigned char ts[sizeof(CCtiApiSingleSignOnTicket)];
            alignas(CCtiApiPasswordString) static unsigned char ps[sizeof(CCtiApiPasswordString)];
            auto* t = new (ts) CCtiApiSingleSignOnTicket();
            auto* p = new (ps) CCtiApiPasswordString();
            f.fill(*t, *p);
            t->~CCtiApiSingleSignOnTicket();
            p->~CCtiApiPasswordString();
            // The offsets are needed because the ended objects may not be asked for mData; the
            // check reads their storage from there to the end.
            const size_t to = offsetof(CCtiApiSingleSignOnTicket, mData), po = offsetof(CCtiApiPasswordString, mData);
            EXPECT_TRUE(allZero(std::string(reinterpret_cast<const char*>(ts) + to, sizeof ts - to)));
            EXPECT_TRUE(allZero(std::string(reinterpret_cast<const char*>(ps) + po, sizeof ps - po)));
        }
    }
}

// A bounded string's text reaches the client's string as it stands, cut at
// the client's capacity, with nothing of a longer value left behind; a copy
// of a bounded string holds its text whole.
TEST(CtiApiValues, ABoundedTextIsTakenWholeWithoutBeingMeasuredAgain)
{
    // The text passes through two limits, the bounded string's and then the client's 15
    // characters. The 49-character row fills the first and is cut by the second.
    struct Case {
        std::string text;
        std::string kept;   // by a 15-character client string
    } cases[] = {
        {"", ""},
        {"1001", "1001"},
        {std::string(15, 'n'), std::string(15, 'n')},
        {std::string(49, 'd'), std::string(15, 'd')},
        {std::string("12\0" "34", 5), "12"},   // the server's store stops at the NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const CTILineDir server(c.text);
        const CTILineDir copied(server);
        CTILineDir assigned("old text, longer than the new");
        assigned = server;
        EXPECT_EQ(copied.str(), server.str());
        EXPECT_EQ(assigned.str(), server.str());

        CCtiApiString_CaseSensitive<15> client;
        // Fills the client to its last character first, so a short text such as 1001 has 11 old
        // letters behind it that must be gone.
        client.setWhole(std::string(15, 'L').c_str(), 15);
        // The length is handed over with the pointer, and the client still has to cut it at its
        // own capacity: 49 comes in and 15 stay.
        client.setWhole(server.str().data(), server.length());
        CCtiApiString_CaseSensitive<15> fresh(c.kept.c_str());
        EXPECT_EQ(client.length(), c.kept.size());
        EXPECT_STREQ(client.c_str(), c.kept.c_str());
        // Comparing storage and stream form with a client that held nothing else shows remains
        // that the length and the text comparison would pass over.
        EXPECT_EQ(storageOf(client), storageOf(fresh));
        EXPECT_EQ(streamForm(client), streamForm(fresh));
    }
}
