#pragma once
// Call-control display names, login ids and digit strings, with their wire
// forms and trace texts.

#include <cstdint>
#include <cstring>
#include <string>

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "Utilities/ZQUtility.h"
#include "signals/SignalFields.h"
#include "signals/ccvalues/DVNString.h"
#include "signals/ccvalues/Member.h"

typedef DVNString DisplayString;

// A display text held as wide characters, filled from and given back as UTF-8.
class UnicodeDisplayString {
public:
    // Always holds a string afterwards, also an empty one.
    void assignToUCS2Str(const char* utf8);
    const std::wstring& str() const { return mUnicodeString(); }
    operator const wchar_t*() const { return str().c_str(); }
    size_t length() const { return str().size(); }
    bool isHeld() const { return mUnicodeString.isHeld(); }
    void reset() { mUnicodeString.init(); }
    unsigned getUTF8StrLen() const;
    // At most size - 1 bytes and a NUL; the cut may split a character.
    void convertToUTF8Str(char* dst, int size) const;
    std::string utf8() const;

private:
    friend class DisplayNameInfo;
    Member<std::wstring> mUnicodeString;
};

// A login id of at most 128 wide characters, always terminated.
struct LoginUserID {
    static constexpr unsigned kCapacity = 129;
    wchar_t unicodeLoginUserID[kCapacity] = {};
    void assignToUCS2Str(const char* utf8);
};

// A party's display name in 8-bit and in wide text, with its locale.
class DisplayNameInfo {
public:
    DisplayNameInfo() = default;
    DisplayNameInfo(const DisplayNameInfo& o) { *this = o; }
    DisplayNameInfo& operator=(const DisplayNameInfo& o);

    // The best text of the name for a reader in `locale`; its length.
    unsigned utf8StrCpy(char* dst, DBLTypeUserLocale locale, unsigned size) const;

    DBLTypeUserLocale userLocale = static_cast<DBLTypeUserLocale>(0);
    DisplayString displayName;
    UnicodeDisplayString unicodeDisplayName;
};

// The fixed digit forms of the information elements.
struct CdPNumDigitsMt {
    uint32_t ne = 0;
    char ea[49] = {};
};
struct ShortCdPNumDigitsMt {
    uint32_t ne = 0;
    char ea[25] = {};
};

// Digits of a party number, at most 48 of them; more are dropped.
class CdPNumStringVar {
public:
    static constexpr unsigned kCapacity = 48;
    CdPNumStringVar& assign(const unsigned char* digits, unsigned length);
    CdPNumStringVar& append(const char* digits, unsigned length);
    CdPNumStringVar& operator=(const char* text)
    {
        if (text) assign(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(std::strlen(text)));
        return *this;
    }
    CdPNumStringVar& operator=(const CdPNumDigitsMt& fixed) { return assignFixed(fixed.ea, sizeof fixed.ea); }
    CdPNumStringVar& operator=(const ShortCdPNumDigitsMt& fixed) { return assignFixed(fixed.ea, sizeof fixed.ea); }
    // n = 0 empties; callers keep n at most 48.
    void setLength(unsigned n);
    void clear() { mLength = 0, mDigits[0] = 0; }
    // Empties the string and overwrites every digit it held.
    void wipe();

    const char* c_str() const { return mDigits; }
    unsigned length() const { return mLength; }
    bool isEmpty() const { return mLength == 0; }
    bool operator==(const CdPNumStringVar& o) const { return std::strcmp(mDigits, o.mDigits) == 0; }

private:
    friend struct CtiSig::Field<CdPNumStringVar>;
    CdPNumStringVar& assignFixed(const char* text, size_t capacity)
    {
        return assign(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(strnlen(text, capacity)));
    }
    unsigned copyFrom(unsigned at, const unsigned char* digits, unsigned length);
    unsigned mLength = 0;
    char mDigits[kCapacity + 1] = {};
};

// The digit strings of the records, all of this one form.
typedef CdPNumStringVar CdPNumDigitsVar;
typedef CdPNumStringVar DvnVoiceMailboxNumVar;
typedef CdPNumStringVar DvnVoiceMailPilotNumVar;

namespace CtiSig {

// u16 length and the bytes of a held 8-bit text; longer texts are cut, traced.
void putShortText(SdlByteWriter& w, const std::string& text);
// u16 length and the bytes, taken up to the first NUL among them.
bool getShortText(SdlByteReader& r, std::string& text);

// Count and the digits; a count above 48 fails the signal.
template <>
struct Field<CdPNumStringVar> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const CdPNumStringVar& v);
    static bool get(SdlByteReader& r, CdPNumStringVar& v);
};

template <>
struct Field<DisplayNameInfo> {
    static constexpr size_t kLeast = 8;
    static void put(SdlByteWriter& w, const DisplayNameInfo& v);
    static bool get(SdlByteReader& r, DisplayNameInfo& v);
};

template <>
struct DumpValue<CdPNumStringVar> {
    template <class K> static void put(K& sink, const CdPNumStringVar& v) { sink.text(v.c_str()); }
};
template <>
struct DumpValue<DisplayNameInfo> {
    template <class K>
    static void put(K& sink, const DisplayNameInfo& v)
    {
        sink.text("locale: ");
        sink.u(v.userLocale);
        sink.text(" Name: ");
        sink.text(v.displayName.c_str());
        sink.text(" UnicodeName: ");
        char text[kDisplayTraceRoom];
        v.unicodeDisplayName.convertToUTF8Str(text, sizeof text);
        sink.text(text);
    }
    static constexpr int kDisplayTraceRoom = 493;
};

}  // namespace CtiSig
