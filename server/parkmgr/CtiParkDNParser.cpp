#include "server/parkmgr/CtiParkDNParser.h"

#include <algorithm>
#include <cstring>

namespace parkmgr {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

CtiParkDNParser::CtiParkDNParser(std::string_view pattern)
    : mPattern(pattern.substr(0, std::min(pattern.find('\0'), pattern.size())))
{
    mOutcome = parse();
    mbExpanded = mOutcome == Outcome::Expanded;
    if (!mbExpanded) {
        mnNumberOfDigits = 0;
        return;
    }
    uint64_t product = 1;
    for (uint32_t p = 0; p < mnNumberOfDigits; ++p) {
        mPositions[p].currentIndex = 0;
        product *= static_cast<uint64_t>(mPositions[p].count);
        if (product > kMaxNumbersPerRow) {
            mOutcome = Outcome::TooMany;
            mbExpanded = false;
            mnNumberOfDigits = 0;
            return;
        }
    }
    mnNumOfParkDNs = static_cast<uint32_t>(product);
}

bool CtiParkDNParser::append(tagParkDNDigit& d, char c)
{
    if (d.count >= static_cast<int32_t>(kPositionChars)) return false;
    d.szChars[d.count++] = c;
    return true;
}

CtiParkDNParser::Outcome CtiParkDNParser::parse()
{
    if (mPattern.empty()) return Outcome::Invalid;
    size_t at = 0;
    while (at < mPattern.size()) {
        if (mnNumberOfDigits >= kParkDNChars) return Outcome::TooLong;
        tagParkDNDigit& d = mPositions[mnNumberOfDigits];
        const char c = mPattern[at];
        if (isDigit(c) || c == '*' || c == '#') {
            append(d, c);
            ++at;
        } else if (c == 'X' || c == 'x') {
            for (char digit = '0'; digit <= '9'; ++digit) append(d, digit);
            ++at;
        } else if (c == '[') {
            ++at;
            if (const Outcome o = parseSet(at); o != Outcome::Expanded) return o;
        } else {
            return Outcome::Invalid;
        }
        if (d.count == 0) return Outcome::EmptyPosition;
        ++mnNumberOfDigits;
    }
    return Outcome::Expanded;
}

// After '[': up to ']' or the end of the pattern, which closes the set too.
CtiParkDNParser::Outcome CtiParkDNParser::parseSet(size_t& at)
{
    tagParkDNDigit& d = mPositions[mnNumberOfDigits];
    const bool negated = at < mPattern.size() && mPattern[at] == '^';
    if (negated) ++at;
    while (at < mPattern.size() && mPattern[at] != ']') {
        const char c = mPattern[at];
        if (isDigit(c) && at + 1 < mPattern.size() && mPattern[at + 1] == '-') {
            if (at + 2 >= mPattern.size() || !isDigit(mPattern[at + 2])) return Outcome::Invalid;
            const char low = std::min(c, mPattern[at + 2]), high = std::max(c, mPattern[at + 2]);
            for (char digit = '0'; digit <= '9'; ++digit) {
                const bool inside = digit >= low && digit <= high;
                if (inside == negated) continue;
                if (std::memchr(d.szChars, digit, static_cast<size_t>(d.count))) continue;
                if (!append(d, digit)) return Outcome::SetTooLarge;
            }
            at += 3;
        } else if (isDigit(c) || c == '*' || c == '#') {
            if (!append(d, c)) return Outcome::SetTooLarge;
            ++at;
        } else if (c == '^') {
            ++at;
        } else {
            return Outcome::Invalid;
        }
    }
    if (at < mPattern.size()) ++at;   // the ']'
    return Outcome::Expanded;
}

std::string CtiParkDNParser::next()
{
    std::string number;
    const int last = static_cast<int>(mnNumberOfDigits) - 1;
    for (int p = 0; p <= last; ++p) {
        tagParkDNDigit& d = mPositions[p];
        number.push_back(d.szChars[d.currentIndex]);
        if (p == last) IncrementIndex(p);
    }
    ++mnCurrentParkDN;
    if (number.size() > kParkDNChars) number.resize(kParkDNChars);
    return number;
}

void CtiParkDNParser::IncrementIndex(int p)
{
    tagParkDNDigit& d = mPositions[p];
    if (++d.currentIndex < d.count) return;
    d.currentIndex = 0;
    if (p > 0) IncrementIndex(p - 1);
}

}  // namespace parkmgr
