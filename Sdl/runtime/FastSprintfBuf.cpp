/*
 * Writes printf-style text into a fixed buffer without passing the room left, going to the C
 * library only for conversions it does not do itself. FAST_vsnprintf() copies plain characters and
 * hands each percent sign first to putFastConversion(), then to putLibraryConversion(), which
 * sorts the conversion with getConversionSpecifier() to fetch an argument of the right type. The
 * writers share currentBufLoc and move it past what they wrote, so each piece goes on where the
 * last one ended. A long string is cut to fit, whereas an integer from the fast path goes in whole
 * or not at all.
 */
#include "Sdl/runtime/FastSprintfBuf.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

struct DigitTables {
    char dec[1000][4];     // "0" .. "999", no leading zeros
    char dec3[1000][4];    // "000" .. "999"
    char dec2[100][3];     // "00" .. "99"
    char hexLC[256][2];
    char hexUC[256][2];

    constexpr DigitTables() : dec(), dec3(), dec2(), hexLC(), hexUC()
    {
        for (int i = 0; i < 1000; ++i) {
            char d[3] = {char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)};
            // The number of leading zeros to drop: 7 skips two and gives "7", 42 skips one and
            // gives "42". The bytes after the digits stay zero.
            int skip = i >= 100 ? 0 : i >= 10 ? 1 : 2;
            for (int k = skip; k < 3; ++k) dec[i][k - skip] = d[k];
            for (int k = 0; k < 3; ++k) dec3[i][k] = d[k];
        }
        for (int i = 0; i < 100; ++i) {
            dec2[i][0] = char('0' + i / 10);
            dec2[i][1] = char('0' + i % 10);
        }
        const char* lc = "0123456789abcdef";
        const char* uc = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            hexLC[i][0] = lc[i >> 4];
            hexLC[i][1] = lc[i & 15];
            hexUC[i][0] = uc[i >> 4];
            hexUC[i][1] = uc[i & 15];
        }
    }
};

constexpr DigitTables kTables;
constexpr char kOctalDigits[] = "01234567";
constexpr char kNullText[] = "(null)";
constexpr int kNullTextLength = sizeof(kNullText) - 1;
constexpr char kNotSupported[] = "<FORMAT NOT SUPPORTED";
constexpr int kSpecBufferSize = 256;
constexpr int kScratchSize = 32;

constexpr int decimalDigits(unsigned long v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

int hexDigits(unsigned long v)
{
    int n = 1;
    while (v >= 16) {
        v >>= 4;
        ++n;
    }
    return n;
}

void hexDumpWith(char*& pos, int room, unsigned long value, const char (*table)[2])
{
    int digits = hexDigits(value);
    // Asks for at least 9 bytes even when the value is short, and writes nothing, not even a
    // terminator, when they are not there.
    int need = digits + 1 > 9 ? digits + 1 : 9;
    if (pos == nullptr || room < need) return;
    // Goes byte by byte from the highest byte in use. 0xabc has 3 digits, so it starts at shift 8
    // with the pair "0a", of which only the a is written, then writes "bc" at shift 0.
    for (int shift = (digits - 1) / 2 * 8; shift >= 0; shift -= 8) {
        const char* pair = table[(value >> shift) & 0xff];
        // the top byte loses its zero high digit when the digit count is odd
        if (shift == (digits - 1) / 2 * 8 && digits % 2 == 1)
            *pos++ = pair[1];
        else {
            *pos++ = pair[0];
            *pos++ = pair[1];
        }
    }
    *pos = '\0';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIntegerLetter(char c)
{
    switch (c) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': return true;
    default: return false;
    }
}

}  // namespace

void hexDump(char*& pos, int room, unsigned long value) { hexDumpWith(pos, room, value, kTables.hexLC); }

void hexDump_UC(char*& pos, int room, unsigned long value) { hexDumpWith(pos, room, value, kTables.hexUC); }

