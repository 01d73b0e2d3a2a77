#pragma once
// A text that mostly repeats another its holder keeps (a line's path and
// fully qualified number are mostly its directory number): it holds
// nothing while it repeats it and its own copy only when it differs, so
// the holder keeps one pointer where it kept a second string.

#include <memory>
#include <string>
#include <string_view>

class CtiEchoText {
public:
    // Its own text from now on, whatever the echoed one holds.
    CtiEchoText& operator=(std::string_view text)
    {
        mOwn = std::make_unique<std::string>(text);
        return *this;
    }
    // A repeat of the echoed text from now on.
    void repeat() { mOwn.reset(); }
    // text, kept as a repeat of echoed when the two are the same.
    void assign(std::string_view text, std::string_view echoed)
    {
        if (text == echoed)
            repeat();
        else
            *this = text;
    }
    // The text, where echoed is what it repeats.
    std::string_view of(std::string_view echoed) const { return mOwn ? std::string_view(*mOwn) : echoed; }
    bool repeats() const { return !mOwn; }

private:
    std::unique_ptr<std::string> mOwn;
};
