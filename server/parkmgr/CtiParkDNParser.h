#pragma once
// Expands a park number row's pattern into its numbers, in a fixed order:
// each position holds the characters it can take ('8', 'X' for every
// digit, a set such as '[1-35]' or '[^5]'), and the numbers are produced as
// an odometer whose last position turns fastest.

#include <cstdint>
#include <string>
#include <string_view>

namespace parkmgr {

inline constexpr size_t kParkDNChars = 49;
inline constexpr size_t kPositionChars = 20;
// A row standing for more numbers than this is refused.
inline constexpr uint64_t kMaxNumbersPerRow = 10000;

struct tagParkDNDigit {
    char szChars[kPositionChars] = {};
    int32_t count = 0;
    int32_t currentIndex = 0;
};

class CtiParkDNParser {
public:
    enum class Outcome {
        Expanded,
        Invalid,         // a character or range the syntax has no place for
        EmptyPosition,   // a position that admits no character
        SetTooLarge,     // a set listing more characters than a position holds
        TooLong,         // more positions than a number has characters
        TooMany,         // more numbers than a row may stand for
    };

    explicit CtiParkDNParser(std::string_view pattern);

    Outcome outcome() const { return mOutcome; }
    bool expanded() const { return mbExpanded; }
    uint32_t numberOfParkDNs() const { return mnNumOfParkDNs; }
    uint32_t produced() const { return mnCurrentParkDN; }
    // The next number; the odometer moves on.
    std::string next();
    void IncrementIndex(int p);

private:
    Outcome parse();
    Outcome parseSet(size_t& at);
    bool append(tagParkDNDigit& d, char c);

    tagParkDNDigit mPositions[kParkDNChars];
    std::string mPattern;
    bool mbExpanded = false;
    uint32_t mnNumberOfDigits = 0;
    uint32_t mnNumOfParkDNs = 0;
    uint32_t mnCurrentParkDN = 0;
    Outcome mOutcome = Outcome::Invalid;
};

}  // namespace parkmgr