// Unlike the hex writers this one adds no terminator, so its callers provide it. Leading zeros are
// dropped unless fullWidth is set: 8 comes out as "10".
void octDump(char*& pos, int room, unsigned long value, int fullWidth)
{
    bool wide = value > 0xffffffffUL;
    int digits = wide ? 22 : 11;
    if (pos == nullptr || room < (wide ? 23 : 13)) return;
    if (value == 0 && !fullWidth) {
        *pos++ = '0';
        return;
    }
    bool started = fullWidth != 0;
    for (int i = digits - 1; i >= 0; --i) {
        unsigned d = static_cast<unsigned>((value >> (3 * i)) & 7);
        if (d != 0) started = true;
        if (started) *pos++ = kOctalDigits[d];
    }
}

// Sorts one conversion by the argument it takes; text points just past the percent sign. Returns
// where the format goes on, or null for a star or a dollar, which it does not follow. For "-8.3f"
// it skips the flag, the width and the precision, reports OPCODE_DOUBLE and returns the place
// after the f.
const char* getConversionSpecifier(const char* text, opcodeType& kind)
{
    const char* p = text;
    while (*p == ' ' || *p == '#' || *p == '\'' || *p == '+' || *p == '-') ++p;
    if (*p == '\0') {
        kind = OPCODE_NOTFORMATSPEC;
        return p;
    }
    if (*p == '%') {
        kind = OPCODE_PERCENT;
        return p + 1;
    }
    while (*p == ' ') ++p;
    while (isDigit(*p)) ++p;
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) ++p;
    }
    if (*p == '*' || *p == '$') {
        kind = OPCODE_UNSUPPORTED;
        return nullptr;
    }
    switch (*p) {
    case 'c': case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        kind = OPCODE_INT32;
        return p + 1;
    case 'p':
        kind = OPCODE_INT64;   // pointers are 64 bits wide
        return p + 1;
    case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
        kind = OPCODE_DOUBLE;
        return p + 1;
    case 's':
        kind = OPCODE_STR;
        return p + 1;
    case 'n':
        kind = OPCODE_PTR;
        return p + 1;
    case 'L': case 'j': case 't': case 'z':
        kind = OPCODE_UNSUPPORTED;
        return p + 1;
    case 'h': {
        const char* q = p[1] == 'h' ? p + 2 : p + 1;
        if (isIntegerLetter(*q)) {
            kind = OPCODE_INT32;
            return q + 1;
        }
        kind = OPCODE_NOTFORMATSPEC;
        return q;
    }
    case 'l': {
        bool twice = p[1] == 'l';
        const char* q = twice ? p + 2 : p + 1;
        if (isIntegerLetter(*q)) {
            kind = OPCODE_INT64;   // long is 64 bits, like long long
            return q + 1;
        }
        if (*q == 'c') {
            kind = OPCODE_INT32;
            return q + 1;
        }
        if (*q == 'n') {
            kind = OPCODE_PTR;
            return q + 1;
        }
        if (*q == 's' && !twice) {
            kind = OPCODE_WSTR;
            return q + 1;
        }
        kind = OPCODE_NOTFORMATSPEC;
        return q;
    }
    default:
        // An unknown letter is not consumed: putLibraryConversion() writes a percent sign for the
        // conversion and the letter follows as plain text, so "%y" comes out as "%y".
        kind = OPCODE_PERCENT;
        return p;
    }
}

FastSprintfBuf::FastSprintfBuf(char* buffer, int size)
    : startOfBuf(buffer), currentBufLoc(buffer), bufSize(buffer ? size : 0)
{
    if (bufSize > 0) *currentBufLoc = '\0';
}

int FastSprintfBuf::FAST_snprintf(char* buffer, int size, const char* format, ...)
{
    FastSprintfBuf b(buffer, size);
    va_list args;
    va_start(args, format);
    int n = b.FAST_vsnprintf(format, args);
    va_end(args);
    return n;
}

int FastSprintfBuf::FAST_snprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FAST_vsnprintf(format, args);
    va_end(args);
    return n;
}

void FastSprintfBuf::advanceBy(int written)
{
    if (written < 0) return;
    int r = room();
    // vsnprintf() returns the length the full text would have had. With 10 bytes of room and 25
    // reported, only 9 characters were written, so the position moves by 9 and stops on the
    // terminator.
    currentBufLoc += written < r ? written : r - 1;
}

int FastSprintfBuf::snprintfAt(const char* spec, ...)
{
    va_list args;
    va_start(args, spec);
    int n = std::vsnprintf(currentBufLoc, static_cast<size_t>(room()), spec, args);
    va_end(args);
    advanceBy(n);
    return n;
}

