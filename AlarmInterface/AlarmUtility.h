#pragma once
// Bounded text helpers of the alarm code.

#include <string>

class AlarmUtility {
public:
    // Copies at most size - 1 characters and terminates; the count copied.
    static int safeStrCpy(char* dst, const char* src, int size);
    // Appends what fits in size - 1 characters and terminates; the count appended.
    static int safeStrCat(char* dst, const char* src, int size);
    // Splits input at each delimiter into at most five fields; a field "&"
    // is stored empty; fields beyond those found keep their text.
    // As safeStrCat, with control characters written as "\xHH" so that
    // outside text cannot end a log line or start another; an escape is
    // never cut.
    static int safeStrCatEscaped(char* dst, const char* src, int size);
    // As safeStrCat, with the XML specials written as entities; an entity is
    // never cut.
    static int safeStrCatXml(char* dst, const char* src, int size);
    static void ParseDeLimitedSTRs(std::string fields[5], const std::string& input, const std::string& delimiter);
};
