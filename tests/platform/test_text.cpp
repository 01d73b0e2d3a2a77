/*
 * Checks the conversions between UTF-8, wide text and UTF-16, the parsing of integers, and the SQL
 * text helpers that split scripts, replace markers, rename functions and quote literals. The
 * larger sets of cases run from tables, where a failed check prints its case and the loop goes on.
 * The tests share no state and open no database.
 */
#include <gtest/gtest.h>

#include "platform/dbl/DblUtil.h"
#include "platform/dbl/SqlText.h"

namespace {

using dbl::util::toUCS2;
using dbl::util::toUTF8;

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConversion, WideAndUtf8RoundTrip)
{
    // The last two cases hold one wchar_t each, so the table relies on a 32-bit wchar_t: 16 bits
    // would cut 0x1D11E to 0xD11E.
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"ascii", "Plexor 1001", L"Plexor 1001"},
        {"e acute", "caf\xC3\xA9", L"caf\u00E9"},
        {"euro sign", "\xE2\x82\xAC", L"\u20AC"},
        {"outside the BMP", "\xF0\x9D\x84\x9E", std::wstring(1, static_cast<wchar_t>(0x1D11E))},
        {"largest scalar", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUCS2(c.utf8), c.wide) << c.name;
        EXPECT_EQ(toUTF8(c.wide), c.utf8) << c.name;
    }
}

TEST(TextConversion, IllFormedUtf8GivesOneReplacementPerBadByte)
{
    const std::wstring R(1, dbl::util::kReplacementChar);
    // A sequence cut off at the end counts by bytes too: E2 82 gives two replacements, not one. A
    // lead byte does not swallow the byte after it, so the parenthesis after C3 stays. The NUL
    // case needs explicit lengths, since a plain literal would end at the NUL.
    const Utf8Case cases[] = {
        {"stray continuation", "a\x80z", L"a" + R + L"z"},
        {"invalid lead byte", "\xFF", R},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong three-byte", "\xE0\x80\xAF", R + R + R},
        {"surrogate half", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"cut-off at end", "x\xE2\x82", L"x" + R + R},
        {"lead byte then ascii", "\xC3(", R + L"("},
        {"embedded NUL kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toUCS2(c.utf8), c.wide) << c.name;
}

TEST(TextConversion, WideValuesThatAreNoCharacterEncodeAsReplacement)
{
    const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)};
    EXPECT_EQ(toUTF8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(toUTF8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(toUCS2(static_cast<const char*>(nullptr)), L"");
}

TEST(TextConversion, Utf16FormsPairSurrogates)
{
    // The literal is split because a hex escape would take the following e as another digit.
    // 0x1D11E less 0x10000 is 0xD11E: its upper bits 0x34 give D834, its low ten bits 0x11E give
    // DD1E.
    EXPECT_EQ(dbl::util::toUTF16("\xF0\x9D\x84\x9E" "e"), (std::u16string{0xD834, 0xDD1E, u'e'}));
    EXPECT_EQ(dbl::util::fromUTF16(std::u16string{0xD834, 0xDD1E}), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(dbl::util::fromUTF16(std::u16string{0xDD1E, u'a'}), "\xEF\xBF\xBD" "a");
}

TEST(TextConversion, IntegersAreStrictlyDecimal)
{
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"0", true, 0}, {"42", true, 42}, {" -17 ", true, -17}, {"+5", true, 5},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"", false, 0}, {" ", false, 0}, {"12abc", false, 0}, {"1.5", false, 0}, {"0x10", false, 0},
        {"+-1", false, 0}, {"--1", false, 0}, {"1 2", false, 0}, {"9223372036854775808", false, 0},
        {"4; DROP TABLE Device", false, 0},
    };
    for (const auto& c : cases) {
        // The value is compared only for accepted texts, so what a refusal leaves in v is not
        // pinned.
        long long v = -99;
        EXPECT_EQ(dbl::util::parseInteger(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SqlText, ScriptsSplitOnlyOutsideQuotesAndComments)
{
    const auto parts = dbl::sql::splitStatements(
        "CREATE TABLE a (x INTEGER); -- a comment; still comment\n"
        "INSERT INTO a VALUES ('semi;colon', 'it''s');/* block; */\n ;  \n"
        "SELECT \"odd;name\" FROM a");
    // The lone semicolon after the block comment adds no empty statement, and the last statement
    // counts without one. This must be an ASSERT, as the indexes below need three parts.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "CREATE TABLE a (x INTEGER)");
    EXPECT_NE(parts[1].find("'semi;colon', 'it''s'"), std::string::npos);
    EXPECT_NE(parts[2].find("\"odd;name\""), std::string::npos);
}

TEST(SqlText, MarkersAndFunctionNamesAreFoundOutsideQuotesOnly)
{
    // Markers count from 1, and those in quotes or comments take no number.
    const auto rendered = dbl::sql::replaceMarkers("SELECT '?' , ? FROM t WHERE a = ? -- ?\n",
                                                   [](int i) { return "<" + std::to_string(i) + ">"; });
    EXPECT_EQ(rendered, "SELECT '?' , <1> FROM t WHERE a = <2> -- ?\n");

    // The name matches in either case and only as a whole, so my_lowerx stays.
    EXPECT_EQ(dbl::sql::renameFunction("WHERE MY_LOWER (Name) = my_lower(?) AND x = 'my_lower(' AND my_lowerx(y)",
                                       "my_lower", "lower"),
              "WHERE lower (Name) = lower(?) AND x = 'my_lower(' AND my_lowerx(y)");
    EXPECT_EQ(dbl::sql::quoteLiteral("O'Brien"), "'O''Brien'");
}

} // namespace