int FastSprintfBuf::doSprintf(const char* argument, const char* format)
{
    int n = std::snprintf(currentBufLoc, static_cast<size_t>(room()), format, argument ? argument : kNullText);
    advanceBy(n);
    return n;
}

// Copies up to end, or up to the text's own terminator when end is null, and leaves terminating to
// the caller. False means the text was cut.
bool FastSprintfBuf::copyText(const char* text, const char* end)
{
    while (text != end && *text) {
        if (room() <= 1) return false;
        *currentBufLoc++ = *text++;
    }
    return true;
}

// length counts the sign, which is written apart because zeros go after it and spaces before it:
// "-42" at width 6 becomes "-00042", or three spaces and "-42". If the digits or the width do not
// fit, nothing is written.
void FastSprintfBuf::alignIntegerBuf(const char* digits, int length, int width, bool zeroFill, int signWritten)
{
    int r = room();
    if (length >= r || width >= r) return;
    const char* body = digits + signWritten;
    int bodyLength = length - signWritten;
    int pad = width > length ? width - length : 0;
    if (!zeroFill)
        for (int i = 0; i < pad; ++i) *currentBufLoc++ = ' ';
    if (signWritten) *currentBufLoc++ = '-';
    if (zeroFill)
        for (int i = 0; i < pad; ++i) *currentBufLoc++ = '0';
    std::memcpy(currentBufLoc, body, static_cast<size_t>(bodyLength));
    currentBufLoc += bodyLength;
    *currentBufLoc = '\0';
}

void FastSprintfBuf::uLongToA(unsigned long value)
{
    // With room for the longest number the digits need no counting.
    constexpr int kLongest = decimalDigits(~0UL) + 1;
    if (room() < kLongest) {
        const int digits = decimalDigits(value);
        // A short number still asks for 13 bytes. Without the room it is left out whole, as a part
        // of it would read as another number.
        if (room() < (digits + 1 > 13 ? digits + 1 : 13)) return;
    }
    unsigned groups[7];
    int n = 0;
    // Splits the value into groups of three digits, lowest first: 1234567 gives 567, 234 and 1.
    // The highest group is then written without leading zeros and the others with them. Seven
    // groups are enough for the 20 digits of the largest value.
    do {
        groups[n++] = static_cast<unsigned>(value % 1000);
        value /= 1000;
    } while (value != 0);
    const unsigned first = groups[n - 1];
    const size_t firstLength = first < 10 ? 1 : first < 100 ? 2 : 3;
    std::memcpy(currentBufLoc, kTables.dec[first], firstLength);
    currentBufLoc += firstLength;
    for (int i = n - 2; i >= 0; --i) {
        std::memcpy(currentBufLoc, kTables.dec3[groups[i]], 3);
        currentBufLoc += 3;
    }
    *currentBufLoc = '\0';
}

int FastSprintfBuf::uLongToA_2spaces(unsigned long value)
{
    // Pads with zeros, not spaces, so 7 gives "07". A larger value or too little room writes
    // nothing and returns 0.
    if (value > 99 || room() < 3) return 0;
    currentBufLoc[0] = kTables.dec2[value][0];
    currentBufLoc[1] = kTables.dec2[value][1];
    currentBufLoc += 2;
    *currentBufLoc = '\0';
    return 2;
}

int FastSprintfBuf::uLongToA_3spaces(unsigned long value)
{
    if (value > 999 || room() < 4) return 0;
    std::memcpy(currentBufLoc, kTables.dec3[value], 3);
    currentBufLoc += 3;
    *currentBufLoc = '\0';
    return 3;
}

opcodeType FastSprintfBuf::getNextFormat(const char*& format)
{
    if (format == nullptr) return OPCODE_END;
    const char* percent = std::strchr(format, '%');
    if (percent == nullptr) {
        format += std::strlen(format);
        return OPCODE_END;
    }
    opcodeType kind;
    const char* next = getConversionSpecifier(percent + 1, kind);
    // After a null result the scan goes on just past the percent sign, so a caller that loops
    // still moves forward.
    format = next ? next : percent + 1;
    return kind;
}

