#pragma once
// Bounded printf-like formatter of the trace paths. The common integer,
// character and string conversions are done here with digit tables; every
// other conversion goes, one at a time, to the C library.
//
// Integer widths are native: %d, %i, %u, %x, %X, %o and %c read an int,
// the same conversions with l read a long, %p reads a pointer.

#include <cstdarg>

enum opcodeType {
    OPCODE_END = 0,
    OPCODE_INT32 = 1,
    OPCODE_INT64 = 2,   // an argument of 64 bits: long, long long or a pointer
    OPCODE_STR = 3,
    OPCODE_WSTR = 4,
    OPCODE_FORMATSTR = 5,
    OPCODE_FLOAT = 6,
    OPCODE_DOUBLE = 7,
    OPCODE_LDOUBLE = 8,
    OPCODE_NOTFORMATSPEC = 9,
    OPCODE_UNSUPPORTED = 10,
    OPCODE_PTR = 11,
    OPCODE_PERCENT = 12,
};

// Writes the value in hexadecimal without leading zeros (0 gives "0"), then a
// NUL, and leaves pos at the NUL. Needs a room of at least 9, and of one more
// than the digits for values above 32 bits; otherwise writes nothing.
void hexDump(char*& pos, int room, unsigned long value);
void hexDump_UC(char*& pos, int room, unsigned long value);

// Writes the value in octal, without a terminator, leaving pos after the last
// digit. Leading zero digits are left out unless fullWidth is non-zero: then
// 11 digits are written for a value of 32 bits and 22 for a larger one.
// Needs a room of at least 13, and of 23 for values above 32 bits.
void octDump(char*& pos, int room, unsigned long value, int fullWidth);

// text begins just after a percent sign. Sets the kind and returns where the
// conversion ends (see the classification table in the source); null for
// '*' and '$'.
const char* getConversionSpecifier(const char* text, opcodeType& kind);

struct FastSprintfBuf {
    char* startOfBuf;
    char* currentBufLoc;   // at the terminating NUL of the text so far
    int bufSize;           // terminator included

    FastSprintfBuf(char* buffer, int size);

    // Formats into buffer from its start; returns the text length.
    static int FAST_snprintf(char* buffer, int size, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Appends; returns the length of all the text in the buffer.
    int FAST_snprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int FAST_vsnprintf(const char* format, va_list args);

    int doSprintf(const char* argument, const char* format);
    void alignIntegerBuf(const char* digits, int length, int width, bool zeroFill, int signWritten);
    void uLongToA(unsigned long value);
    int uLongToA_2spaces(unsigned long value);
    int uLongToA_3spaces(unsigned long value);
    opcodeType getNextFormat(const char*& format);
    static const char* opcode2str(opcodeType kind);

    int room() const { return static_cast<int>(startOfBuf + bufSize - currentBufLoc); }
    int length() const { return static_cast<int>(currentBufLoc - startOfBuf); }

private:
    // Plain text, bounded by the room; stops when full.
    bool copyText(const char* text, const char* end);
    int snprintfAt(const char* spec, ...) __attribute__((format(printf, 2, 3)));
    void advanceBy(int written);
    // The steps of one conversion; false when it is not theirs to write.
    bool putFastConversion(const char*& f, va_list& args);
    bool putLibraryConversion(const char*& f, va_list& args);
    void putChar(char c);
    void putText(const char* s);
    void putUnpaddedInteger(char letter, unsigned long magnitude, bool negative);
    void putPaddedInteger(char letter, unsigned long magnitude, bool negative, int width, bool zeroFill);
};
