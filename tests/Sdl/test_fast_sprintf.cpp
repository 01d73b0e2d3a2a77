/*
 * Checks a printf-style formatter that writes into a caller's buffer of a stated size, and the
 * free functions that dump numbers and classify conversions. Most tests walk a table through the
 * local format() helper, which checks the returned length and the bytes past the buffer for each
 * case, so the tables need only name the text. The first tests give ample room and look at the
 * text alone; the later ones shrink the room to the byte where a conversion is cut or dropped. The
 * last ones call the building blocks directly, and their results explain several texts expected
 * earlier.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "Sdl/runtime/FastSprintfBuf.h"

namespace {

// The formats come from tables, so the compiler does not check them against
// the arguments: each table holds one argument type.
std::string format(int size, const char* fmt, ...)
{
    // The eight extra bytes are a guard, and the '#' fill makes a missing terminator visible as
    // stray characters. The size must be at least 1, since the length check below counts on a
    // terminator having been written.
    std::string buffer(static_cast<size_t>(size) + 8, '#');
    FastSprintfBuf b(buffer.data(), size);
    va_list args;
    va_start(args, fmt);
    int n = b.FAST_vsnprintf(fmt, args);
    va_end(args);
    // The result is the length really written, after any cut or drop, unlike the C library's
    // vsnprintf, which returns the length the whole text would have had.
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.c_str()))) << fmt;
    // nothing past the buffer is touched
    EXPECT_EQ(buffer.substr(static_cast<size_t>(size)), std::string(8, '#')) << fmt;
    // Building the result from the C string ends it at the first terminator, which leaves out the
    // guard and the unused fill.
    return buffer.c_str();
}

}  // namespace

TEST(FastSprintf, IntegerConversions)
{
    // INT_MIN has no positive int counterpart, so its digits cannot come from a plain negation.
    // The length modifiers keep the low bits: 65537 is 0x10001, so %hd prints 1, and 0x1ff under
    // %hhx prints ff. With zero padding the sign comes first and counts in the width: -42 in %06d
    // is "-00042", six characters.
    struct Case { const char* fmt; int value; const char* expected; } cases[] = {
        {"%d", INT_MIN, "-2147483648"},
        {"%d", 0, "0"},
        {"%i", 1234567, "1234567"},
        {"%d", 1000, "1000"},
        {"%d", 999, "999"},
        {"%u", -1, "4294967295"},
        {"%08x", 255, "000000ff"},
        {"%8X", 255, "      FF"},
        {"%6d", -42, "   -42"},
        {"%06d", -42, "-00042"},
        {"%2d", 12345, "12345"},
        {"%x", 0, "0"},
        {"%x", -1, "ffffffff"},
        {"%X", 0xabc, "ABC"},
        {"%o", 8, "10"},
        {"%o", 0, "0"},
        {"%o", -1, "37777777777"},
        {"%c", 'A', "A"},
        {"[%c]", 0x141, "[A]"},
        {"%-5d|", 7, "7    |"},
        {"%+d", 7, "+7"},
        {"%5c|", 'z', "    z|"},
        {"%hd", 65537, "1"},
        {"%hhx", 0x1ff, "ff"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(64, c.fmt, c.value), c.expected) << c.fmt;
}

TEST(FastSprintf, LongConversionsUseTheNative64BitWidth)
{
    // Most values need more than 32 bits, so a conversion that read an int would print other
    // digits. 1L << 63 sets bit 63, which is 21 groups of three bits above bit 0: a 1 and 21 zeros
    // in octal.
    struct Case { const char* fmt; long value; const char* expected; } cases[] = {
        {"%ld", LONG_MIN, "-9223372036854775808"},
        {"%ld", 5000000000L, "5000000000"},
        {"%li", -5000000000L, "-5000000000"},
        {"%lu", -1L, "18446744073709551615"},
        {"%lx", 0x123456789abcdefL, "123456789abcdef"},
        {"%lX", -1L, "FFFFFFFFFFFFFFFF"},
        {"%lo", 1L << 63, "1000000000000000000000"},
        {"%20ld", -5000000000L, "         -5000000000"},
        {"%018lx", 0x1ffffffffL, "0000000001ffffffff"},
        {"%-12ld|", 5000000000L, "5000000000  |"},
        {"%lld", LONG_MAX, "9223372036854775807"},
        {"%llx", 0x1ffffffffL, "1ffffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(64, c.fmt, c.value), c.expected) << c.fmt;
}

TEST(FastSprintf, PointerPrintsAllItsBits)
{
    // The address is only printed, never read through, and has bits above the low 32. Its expected
    // text comes from the C library because the form of %p is left to the implementation.
    void* p = reinterpret_cast<void*>(0x7fff12345678UL);
    char expected[64];
    std::snprintf(expected, sizeof expected, "<%p>", p);
    EXPECT_EQ(format(64, "<%p>", p), expected);
}

TEST(FastSprintf, StringsAndOtherConversions)
{
    // An unknown letter loses its flags and width but is itself printed. An unsupported conversion
    // leaves the rest of the format as plain text with the marker at its end. For '*' and '$' the
    // '%' is missing too; these are the forms for which getConversionSpecifier returns null.
    struct Case { const char* fmt; const char* value; const char* expected; } cases[] = {
        {"%s", "abc", "abc"},
        {"[%s]", nullptr, "[(null)]"},
        {"%5s|", "ab", "   ab|"},
        {"%-4s|", "ab", "ab  |"},
        {"%.2s", "abcdef", "ab"},
        {"100%%", nullptr, "100%"},
        {"%5q", nullptr, "%q"},
        {"%-08.3q", nullptr, "%q"},
        {"50%", nullptr, "50%"},
        {"a %Lf b", nullptr, "a %Lf b<FORMAT NOT SUPPORTED"},
        {"x %zu y", nullptr, "x %zu y<FORMAT NOT SUPPORTED"},
        {"w %ls", nullptr, "w %ls<FORMAT NOT SUPPORTED"},
        {"n %n", nullptr, "n %n<FORMAT NOT SUPPORTED"},
        {"s %*d", nullptr, "s *d<FORMAT NOT SUPPORTED"},
        {"t %1$d", nullptr, "t 1$d<FORMAT NOT SUPPORTED"},
        {"%lq", nullptr, "%lq"},
        {"%hq", nullptr, "%hq"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(64, c.fmt, c.value), c.expected) << c.fmt;
}

TEST(FastSprintf, FloatingPointGoesToTheCLibrary)
{
    struct Case { const char* fmt; double value; const char* expected; } cases[] = {
        {"%.2f", 3.14159, "3.14"},
        {"%e", 1.5, "1.500000e+00"},
        {"[%8.3g]", 0.5, "[     0.5]"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(64, c.fmt, c.value), c.expected) << c.fmt;
}

TEST(FastSprintf, ArgumentsAreConsumedInOrderAcrossPaths)
{
    char buf[128];
    // Doubles and strings stand between the integers, so an argument left unread, or read twice,
    // on one path would shift the values printed after it.
    int n = FastSprintfBuf::FAST_snprintf(buf, sizeof buf, "%d %s %lld %.1f %ld %c %x", -1, "two", 3LL, 4.0, 5L,
                                          '6', 7u);
    EXPECT_STREQ(buf, "-1 two 3 4.0 5 6 7");
    EXPECT_EQ(n, 18);
}

TEST(FastSprintf, SmallRoomCutsOrDropsConversions)
{
    // A dropped conversion writes nothing and does not end the output. The sign uses up room: -5
    // in 13 bytes leaves 12 for the digits, one too few. A width needs one byte more than itself
    // for the terminator, so %5d fits in 6. In "a%3dc" with 5 bytes, the 'a' leaves 4, the field
    // takes 3, and the 'c' is lost.
    struct Case { int size; const char* fmt; int value; const char* expected; } cases[] = {
        // the fast decimal conversion needs 13 bytes; the text after it still goes out
        {10, "%dabc", 5, "abc"},
        {13, "%d", 5, "5"},
        {13, "%d", -5, ""},            // sign and digits go together or not at all
        {14, "%d", -5, "-5"},
        {8, "%x", 255, ""},
        {9, "%x", 255, "ff"},
        {12, "%o", 8, ""},
        {13, "%o", 8, "10"},
        {5, "%5d", 42, ""},            // the width must stay below the room
        {6, "%5d", 42, "   42"},
        {1, "%c", 'a', ""},
        {4, "abcdef", 0, "abc"},
        {1, "abc", 0, ""},
        {5, "a%3dc", 7, "a  7"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.size, c.fmt, c.value), c.expected) << c.size << " " << c.fmt;
    // the library's output is cut in the room left and stays terminated
    EXPECT_EQ(format(5, "ab%.2fcd", 1.25), "ab1.");
}

TEST(FastSprintf, NullStringNeedsSevenBytes)
{
    // "(null)" is six characters and a terminator, and is written whole or not at all. An ordinary
    // string is cut to fit instead, as the 4-byte case shows.
    EXPECT_EQ(format(6, "%s", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(format(7, "%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(format(4, "%s!", "abcdef"), "abc");
}

TEST(FastSprintf, LongFormatIsCutAtTheLastByte)
{
    // The array is larger than the size passed, so a write past the stated 10 bytes lands in the
    // '#' fill, where it can be seen.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(FastSprintfBuf::FAST_snprintf(buf, 10, "0123456789ABCDEF %d", 1), 9);
    EXPECT_STREQ(buf, "012345678");
    EXPECT_EQ(buf[10], '#');
}

TEST(FastSprintf, AppendingReturnsTheWholeLength)
{
    char buf[32];
    FastSprintfBuf b(buf, sizeof buf);
    // The member form appends where the last call stopped and returns the total so far: 3, then 3
    // + 3 = 6. The position rests on the terminator, which the next call overwrites.
    EXPECT_EQ(b.FAST_snprintf("ab%d", 1), 3);
    EXPECT_EQ(b.FAST_snprintf("-%s", "cd"), 6);
    EXPECT_STREQ(buf, "ab1-cd");
    EXPECT_EQ(b.currentBufLoc, buf + 6);
}

TEST(FastSprintf, EmptyOrInvalidBuffersWriteNothing)
{
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(FastSprintfBuf::FAST_snprintf(buf, 0, "abc"), 0);
    EXPECT_EQ(FastSprintfBuf::FAST_snprintf(buf, -3, "abc"), 0);
    EXPECT_EQ(FastSprintfBuf::FAST_snprintf(nullptr, 10, "abc"), 0);
    EXPECT_EQ(buf[0], 'x');
    // A null format with a valid buffer still yields an empty, terminated string.
    EXPECT_EQ(format(10, nullptr), "");
}

TEST(FastSprintf, HugeWidthsAndLongSpecsStayInBounds)
{
    // The width is far beyond the range of int; it counts as too wide for the room, so only the
    // conversion is dropped.
    EXPECT_EQ(format(32, "%99999999999999999999d|", 5), "|");
    // The text is 305 characters and the marker 21, so 400 bytes hold both and nothing here is
    // cut.
    std::string spec = "%" + std::string(300, '1') + ".2f!";
    EXPECT_EQ(format(400, spec.c_str(), 1.0), spec + "<FORMAT NOT SUPPORTED");
}

// Decimals of every length at the edges of their room, each group of three
// digits in place.
TEST(FastSprintf, DecimalsAtTheirRoomsEdge)
{
    // Up to 12 digits the need is a flat 13 bytes, even for 7; beyond that it is the digits plus a
    // terminator, so the 20 digits of ULONG_MAX need 21. Inner groups keep their zeros: 1002003 is
    // 1, 002, 003 and would read 123 without them.
    struct Case { int size; unsigned long value; const char* expected; } cases[] = {
        {12, 7, ""},
        {13, 7, "7"},
        {13, 1000, "1000"},
        {13, 1002003, "1002003"},
        {13, 999999999999UL, "999999999999"},
        {13, 1000000000000UL, ""},               // 13 digits want a 14th byte
        {14, 1000000000000UL, "1000000000000"},
        {20, ULONG_MAX, ""},
        {21, ULONG_MAX, "18446744073709551615"},
        {22, 10000000000000000000UL, "10000000000000000000"},
        {40, 10010, "10010"},
        {40, 99, "99"},
        {40, 0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.size, "%lu", c.value), c.expected) << c.size << " " << c.value;
}

TEST(FastSprintf, FixedWidthDigitHelpers)
{
    // A value with too many digits, or room without a byte for the terminator, gives 0 and no
    // text.
    struct Case { int digits; unsigned long value; int room; int result; const char* expected; } cases[] = {
        {2, 7, 3, 2, "07"},
        {2, 99, 3, 2, "99"},
        {2, 100, 10, 0, ""},
        {2, 5, 2, 0, ""},
        {3, 7, 4, 3, "007"},
        {3, 999, 4, 3, "999"},
        {3, 1000, 10, 0, ""},
        {3, 5, 3, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[16] = {};
        FastSprintfBuf b(buf, c.room);
        int r = c.digits == 2 ? b.uLongToA_2spaces(c.value) : b.uLongToA_3spaces(c.value);
        EXPECT_EQ(r, c.result) << c.value;
        EXPECT_STREQ(buf, c.expected) << c.value;
        EXPECT_EQ(b.currentBufLoc, buf + r);
    }
}

TEST(FastSprintf, DumpFunctions)
{
    // Hex wants 9 bytes for up to eight digits, even for 0xf, and 10 for nine digits. Octal wants
    // 13 for a 32-bit value and 23 for the 22 digits of ~0UL. A nonzero full keeps the leading
    // zeros, so 9 becomes 00000000011.
    struct Case { char kind; unsigned long value; int room; int full; const char* expected; } cases[] = {
        {'x', 0, 9, 0, "0"},
        {'x', 0xdeadbeef, 9, 0, "deadbeef"},
        {'X', 0xdeadbeef, 9, 0, "DEADBEEF"},
        {'x', 0xf, 8, 0, ""},
        {'x', 0x123456789UL, 9, 0, ""},
        {'x', 0x123456789UL, 10, 0, "123456789"},
        {'o', 0, 13, 0, "0"},
        {'o', 0, 13, 1, "00000000000"},
        {'o', 0xffffffffUL, 13, 0, "37777777777"},
        {'o', 9, 13, 1, "00000000011"},
        {'o', 9, 12, 0, ""},
        {'o', ~0UL, 22, 0, ""},
        {'o', ~0UL, 23, 0, "1777777777777777777777"},
    };
    for (const Case& c : cases) {
        char buf[32] = {};
        // The dump functions move this pointer to the end of their text, and leave it in place
        // when they write nothing.
        char* pos = buf;
        if (c.kind == 'x') hexDump(pos, c.room, c.value);
        if (c.kind == 'X') hexDump_UC(pos, c.room, c.value);
        if (c.kind == 'o') octDump(pos, c.room, c.value, c.full);
        EXPECT_STREQ(buf, c.expected) << c.kind << c.value;
        EXPECT_EQ(pos, buf + std::strlen(c.expected));
    }
}

TEST(FastSprintf, ConversionClassification)
{
    // The text starts after the '%', and end is the offset at which parsing stopped. An unknown
    // letter is not consumed: "5q" stops at 1, before the q, so the q can go out as ordinary text.
    struct Case { const char* text; opcodeType kind; int end; } cases[] = {
        {"d", OPCODE_INT32, 1},      {"-08.3x", OPCODE_INT32, 6}, {"p", OPCODE_INT64, 1},
        {"ld", OPCODE_INT64, 2},     {"lld", OPCODE_INT64, 3},   {"llc", OPCODE_INT32, 3},
        {"lc", OPCODE_INT32, 2},     {"ls", OPCODE_WSTR, 2},     {"ln", OPCODE_PTR, 2},
        {"lln", OPCODE_PTR, 3},      {"lq", OPCODE_NOTFORMATSPEC, 1}, {"llq", OPCODE_NOTFORMATSPEC, 2},
        {"hhd", OPCODE_INT32, 3},    {"hd", OPCODE_INT32, 2},    {"hq", OPCODE_NOTFORMATSPEC, 1},
        {"hhq", OPCODE_NOTFORMATSPEC, 2},
        {".2f", OPCODE_DOUBLE, 3},   {"G", OPCODE_DOUBLE, 1},    {"s", OPCODE_STR, 1},
        {"n", OPCODE_PTR, 1},        {"Lf", OPCODE_UNSUPPORTED, 1}, {"z", OPCODE_UNSUPPORTED, 1},
        {"%", OPCODE_PERCENT, 1},    {"+%", OPCODE_PERCENT, 2},  {"5q", OPCODE_PERCENT, 1},
        {"a", OPCODE_PERCENT, 0},    {"", OPCODE_NOTFORMATSPEC, 0}, {"# ", OPCODE_NOTFORMATSPEC, 2},
    };
    for (const Case& c : cases) {
        // No case expects OPCODE_END, so a kind left unset fails the comparison.
        opcodeType kind = OPCODE_END;
        const char* end = getConversionSpecifier(c.text, kind);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
    }
    // Here the null result is the signal to callers, which must test it before using it as a
    // position; the kind is set all the same.
    for (const char* text : {"*d", "5$d", "-.*f"}) {
        opcodeType kind = OPCODE_END;
        EXPECT_EQ(getConversionSpecifier(text, kind), nullptr) << text;
        EXPECT_EQ(kind, OPCODE_UNSUPPORTED);
    }
}

TEST(FastSprintf, NextFormatAndOpcodeNames)
{
    const char* f = "ab %5d cd %s";
    // Scanning a format needs no output buffer, so a null one of size 0 will do. Each call moves f
    // past the conversion it found.
    FastSprintfBuf b(nullptr, 0);
    EXPECT_EQ(b.getNextFormat(f), OPCODE_INT32);
    EXPECT_STREQ(f, " cd %s");
    EXPECT_EQ(b.getNextFormat(f), OPCODE_STR);
    EXPECT_EQ(b.getNextFormat(f), OPCODE_END);
    EXPECT_STREQ(FastSprintfBuf::opcode2str(OPCODE_END), "END");
    EXPECT_STREQ(FastSprintfBuf::opcode2str(OPCODE_NOTFORMATSPEC), "NOTFORMATSPEC");
    EXPECT_STREQ(FastSprintfBuf::opcode2str(OPCODE_PERCENT), "PERCENT");
    EXPECT_STREQ(FastSprintfBuf::opcode2str(static_cast<opcodeType>(13)), "??");
}
