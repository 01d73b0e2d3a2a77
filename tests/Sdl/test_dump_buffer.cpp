/*
 * Checks how SdlDumpDataBuffer formats numbers, hex and text into a fixed area, and what it does
 * when the room runs out. Most tests hand their appends to fill(), which runs them on a fresh
 * buffer, checks the bounds and the bookkeeping, and returns a copy of the result to compare with
 * a table of expected texts. The zero-sized and null areas are tested directly, without that
 * helper.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "Sdl/runtime/SdlDumpDataBuffer.h"

namespace {

// Holds a copy of the text, because the area and the buffer that fill() works on are gone when it
// returns.
struct Filled {
    std::string text;
    int count;
    int room;
};

// Runs the appends in an area of the given size, checks that nothing past it
// is touched and that count and room agree with what was written.
Filled fill(int size, const std::function<void(SdlDumpDataBuffer&)>& appends, bool hex = false)
{
    // Four guard characters follow the area: for size 5 the string has 9, the buffer is told of 5,
    // and the last 4 must still be "#" after the appends.
    std::string area(static_cast<size_t>(size) + 4, '#');
    SdlDumpDataBuffer b(area.data(), size);
    // Set before the appends run, since it decides how addData writes numbers.
    b.mHex = hex;
    appends(b);
    EXPECT_EQ(area.substr(static_cast<size_t>(size)), "####");
    EXPECT_EQ(b.count(), static_cast<int>(b.text().size()));
    EXPECT_EQ(b.count() + b.room(), size);
    EXPECT_EQ(b.head(), b.text().data());
    return {std::string(b.text()), b.count(), b.room()};
}

}  // namespace

TEST(SdlDumpDataBuffer, NumbersInDecimal)
{
    // The width is a minimum that counts the sign: -5 in width 3 gives "-05", while 123456 in
    // width 2 keeps all its digits. LONG_MIN is here because its positive counterpart does not fit
    // a long. The expected texts need a 64-bit long.
    struct Case { long value; int width; const char* expected; } cases[] = {
        {0, 0, "0"},
        {7, 0, "7"},
        {999, 0, "999"},
        {1000, 0, "1000"},
        {-5, 3, "-05"},
        {-5, 0, "-5"},
        {42, 5, "00042"},
        {123456, 2, "123456"},
        {LONG_MAX, 0, "9223372036854775807"},
        {LONG_MIN, 0, "-9223372036854775808"},
        {5000000000L, 12, "005000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill(40, [&](SdlDumpDataBuffer& b) { b.addData(c.value, c.width); }).text, c.expected) << c.value;
        // Values outside the range of int would change in the cast, so only the others also go
        // through the int overload.
        if (c.value >= INT_MIN && c.value <= INT_MAX) {
            EXPECT_EQ(fill(40, [&](SdlDumpDataBuffer& b) { b.addData(static_cast<int>(c.value), c.width); }).text,
                      c.expected)
                << c.value;
        }
    }
    // The largest unsigned values would come out as -1 if they were taken as signed.
    EXPECT_EQ(fill(40, [](SdlDumpDataBuffer& b) { b.addData(4294967295u, 0); }).text, "4294967295");
    EXPECT_EQ(fill(40, [](SdlDumpDataBuffer& b) { b.addData(ULONG_MAX, 0); }).text, "18446744073709551615");
    EXPECT_EQ(fill(40, [](SdlDumpDataBuffer& b) { b.uLongToA(12UL, 4); }).text, "0012");
}

TEST(SdlDumpDataBuffer, NumbersInHexadecimal)
{
    // In hex a width other than 0 asks for leading zeros and is not a digit count: 31 with width 1
    // gives 8 digits. The padding goes by the value, so 0xabcUL also gets 8 digits, while
    // 0x123456789a, which needs 10, is filled up to 16. Zero stays a single "0" even with width 5.
    struct Case { std::function<void(SdlDumpDataBuffer&)> append; const char* expected; } cases[] = {
        {[](SdlDumpDataBuffer& b) { b.addData(31, 0); }, "1f"},
        {[](SdlDumpDataBuffer& b) { b.addData(31, 1); }, "0000001f"},
        {[](SdlDumpDataBuffer& b) { b.addData(-1, 0); }, "ffffffff"},
        {[](SdlDumpDataBuffer& b) { b.addData(0, 5); }, "0"},
        {[](SdlDumpDataBuffer& b) { b.addData(0x100u, 0); }, "100"},
        {[](SdlDumpDataBuffer& b) { b.addData(0xabcUL, 1); }, "00000abc"},
        {[](SdlDumpDataBuffer& b) { b.addData(0x123456789aL, 0); }, "123456789a"},
        {[](SdlDumpDataBuffer& b) { b.addData(0x123456789aL, 1); }, "000000123456789a"},
        {[](SdlDumpDataBuffer& b) { b.addData(-1L, 0); }, "ffffffffffffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(40, c.append, true).text, c.expected);

    // hexDump writes hex without mHex, which fill() leaves off here.
    struct Raw { unsigned value; int width; const char* expected; } raw[] = {
        {0, 0, "0"}, {0, 1, "0"}, {0x0a0b0c, 0, "a0b0c"}, {0x0a0b0c, 1, "000a0b0c"}, {0x80000000u, 0, "80000000"},
    };
    for (const Raw& r : raw) EXPECT_EQ(fill(40, [&](SdlDumpDataBuffer& b) { b.hexDump(r.value, r.width); }).text, r.expected);
}

TEST(SdlDumpDataBuffer, HexDumpOfBytesRunsFromTheTopByteDown)
{
    // The first pointer is the top byte and the second the last one written. Without padding,
    // leading zeros go digit by digit, so 00 04 56 78 gives "45678"; a top below the bottom gives
    // nothing.
    unsigned char bytes[4] = {0x78, 0x56, 0x04, 0x00};   // 0x00045678 little-endian
    EXPECT_EQ(fill(20, [&](SdlDumpDataBuffer& b) { b._hexDump(bytes + 3, bytes, 0); }).text, "45678");
    EXPECT_EQ(fill(20, [&](SdlDumpDataBuffer& b) { b._hexDump(bytes + 3, bytes, 1); }).text, "00045678");
    EXPECT_EQ(fill(20, [&](SdlDumpDataBuffer& b) { b._hexDump(bytes + 1, bytes, 0); }).text, "5678");
    EXPECT_EQ(fill(20, [&](SdlDumpDataBuffer& b) { b._hexDump(bytes, bytes + 1, 0); }).text, "");
}

TEST(SdlDumpDataBuffer, TextWithLengthAndWidth)
{
    // Length 0 takes the whole text, and width pads with blanks on the right without cutting:
    // "abcdef" with length 2 and width 4 gives "ab  ", leaving 16 of 20. A null text counts as
    // empty, so only its padding is written.
    struct Case { int size; const char* text; int length; int width; const char* expected; int room; } cases[] = {
        {20, "abc", 0, 0, "abc", 17},
        {20, "abc", 0, 6, "abc   ", 14},
        {20, "abcdef", 2, 4, "ab  ", 16},
        {20, "abc", 0, 2, "abc", 17},
        {3, "abcdef", 0, 0, "abc", 0},       // longer than the room: fills to the last character
        {5, "abc", 0, 8, "abc  ", 0},        // padding does not fit: the rest of the room is blank
        {20, nullptr, 0, 3, "   ", 17},
    };
    for (const Case& c : cases) {
        Filled f = fill(c.size, [&](SdlDumpDataBuffer& b) { b.addData(c.text, c.length, c.width); });
        EXPECT_EQ(f.text, c.expected) << c.text;
        EXPECT_EQ(f.room, c.room) << c.text;
    }
    const unsigned char bytes[] = "xyz";
    EXPECT_EQ(fill(10, [&](SdlDumpDataBuffer& b) { b.addData(bytes, 2, 0); }).text, "xy");
    EXPECT_EQ(fill(4, [](SdlDumpDataBuffer& b) { b.addData(std::string("hello")); }).text, "hell");
    EXPECT_EQ(fill(4, [](SdlDumpDataBuffer& b) { b.addData('a'); b.addData(std::string("bc")); }).text, "abc");
}

TEST(SdlDumpDataBuffer, FullBufferTakesNothingMore)
{
    // The first append offers 8 characters for 5 places and fills the area; the four after it, one
    // per kind of append, must change nothing.
    Filled f = fill(5, [](SdlDumpDataBuffer& b) {
        b.addData("abcdefgh");
        b.addData('x');
        b.addData(7, 0);
        b.addData(std::string("more"));
        b.hexDump(0xffu, 0);
    });
    EXPECT_EQ(f.text, "abcde");
    EXPECT_EQ(f.room, 0);
    EXPECT_EQ(f.count, 5);
}

TEST(SdlDumpDataBuffer, NumberThatDoesNotFitLeavesTheRoomBlank)
{
    // After "ab" a room of 6 is left. The five digits of 12345 fit and leave one place. For -12345
    // the sign goes in first, so five digits meet a room of five and are blanked, while the sign
    // stays.
    struct Case { int size; long value; int width; const char* expected; } cases[] = {
        {8, 123456, 3, "ab      "},   // 6 digits + width 3 against a room of 6
        {8, 12345, 0, "ab12345"},
        {8, 123456, 0, "ab      "},   // digits equal to the room do not fit
        {8, -12345, 0, "ab-     "},
    };
    for (const Case& c : cases) {
        Filled f = fill(c.size, [&](SdlDumpDataBuffer& b) {
            b.addData("ab");
            b.addData(c.value, c.width);
        });
        EXPECT_EQ(f.text, c.expected) << c.value;
    }
}

TEST(SdlDumpDataBuffer, ZeroSizedAreaWritesNothing)
{
    // With size 0 even this one character lies outside the area, so a single write would show.
    char c = '#';
    SdlDumpDataBuffer b(&c, 0);
    b.addData("abc");
    b.addData(5, 0);
    b.addData('x');
    EXPECT_EQ(c, '#');
    EXPECT_EQ(b.count(), 0);
    // A null area counts as having no room, whatever size is given with it.
    SdlDumpDataBuffer none(nullptr, 10);
    none.addData("abc");
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.room(), 0);
}
