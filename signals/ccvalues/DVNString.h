#pragma once
// Call-control string values: one owned text, allocated on first store and
// null while empty; on the wire a 16-bit length and the bytes.

#include <memory>
#include <string>

class DVNString {
public:
    DVNString() = default;
    DVNString(const char* text) { *this = text; }
    DVNString(const DVNString& o) { *this = o; }
    DVNString& operator=(const DVNString& o)
    {
        if (this != &o) {
            if (o.mString && !o.mString->empty())
                mString = std::make_unique<std::string>(*o.mString);
            else
                mString.reset();
        }
        return *this;
    }
    DVNString& operator=(const char* text)
    {
        if (text && *text)
            mString = std::make_unique<std::string>(text);
        else
            mString.reset();
        return *this;
    }
    DVNString& operator=(const std::string& text) { return *this = text.c_str(); }

    bool isSet() const { return mString != nullptr; }
    bool isEmpty() const { return !mString || mString->empty(); }
    const char* c_str() const { return mString ? mString->c_str() : ""; }
    size_t length() const { return mString ? mString->size() : 0; }
    void clear() { mString.reset(); }
    bool operator==(const DVNString& o) const { return std::string(c_str()) == o.c_str(); }

private:
    std::unique_ptr<std::string> mString;
};

// The same value compared without regard to letter case.
class CiDVNString : public DVNString {
public:
    using DVNString::DVNString;
    using DVNString::operator=;
    bool operator==(const CiDVNString& o) const;
};
