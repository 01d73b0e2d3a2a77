#pragma once
// The test client's messages, written from the wire layouts: each request
// and each answer is one table of named fields at their offsets, and one
// encoder and one decoder walk those tables. The decoder checks the header
// and that every reference of the frame lies in its variable part, and fails
// the decode when one does not, so a builder fault shows in the test.
//
// Values are named after the layout's fields; a structure's fields are
// "name.field", an array's elements "name[i]" or "name[i].field".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qbetest {

enum class Kind {
    Word,     // 4 bytes
    Handle,   // 8 bytes: two words
    Text,     // {offset, size}: 8-bit text and its NUL
    Bytes,    // {offset, size}: bytes as they are
    Wide,     // {offset, size, count, 2}: 16-bit units and a zero unit
    Struct,   // {offset, size, fixed size}: one element
    Array,    // {offset, size, count, element size}: elements
};

struct Layout;
struct Field {
    std::string name;
    uint32_t offset;
    Kind kind;
    const Layout* element = nullptr;   // Struct and Array
    uint32_t most = 0xFFFFFFFFu;       // Bytes: a larger item fails the decode
};
// A message (fixed part after the header) or an element (its fixed size).
struct Layout {
    std::string name;
    uint32_t pdu;
    uint32_t fixedSize;
    std::vector<Field> fields;
};

// A message's values by field name.
struct Message {
    std::string name;
    uint32_t pdu = 0;
    std::map<std::string, uint32_t> words;
    std::map<std::string, std::pair<uint32_t, uint32_t>> handles;
    std::map<std::string, std::string> texts;   // Text without its NUL; Bytes
    std::map<std::string, std::u16string> wides;
    std::map<std::string, uint32_t> counts;     // Array element counts
    // As decoded: each item's {offset, size}, each element's fixed size.
    std::map<std::string, std::pair<uint32_t, uint32_t>> items;
    std::map<std::string, uint32_t> elementSizes;

    // Setters for encoding, chained.
    Message& with(const std::string& n, uint32_t v)
    {
        words[n] = v;
        return *this;
    }
    Message& with(const std::string& n, uint32_t first, uint32_t second)
    {
        handles[n] = {first, second};
        return *this;
    }
    Message& with(const std::string& n, const std::string& v)
    {
        texts[n] = v;
        return *this;
    }
    Message& with(const std::string& n, const char* v) { return with(n, std::string(v)); }
    Message& withWide(const std::string& n, const std::u16string& v)
    {
        wides[n] = v;
        return *this;
    }
    Message& withCount(const std::string& n, uint32_t v)
    {
        counts[n] = v;
        return *this;
    }

    uint32_t word(const std::string& n) const { return get(words, n, 0u); }
    std::pair<uint32_t, uint32_t> handle(const std::string& n) const { return get(handles, n, std::pair<uint32_t, uint32_t>{0u, 0u}); }
    std::string text(const std::string& n) const { return get(texts, n, std::string()); }
    std::u16string wide(const std::string& n) const { return get(wides, n, std::u16string()); }
    uint32_t count(const std::string& n) const { return get(counts, n, 0u); }

private:
    template <class M, class V>
    static V get(const M& m, const std::string& n, V otherwise)
    {
        auto it = m.find(n);
        return it == m.end() ? otherwise : it->second;
    }
};

// The layouts the client knows: requests it sends, answers it reads.
const Layout* requestLayout(const std::string& name);
const Layout* answerLayout(uint32_t pdu);
const Layout* answerLayout(const std::string& name);
std::vector<const Layout*> answerLayouts();

// A request frame from its values, fields in layout order, items appended in
// that order; fields without a value are 0 or empty. Arrays take their
// element count from counts (0 when absent); structures are always written.
std::string encode(const std::string& request, const Message& values, uint32_t version = 0x100000);

// An answer frame (prefix included) read by its PDU's layout. None when the
// header is wrong, the fixed size is not the layout's, or a reference runs
// outside the variable part; why says which.
std::optional<Message> decode(const std::string& frame, std::string* why = nullptr);

}  // namespace qbetest
