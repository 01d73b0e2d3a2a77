#pragma once
// A text of one of the fixed-capacity types held in its own size, for
// objects and keys that many are made of: read back as the fixed type where
// code wants one. The fixed type's bound applies.

#include <algorithm>
#include <cstring>
#include <string>

#include "CtiInterface/CtiInterface_Types.h"

template <class Fixed>
class CtiCompactText {
public:
    CtiCompactText() = default;
    CtiCompactText(const Fixed& text) { *this = text; }
    CtiCompactText(const char* text) { *this = Fixed(text); }
    CtiCompactText& operator=(const Fixed& text)
    {
        mText.assign(text.c_str(), strnlen(text.c_str(), Fixed::maxSize()));
        return *this;
    }
    CtiCompactText& operator=(const char* text) { return *this = Fixed(text); }
    void set(const char* data, unsigned size) { *this = Fixed(data, size); }
    operator Fixed() const { return Fixed(mText.data(), static_cast<unsigned>(mText.size())); }
    const char* c_str() const { return mText.c_str(); }
    size_t length() const { return mText.size(); }
    bool isEmpty() const { return mText.empty(); }
    bool operator==(const CtiCompactText& o) const { return mText == o.mText; }
    bool sameIgnoringCase(const CtiCompactText& o) const
    {
        return mText.size() == o.mText.size() && CtiValue::equalIgnoringCase(mText.data(), o.mText.data(), mText.size());
    }

private:
    std::string mText;
};

// The same for a wide text.
template <class Fixed>
class CtiCompactWide {
public:
    CtiCompactWide() = default;
    CtiCompactWide(const Fixed& text) { *this = text; }
    CtiCompactWide& operator=(const Fixed& text)
    {
        const wchar_t* data = text;
        mText.assign(data, std::min<size_t>(text.length(), Fixed::maxSize()));
        return *this;
    }
    operator Fixed() const
    {
        Fixed out;
        out.set(mText.data(), static_cast<unsigned>(mText.size()));
        return out;
    }
    size_t length() const { return mText.size(); }
    bool isEmpty() const { return mText.empty(); }
    bool operator==(const CtiCompactWide& o) const { return mText == o.mText; }
    bool operator==(const wchar_t* text) const { return text && mText == text; }

private:
    std::wstring mText;
};
