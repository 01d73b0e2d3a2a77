#include "signals/ccvalues/CcStrings.h"

#include <string.h>

#include <algorithm>

#include "Utilities/ZQUtf8.h"
#include "Utilities/ZQUtility.h"

void UnicodeDisplayString::assignToUCS2Str(const char* utf8) { mUnicodeString() = ZQUtf8::toUCS2(utf8); }

std::string UnicodeDisplayString::utf8() const { return length() ? ZQUtf8::toUTF8(str()) : std::string(); }

unsigned UnicodeDisplayString::getUTF8StrLen() const { return static_cast<unsigned>(utf8().size()); }

void UnicodeDisplayString::convertToUTF8Str(char* dst, int size) const
{
    if (!dst || size <= 0) return;
    dst[0] = '\0';
    if (!length()) return;
    const std::string u = utf8();
    const size_t n = std::min(u.size(), static_cast<size_t>(size - 1));
    std::memcpy(dst, u.data(), n);
    dst[n] = '\0';
}

void LoginUserID::assignToUCS2Str(const char* utf8)
{
    ZQUtility::convertUTF8toUCS2(unicodeLoginUserID, utf8, kCapacity);
}

DisplayNameInfo& DisplayNameInfo::operator=(const DisplayNameInfo& o)
{
    if (this == &o) return *this;
    displayName = o.displayName;
    if (o.unicodeDisplayName.length() == 0)
        unicodeDisplayName.reset();
    else
        unicodeDisplayName.mUnicodeString() = o.unicodeDisplayName.str();
    userLocale = o.userLocale;
    return *this;
}

unsigned DisplayNameInfo::utf8StrCpy(char* dst, DBLTypeUserLocale locale, unsigned size) const
{
    if (!dst || size == 0) return 0;
    dst[0] = '\0';
    const std::wstring& wide = unicodeDisplayName.str();
    if (!wide.empty() && ZQUtility::getLngGrp(userLocale) == ZQUtility::getLngGrp(locale)) {
        unicodeDisplayName.convertToUTF8Str(dst, static_cast<int>(size));
        return static_cast<unsigned>(std::strlen(dst));
    }
    if (!displayName.isEmpty()) {
        ZQUtility::safeStrCpy(dst, displayName.c_str(), static_cast<int>(size));
        return static_cast<unsigned>(std::strlen(dst));
    }
    if (wide.empty()) return 0;
    constexpr wchar_t kFirstWide = 128;
    if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return static_cast<uint32_t>(c) >= kFirstWide; })) return 0;
    const size_t n = std::min<size_t>(wide.size(), size - 1);
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<char>(wide[i]);
    dst[n] = '\0';
    return static_cast<unsigned>(std::strlen(dst));
}

unsigned CdPNumStringVar::copyFrom(unsigned at, const unsigned char* digits, unsigned length)
{
    for (unsigned j = 0; at < kCapacity && j < length && digits[j] != 0; ++j) mDigits[at++] = static_cast<char>(digits[j]);
    return at;
}

CdPNumStringVar& CdPNumStringVar::assign(const unsigned char* digits, unsigned length)
{
    if (!digits || digits == reinterpret_cast<const unsigned char*>(mDigits)) return *this;
    setLength(copyFrom(0, digits, length));
    return *this;
}

CdPNumStringVar& CdPNumStringVar::append(const char* digits, unsigned length)
{
    if (!digits || digits == mDigits) return *this;
    setLength(copyFrom(mLength, reinterpret_cast<const unsigned char*>(digits), length));
    return *this;
}

void CdPNumStringVar::wipe()
{
    explicit_bzero(mDigits, sizeof mDigits);
    mLength = 0;
}

void CdPNumStringVar::setLength(unsigned n)
{
    mLength = std::min(n, kCapacity);
    mDigits[mLength] = '\0';
}

namespace CtiSig {

void putShortText(SdlByteWriter& w, const std::string& text)
{
    size_t n = text.size();
    if (n > kMaxShortText) {
        traceTextCut(n);
        n = kMaxShortText;
    }
    w.put16(static_cast<uint16_t>(n));
    w.putBytes(text.data(), n);
}

bool getShortText(SdlByteReader& r, std::string& text)
{
    uint16_t n;
    if (!r.get16(n) || n > r.remaining()) return false;
    text.assign(n, '\0');
    if (!r.getBytes(text.data(), n)) return false;
    text.resize(strnlen(text.data(), n));
    return true;
}

void Field<CdPNumStringVar>::put(SdlByteWriter& w, const CdPNumStringVar& v) { putCounted(w, v.c_str(), v.length()); }

bool Field<CdPNumStringVar>::get(SdlByteReader& r, CdPNumStringVar& v)
{
    uint32_t n;
    v.clear();
    // Every byte read counts, a NUL among them included, as the count says.
    if (!r.get32(n) || n > CdPNumStringVar::kCapacity || !r.getBytes(v.mDigits, n)) return false;
    v.setLength(n);
    return true;
}

void Field<DisplayNameInfo>::put(SdlByteWriter& w, const DisplayNameInfo& v)
{
    w.put32(static_cast<uint32_t>(v.userLocale));
    putShortText(w, v.displayName.str());
    putShortText(w, v.unicodeDisplayName.utf8());
}

bool Field<DisplayNameInfo>::get(SdlByteReader& r, DisplayNameInfo& v)
{
    uint32_t locale;
    std::string name, wide;
    if (!r.get32(locale) || !getShortText(r, name) || !getShortText(r, wide)) return false;
    v.userLocale = static_cast<DBLTypeUserLocale>(locale);
    v.displayName = name;
    if (wide.empty())
        v.unicodeDisplayName.reset();
    else
        v.unicodeDisplayName.assignToUCS2Str(wide.c_str());
    return true;
}

}  // namespace CtiSig
