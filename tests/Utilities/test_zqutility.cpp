// Bounded copies, UTF-8, XML escaping, look-ups and the monitored-table registry.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Utilities/ZQUtf8.h"
#include "Utilities/ZQUtility.h"

TEST(ZQUtility, BoundedCopyAndAppend)
{
    struct Case {
        const char* source;
        int size;
        int result;
        const char* stored;
    } copies[] = {
        {"abc", 1, 0, ""},
        {"abc", 4, 3, "abc"},
        {"abcd", 4, 3, "abc"},
        {"", 4, 0, ""},
    };
    for (const Case& c : copies) {
        char out[8] = "zzzzzzz";
        EXPECT_EQ(ZQUtility::safeStrCpy(out, c.source, c.size), c.result);
        EXPECT_STREQ(out, c.stored);
    }
    char untouched[4] = "xyz";
    EXPECT_EQ(ZQUtility::safeStrCpy(untouched, nullptr, 4), 0);
    EXPECT_EQ(ZQUtility::safeStrCpy(untouched, "a", 0), 0);
    EXPECT_STREQ(untouched, "xyz");
    wchar_t wide[3];
    EXPECT_EQ(ZQUtility::safeStrCpy(wide, L"abc", 3), 2);
    EXPECT_EQ(std::wstring(wide), L"ab");

    struct Append {
        const char* start;
        const char* source;
        int result;
        const char* stored;
    } appends[] = {
        {"abc", "de", 2, "abcde"},
        {"abcdefg", "x", 0, "abcdefg"},   // already size - 1
        {"abc", "", 0, "abc"},
        {"abcde", "xyz", 2, "abcdexy"},
    };
    for (const Append& a : appends) {
        char out[8];
        std::strcpy(out, a.start);
        EXPECT_EQ(ZQUtility::safeStrCat(out, a.source, 8), a.result);
        EXPECT_STREQ(out, a.stored);
    }
}

TEST(ZQUtility, LenientUtf8Decoding)
{
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"plain", L"plain"},
        {"\xc3\xa9", L"\u00e9"},
        {"\xc3", L"\u00c3"},
        {"\xc3" "A", L"\u00c3" L"A"},
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
        {"\xe2\x82", L"\u00e2\u0082"},
        {"\x80z", L"\u0080z"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZQUtility::convertToUCS2(c.bytes), c.wide);

    wchar_t out[4] = {L'q', L'q', L'q', L'q'};
    ZQUtility::convertUTF8toUCS2(out, "abc", 1);
    EXPECT_EQ(out[0], L'\0');
    ZQUtility::convertUTF8toUCS2(out, "\xc3\xa9" "abc", 4);
    EXPECT_EQ(std::wstring(out), L"\u00e9ab");
    char narrow[3];
    ZQUtility::convertUCS2toUTF8(narrow, L"\u00e9x", 2);   // cut inside the character
    EXPECT_STREQ(narrow, "\xc3");
}

TEST(ZQUtf8, StrictConversion)
{
    EXPECT_EQ(ZQUtf8::toUTF8(L"A\u00e9\U0001F600"), "A\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(ZQUtf8::toUTF8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(ZQUtf8::toUTF8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"A\xc3\xa9\xf0\x9f\x98\x80", L"A\u00e9\U0001F600"},
        {"\xc3", L"\uFFFD"},
        {"\xc0\x80", L"\uFFFD\uFFFD"},            // overlong NUL
        {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xe2\x82" "x", L"\uFFFDx"},             // cut short
        {"\xff", L"\uFFFD"},
        {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},   // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(ZQUtf8::toUCS2(c.bytes), c.wide);
}

TEST(ZQUtility, XmlEscaping)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&b", "a&amp;b"},
        {"&lt;", "&lt;"},
        {"&amp;x", "&amp;x"},
        {"&ltx;", "&amp;ltx;"},
        {"<'\">", "&lt;&apos;&quot;&gt;"},
        {"&abcdefgh;", "&amp;abcdefgh;"},
        {"&quot", "&amp;quot"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZQUtility::escapeXMLString(c.in), c.out) << c.in;
    EXPECT_TRUE(ZQUtility::isXMLEscapedSymbols("&apos;"));
    EXPECT_FALSE(ZQUtility::isXMLEscapedSymbols("&apos"));
}

TEST(ZQUtility, RedirectReasonsAndLocales)
{
    for (unsigned r : {303u, 319u, 335u, 351u, 399u, 401u, 402u, 403u, 415u})
        EXPECT_TRUE(ZQUtility::isMobilityRelatedRedirectReason(r)) << r;
    for (unsigned r : {0u, 302u, 400u, 404u, 416u}) EXPECT_FALSE(ZQUtility::isMobilityRelatedRedirectReason(r)) << r;
    EXPECT_EQ(ZQUtility::getLngGrp(USER_LOCALE_ENGLISH_UNITED_STATES), -1);
}

TEST(ZQUtility, MonitoredTableRegistry)
{
    std::vector<std::pair<int, std::string>> lines;
    ZQUtility::setTraceSink([&lines](int mask, const std::string& line) { lines.emplace_back(mask, line); });

    ZQUtility::decrementDVNXTableSize(CC_TRANS, 1);
    EXPECT_EQ(ZQUtility::getDVNXTableSize(CC_TRANS), 0);
    ZQUtility::incrementDVNXTableSize(CC_TRANS, 3);
    ZQUtility::setDVNXTableElementSize(CC_TRANS, 10);
    ZQUtility::incrementDVNXTableSize(LOC_ENTRY, 2);
    EXPECT_TRUE(lines.empty());
    ZQUtility::incrementDVNXTableSize(static_cast<MonitorTableType>(70), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 0x0FFFFFFF);
    EXPECT_EQ(lines[0].second, "incrementDVNXTableSize - ERROR: Invalid MonitorTableType (70)");

    lines.clear();
    ZQUtility::dumpDVNXTableList();
    ASSERT_EQ(lines.size(), 3u + 70u + 1u);
    EXPECT_EQ(lines[3].second, "DA_LOCALREG                            |     0        |     0         ");
    EXPECT_EQ(lines[3 + LOC_ENTRY].second, "LOC_ENTRY                              |     2        |  NOT COMPUTED ");
    EXPECT_EQ(lines[3 + CC_TRANS].second, "CC_TRANS                               |     3        |     30        ");
    EXPECT_EQ(lines.back().second, std::string(70, '-'));
    EXPECT_STREQ(ZQUtility::getDVNXTableName(CC_SS_MANAGER), "CC_SS_MANAGER");
    ZQUtility::setTraceSink(nullptr);
}
