#pragma once
// A text that most of the objects holding it leave empty: a pointer, null
// while the text is empty, else the text at its own length on the heap.

#include <memory>
#include <string>

template <class Char = char>
class CtiSparseText {
public:
    using Text = std::basic_string<Char>;

    CtiSparseText() = default;
    CtiSparseText(const Char* text) { *this = text; }
    CtiSparseText(const Text& text) { *this = text; }
    CtiSparseText(const CtiSparseText& o) { *this = o; }
    CtiSparseText(CtiSparseText&&) noexcept = default;
    CtiSparseText& operator=(CtiSparseText&&) noexcept = default;
    CtiSparseText& operator=(const CtiSparseText& o) { return assign(o.data(), o.size()); }
    CtiSparseText& operator=(const Text& text) { return assign(text.data(), text.size()); }
    CtiSparseText& operator=(const Char* text) { return assign(text, std::char_traits<Char>::length(text)); }

    CtiSparseText& assign(const Char* data, size_t size)
    {
        if (size == 0)
            mText.reset();
        else if (mText)
            mText->assign(data, size);
        else
            mText = std::make_unique<Text>(data, size);
        return *this;
    }
    void clear() { mText.reset(); }

    const Char* c_str() const { return mText ? mText->c_str() : kEmpty; }
    const Char* data() const { return c_str(); }
    size_t size() const { return mText ? mText->size() : 0; }
    bool empty() const { return !mText; }
    Text str() const { return mText ? *mText : Text(); }
    bool operator==(const CtiSparseText& o) const
    {
        return size() == o.size() && std::char_traits<Char>::compare(data(), o.data(), size()) == 0;
    }

private:
    static constexpr Char kEmpty[1] = {};
    std::unique_ptr<Text> mText;
};
