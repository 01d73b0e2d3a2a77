#pragma once
// Call-control string values: one owned text, allocated on first store and
// null while empty; on the wire a 16-bit length and the bytes.

#include <memory>
#include <string>

class DVNString {
public:
    DVNString() = default;
    DVNString(const char* text) { assign(text); }
    DVNString(const DVNString& o) { *this = o; }
    // An empty source, or one whose first byte is NUL, releases the text;
    // otherwise every byte is copied, NUL bytes after the first included.
    DVNString& operator=(const DVNString& o)
    {
        if (this != &o) {
            if (o.mString && !o.mString->empty() && (*o.mString)[0] != '\0')
                held() = *o.mString;
            else
                mString.reset();
        }
        return *this;
    }
    DVNString& operator=(const char* text) { return assign(text); }
    DVNString& operator=(const std::string& text) { return assign(text.c_str()); }

    // Exactly `length` bytes; a null or NUL-led text or a length of 0 empties.
    DVNString& assign(const char* text, unsigned length)
    {
        if (mString && text == mString->c_str()) return *this;
        if (!text || !*text || length == 0)
            mString.reset();
        else
            held().assign(text, length);
        return *this;
    }
    DVNString& assign(const char* text)
    {
        if (mString && text == mString->c_str()) return *this;
        if (!text || !*text)
            mString.reset();
        else
            held() = text;
        return *this;
    }
    // Allocates even for an empty text, which still reads as empty.
    DVNString& operator+=(const char* text)
    {
        if (text) held() += text;
        return *this;
    }

    bool isSet() const { return mString != nullptr; }
    bool isEmpty() const { return !mString || mString->empty(); }
    const char* c_str() const { return mString ? mString->c_str() : ""; }
    const std::string& str() const { return mString ? *mString : emptyText(); }
    size_t length() const { return mString ? mString->size() : 0; }
    void clear() { mString.reset(); }
    void reset() { mString.reset(); }
    bool operator==(const DVNString& o) const { return str() == o.str(); }

private:
    std::string& held()
    {
        if (!mString) mString = std::make_unique<std::string>();
        return *mString;
    }
    static const std::string& emptyText()
    {
        static const std::string empty;
        return empty;
    }
    std::unique_ptr<std::string> mString;
};

// The same value compared without regard to letter case.
class CiDVNString : public DVNString {
public:
    using DVNString::DVNString;
    using DVNString::operator=;
    bool operator==(const CiDVNString& o) const;
};
