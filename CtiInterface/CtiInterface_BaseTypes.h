#pragma once
// The server's own bounded strings: the text lives in a standard string and
// every store is cut to the capacity N and at the first NUL, so a value never
// holds more than N characters nor a NUL.

#include <cctype>
#include <cstdint>
#include <istream>
#include <type_traits>
#include <ostream>
#include <string>

#include "CtiInterface/CtiInterface_Scalars.h"

namespace CTITypes {
struct CaseSensitive {};
struct CaseInSensitive {};
}  // namespace CTITypes

namespace CtiBase {
void writeText(std::ostream& out, const std::string& bytes);
// Reads a 32-bit length and that many bytes; keeps at most capacity bytes.
std::string readText(std::istream& in, size_t capacity);
std::string wideToUTF8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);
std::string wideTraceForm(const std::wstring& text, bool always);
// How much of text a bounded string keeps: at most size and capacity
// characters, and none from the first NUL on.
template <class Ch>
size_t boundedLength(const Ch* text, size_t size, size_t capacity)
{
    size_t n = 0;
    while (n < size && n < capacity && text[n]) ++n;
    return n;
}
// Names compared without regard to case fold A-Z only. The C library's
// toupper() follows the process's locale, which a database driver changes
// for a moment while it connects, so two threads could fold one name apart.
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The 32-bit FNV-1a hash of the text folded to upper case: names that differ
// only in a run of digits land apart, where h*5+c maps a node's numbered
// devices onto a few hundred values.
inline uint32_t caseBlindHash(const char* text, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(asciiUpper(text[i]))) * 16777619u;
    return h;
}
}  // namespace CtiBase

template <class C, unsigned N>
class CTIString {
public:
    CTIString() = default;
    CTIString(const char* text) { Assign(text, static_cast<unsigned>(-1)); }
    CTIString(const std::string& text) { *this = text; }
    // Every store bounds the text, so a copy takes it as it stands.
    CTIString(const CTIString& o) = default;
    CTIString& operator=(const CTIString& o) = default;
    CTIString& operator=(const std::string& text)
    {
        mString.assign(text.data(), bounded(text.data(), text.size()));
        return *this;
    }
    CTIString& operator=(const char* text)
    {
        Assign(text, static_cast<unsigned>(-1));
        return *this;
    }
    void Assign(const char* text, unsigned size)
    {
        mString.clear();
        if (text) mString.assign(text, bounded(text, size));
    }
    // A text already measured, with no zero in its n bytes: cut to the
    // capacity, not read again.
    void assignMeasured(const char* text, size_t n)
    {
        if (n == 0) mString.clear();
        else mString.assign(text, n < N ? n : N);
    }

    // Throws std::out_of_range when pos is beyond the text.
    CTIString SubStr(unsigned pos, unsigned count) const { return CTIString(mString.substr(pos, count)); }

    int comparestr(const char* text, unsigned size) const { return mString.compare(0, std::string::npos, text, size); }
    const char* c_str() const { return mString.c_str(); }
    const std::string& str() const { return mString; }
    void clear() { mString.clear(); }
    unsigned length() const { return static_cast<unsigned>(mString.size()); }
    unsigned SizeOf() const { return mnMaxSize; }
    bool isEmpty() const { return mString.empty(); }
    char operator[](unsigned i) const { return mString[i]; }

    bool operator==(const CTIString& o) const
    {
        if constexpr (std::is_same_v<C, CTITypes::CaseInSensitive>) {
            if (mString.size() != o.mString.size()) return false;
            for (size_t i = 0; i < mString.size(); ++i)
                if (CtiBase::asciiUpper(mString[i]) != CtiBase::asciiUpper(o.mString[i])) return false;
            return true;
        } else {
            return mString == o.mString;
        }
    }

    unsigned dataSize() const { return 4 + length(); }
    std::ostream& insert(std::ostream& out) const
    {
        CtiBase::writeText(out, mString);
        return out;
    }
    std::istream& extract(std::istream& in)
    {
        *this = CtiBase::readText(in, N);
        return in;
    }

    // The capacity is the type's, not stored in every value.
    static constexpr unsigned mnMaxSize = N;
    std::string mString;

private:
    static size_t bounded(const char* text, size_t size) { return CtiBase::boundedLength(text, size, N); }
};

template <unsigned N>
class CTIUnicodeString {
public:
    CTIUnicodeString() = default;
    CTIUnicodeString(const wchar_t* text) { *this = text; }
    CTIUnicodeString(const std::wstring& text) { *this = text; }
    CTIUnicodeString(const CTIUnicodeString& o) = default;
    CTIUnicodeString& operator=(const CTIUnicodeString& o) = default;
    CTIUnicodeString& operator=(const std::wstring& text)
    {
        mString.assign(text.data(), bounded(text.data(), text.size()));
        return *this;
    }
    CTIUnicodeString& operator=(const wchar_t* text)
    {
        mString.clear();
        if (text) mString.assign(text, bounded(text, static_cast<size_t>(-1)));
        return *this;
    }

    CTIUnicodeString SubStr(unsigned pos, unsigned count) const { return CTIUnicodeString(mString.substr(pos, count)); }
    const wchar_t* c_str() const { return mString.c_str(); }
    const std::wstring& str() const { return mString; }
    void clear() { mString.clear(); }
    unsigned length() const { return static_cast<unsigned>(mString.size()); }
    unsigned SizeOf() const { return mnMaxSize; }
    bool isEmpty() const { return mString.empty(); }
    wchar_t operator[](unsigned i) const { return mString[i]; }
    bool operator==(const CTIUnicodeString& o) const { return mString == o.mString; }

    std::string toUTF8(bool always) const { return CtiBase::wideTraceForm(mString, always); }

    // The UTF-8 form with its 32-bit byte length; an empty value is length 0.
    unsigned dataSize() const { return 4 + static_cast<unsigned>(CtiBase::wideToUTF8(mString).size()); }
    std::ostream& insert(std::ostream& out) const
    {
        CtiBase::writeText(out, CtiBase::wideToUTF8(mString));
        return out;
    }
    // The text is read up to a bounded size and cut to N characters.
    std::istream& extract(std::istream& in)
    {
        *this = CtiBase::utf8ToWide(CtiBase::readText(in, 4 * N));
        return in;
    }

    static constexpr unsigned mnMaxSize = N;
    std::wstring mString;

private:
    static size_t bounded(const wchar_t* text, size_t size) { return CtiBase::boundedLength(text, size, N); }
};

typedef CTIString<CTITypes::CaseInSensitive, 15> CTIDeviceName;
typedef CTIString<CTITypes::CaseSensitive, 49> CTILineDir;
typedef CTIString<CTITypes::CaseSensitive, 64> CTIPartition;
typedef CTIString<CTITypes::CaseSensitive, 99> CTILineDirName;
typedef CTIString<CTITypes::CaseSensitive, 100> CTISipUrlHost;
typedef CTIString<CTITypes::CaseSensitive, 100> CTISipUrlUser;
typedef CTIString<CTITypes::CaseSensitive, 128> CTIAnnouncementId;
typedef CTIUnicodeString<128> CTILoginUserId;
typedef CTIUnicodeString<99> CTIUnicodeLineDirName;

struct CTIDeviceNameHash {
    uint32_t operator()(const CTIDeviceName& k) const { return CtiBase::caseBlindHash(k.str().data(), k.str().size()); }
};
struct CTIDeviceNameEq {
    bool operator()(const CTIDeviceName& a, const CTIDeviceName& b) const { return a == b; }
};