const char* FastSprintfBuf::opcode2str(opcodeType kind)
{
    static const char* const names[] = {"END", "INT32", "INT64", "STR", "WSTR", "FORMATSTR", "FLOAT",
                                        "DOUBLE", "LDOUBLE", "NOTFORMATSPEC", "UNSUPPORTED", "PTR", "PERCENT"};
    int i = static_cast<int>(kind);
    return i >= 0 && i < static_cast<int>(sizeof(names) / sizeof(names[0])) ? names[i] : "??";
}

namespace {
// %[width][l]letter for the integer conversions, %c and %s: written here
// without the C library.
struct FastSpec {
    // -1 means that no width was given, which is different from a width of 0, as in "%0d".
    int width = -1;
    bool zeroFill = false;
    bool isLong = false;
    char letter = '\0';
    const char* next = nullptr;   // just past the conversion
};

bool readFastSpec(const char* percent, FastSpec& spec)
{
    const char* p = percent + 1;
    spec.zeroFill = *p == '0';
    if (isDigit(*p)) {
        spec.width = 0;
        // The width stops at INT_MAX instead of overflowing; alignIntegerBuf() then finds it too
        // large for the room and writes nothing.
        for (; isDigit(*p); ++p)
            spec.width = spec.width > (INT_MAX - 9) / 10 ? INT_MAX : spec.width * 10 + (*p - '0');
    }
    spec.isLong = *p == 'l';
    if (spec.isLong) ++p;
    spec.letter = *p;
    spec.next = p + 1;
    // Other forms are left to the library path, such as "%-5d", "%5s", "%.2f" or "%lld", where the
    // second l lands in letter.
    return isIntegerLetter(spec.letter) ||
           ((spec.letter == 'c' || spec.letter == 's') && spec.width < 0 && !spec.isLong);
}
}  // namespace

void FastSprintfBuf::putChar(char c)
{
    if (room() > 1) *currentBufLoc++ = c;
    *currentBufLoc = '\0';
}

void FastSprintfBuf::putText(const char* s)
{
    if (s == nullptr) {
        if (room() >= kNullTextLength + 1) copyText(kNullText, nullptr);
    } else {
        size_t n = strnlen(s, static_cast<size_t>(room() - 1));
        std::memcpy(currentBufLoc, s, n);
        currentBufLoc += n;
    }
    *currentBufLoc = '\0';
}

void FastSprintfBuf::putUnpaddedInteger(char letter, unsigned long magnitude, bool negative)
{
    if (letter == 'x')
        hexDump(currentBufLoc, room(), magnitude);
    else if (letter == 'X')
        hexDump_UC(currentBufLoc, room(), magnitude);
    else if (letter == 'o') {
        octDump(currentBufLoc, room(), magnitude, 0);
        *currentBufLoc = '\0';
    } else if (!negative)
        uLongToA(magnitude);
    else {
        // the sign only goes out with the digits it belongs to
        int digits = decimalDigits(magnitude);
        // Mirrors the room test in uLongToA(), less the byte the sign takes, so the two must
        // change together.
        if (room() - 1 >= (digits + 1 > 13 ? digits + 1 : 13)) {
            *currentBufLoc++ = '-';
            uLongToA(magnitude);
        }
    }
}

void FastSprintfBuf::putPaddedInteger(char letter, unsigned long magnitude, bool negative, int width, bool zeroFill)
{
    // The digits are made apart first, since their length must be known before the padding goes
    // out. After a sign 31 bytes are left, enough for the 23 that the widest octal number asks
    // for, and the zeroed bytes terminate what octDump() writes.
    char scratch[kScratchSize] = {};
    char* s = scratch;
    if (negative) *s++ = '-';
    int scratchRoom = static_cast<int>(scratch + kScratchSize - s);
    if (letter == 'x')
        hexDump(s, scratchRoom, magnitude);
    else if (letter == 'X')
        hexDump_UC(s, scratchRoom, magnitude);
    else if (letter == 'o')
        octDump(s, scratchRoom, magnitude, 0);
    else {
        FastSprintfBuf digits(s, scratchRoom);
        digits.uLongToA(magnitude);
    }
    alignIntegerBuf(scratch, static_cast<int>(std::strlen(scratch)), width, zeroFill, negative ? 1 : 0);
}

bool FastSprintfBuf::putFastConversion(const char*& f, va_list& args)
{
    FastSpec spec;
    // On false neither f nor args has moved, so putLibraryConversion() can start on the same
    // conversion.
    if (!readFastSpec(f, spec)) return false;
    f = spec.next;
    if (spec.letter == 'c') {
        putChar(static_cast<char>(va_arg(args, int)));
        return true;
    }
    if (spec.letter == 's') {
        putText(va_arg(args, const char*));
        return true;
    }
    bool negative = false;
    unsigned long magnitude;
    if (spec.letter == 'd' || spec.letter == 'i') {
        long v = spec.isLong ? va_arg(args, long) : va_arg(args, int);
        negative = v < 0;
        // Negating in unsigned arithmetic also works for LONG_MIN, whose magnitude does not fit a
        // long.
        magnitude = negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    } else {
        // Without the l the argument is read as an unsigned int, so -1 under "%x" gives "ffffffff"
        // and not sixteen digits.
        magnitude = spec.isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
    }
    if (spec.width < 0)
        putUnpaddedInteger(spec.letter, magnitude, negative);
    else
        putPaddedInteger(spec.letter, magnitude, negative, spec.width, spec.zeroFill);
    return true;
}

bool FastSprintfBuf::putLibraryConversion(const char*& f, va_list& args)
{
    opcodeType kind;
    const char* next = getConversionSpecifier(f + 1, kind);
    if (next != nullptr && next - f >= kSpecBufferSize) kind = OPCODE_UNSUPPORTED;
    if (next == nullptr || kind == OPCODE_WSTR || kind == OPCODE_FLOAT || kind == OPCODE_UNSUPPORTED ||
        kind == OPCODE_PTR || kind == OPCODE_END) {
        // No argument is fetched here, so later ones could not be matched with their conversions.
        // The rest of the format is copied as it stands and the mark follows: "a %*d b" gives "a
        // *d b" and then the mark.
        if (copyText(next == nullptr ? f + 1 : f, nullptr)) copyText(kNotSupported, nullptr);
        *currentBufLoc = '\0';
        return false;
    }
    char spec[kSpecBufferSize];
    size_t specLength = static_cast<size_t>(next - f);
    std::memcpy(spec, f, specLength);
    spec[specLength] = '\0';
    char last = spec[specLength - 1];
    switch (kind) {
    case OPCODE_INT32:
        snprintfAt(spec, va_arg(args, int));
        break;
    case OPCODE_INT64:
        if (last == 'p')
            snprintfAt(spec, va_arg(args, void*));
        else if (std::strstr(spec, "ll") != nullptr)
            snprintfAt(spec, va_arg(args, long long));
        else
            snprintfAt(spec, va_arg(args, long));
        break;
    case OPCODE_DOUBLE:
        snprintfAt(spec, va_arg(args, double));
        break;
    case OPCODE_LDOUBLE:
        snprintfAt(spec, va_arg(args, long double));
        break;
    case OPCODE_STR:
    case OPCODE_FORMATSTR:
        doSprintf(va_arg(args, const char*), spec);
        break;
    case OPCODE_PERCENT:
        doSprintf("", "%%");
        break;
    default:   // OPCODE_NOTFORMATSPEC
        doSprintf(spec, "%s");
        break;
    }
    f = next;
    return true;
}

int FastSprintfBuf::FAST_vsnprintf(const char* format, va_list ap)
{
    // Writing starts at the current position, not at the start of the buffer, so repeated calls on
    // one object append.
    if (startOfBuf == nullptr || bufSize <= 0 || room() <= 0) return 0;
    *currentBufLoc = '\0';
    if (format == nullptr) return length();

    va_list args;
    // Works on a copy, so the caller's list is not advanced here. A local va_list also binds to
    // the reference parameters of the put functions on platforms where va_list is an array type.
    va_copy(args, ap);
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            if (room() <= 1) break;
            *currentBufLoc++ = *f++;
            continue;
        }
        if (putFastConversion(f, args)) continue;
        // An unsupported conversion ends the text with a mark.
        if (!putLibraryConversion(f, args)) break;
    }
    va_end(args);
    *currentBufLoc = '\0';
    return length();
}
