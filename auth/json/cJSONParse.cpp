// The parser: one value under a character budget, every read bounded by
// the budget and by the text's terminator.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "auth/json/cJSON.h"

namespace {

// Decodes a text into a tree of cJSON nodes by recursive descent. cJSON_Decode makes the root and
// a Cursor, and cJSON_parse_value picks a parser from the first character after whitespace;
// containers call back into it one level deeper for their children. The Cursor is passed by
// reference, so the next parser begins where the last one stopped, and the budget shrinks as the
// pointer moves. Failure travels up as false, and whoever created a node that was not linked
// deletes it, until cJSON_Decode drops the root.
struct Cursor {
    const char* p;
    int32_t budget;
};

// The caller's settings, handed down the recursion unchanged. caseFlag has an effect only when
// allowDuplicates is zero.
struct Options {
    int allowDuplicates;
    int caseFlag;
};

constexpr size_t kReportMessage = 96;
constexpr int32_t kUnicodeEscape = 6;          // backslash, u, four digits
// Code units from kHighFirst up to just below kLowFirst open a surrogate pair; those from
// kLowFirst to kLowLast close one.
constexpr uint32_t kHighFirst = 0xD800, kLowFirst = 0xDC00, kLowLast = 0xDFFF;
constexpr uint32_t kSupplementary = 0x10000, kSurrogateShift = 0x400;

// The budget is tested first, so the character is not read once the budget is spent.
bool atEnd(const Cursor& c) { return c.budget <= 0 || *c.p == '\0'; }

// Moves without checking. The caller must already know that n characters are readable, or the
// pointer and the budget would pass the end.
void take(Cursor& c, int32_t n = 1)
{
    c.p += n;
    c.budget -= n;
}

void skipWhitespace(Cursor& c)
{
    // Bytes 1 to 32 count as whitespace, control characters included. The terminator does not, so
    // the loop stops there, and the unsigned cast keeps bytes from 0x80 up from comparing as
    // negative.
    while (c.budget > 0 && static_cast<unsigned char>(*c.p) >= 1 && static_cast<unsigned char>(*c.p) <= ' ')
        take(c);
}

// Where a failure stands, without the text itself: the input may hold a
// token or a password.
std::string where(const char* what, const Cursor& c)
{
    char message[kReportMessage];
    std::snprintf(message, sizeof message, "%s, %d characters left", what, c.budget > 0 ? static_cast<int>(c.budget) : 0);
    return message;
}

// Characters still readable: within the budget and before the terminator.
bool has(const Cursor& c, int32_t n)
{
    if (c.budget < n)
        return false;
    // Stops at the first terminator, so nothing behind it is read. When this returns true, c.p[0]
    // to c.p[n - 1] may be used without further checks.
    for (int32_t i = 0; i < n; ++i)
        if (c.p[i] == '\0')
            return false;
    return true;
}

// A missing character is a normal answer here, so nothing is reported. Whitespace in front of it
// stays consumed even when the result is false.
bool cJSON_check_char(Cursor& c, char expected)
{
    skipWhitespace(c);
    if (atEnd(c) || *c.p != expected)
        return false;
    take(c);
    return true;
}

// A text cut before a required separator fails: it is not a closed value.
bool cJSON_mandatory_char(Cursor& c, char expected)
{
    skipWhitespace(c);
    if (!atEnd(c) && *c.p == expected) {
        take(c);
        return true;
    }
    char what[] = "expected ' '";
    // Index 10 is the blank between the two quotes, so a missing colon reads: expected ':'.
    what[10] = expected;
    cJSON_report("cJSON_mandatory_char", __LINE__, where(what, c).c_str());
    return false;
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A backslash, u and four hexadecimal digits at the cursor, as one code unit.
bool codeUnit(const Cursor& c, uint32_t& unit)
{
    // Leaves the cursor where it is, so the caller can look at the unit before consuming it. After
    // a false result the unit may be half built and must not be used.
    if (!has(c, kUnicodeEscape) || c.p[0] != '\\' || c.p[1] != 'u')
        return false;
    unit = 0;
    for (int i = 2; i < kUnicodeEscape; ++i) {
        const int d = hexDigit(c.p[i]);
        if (d < 0)
            return false;
        unit = unit * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

// Gathers the bytes first and copies them only if the whole sequence fits, so a failure leaves out
// unmoved. For example 0x20AC takes the third branch and gives E2 82 AC.
bool cJSON_utf8_encode(uint32_t point, char*& out, const char* end)
{
    unsigned char bytes[4];
    int n = 0;
    if (point < 0x80) {
        bytes[n++] = static_cast<unsigned char>(point);
    } else if (point < 0x800) {
        bytes[n++] = static_cast<unsigned char>(0xC0 | (point >> 6));
        bytes[n++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        bytes[n++] = static_cast<unsigned char>(0xE0 | (point >> 12));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    } else {
        bytes[n++] = static_cast<unsigned char>(0xF0 | (point >> 18));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    }
    if (end - out < n)
        return false;
    std::memcpy(out, bytes, static_cast<size_t>(n));
    out += n;
    return true;
}

// One \u escape (or a surrogate pair) at the cursor into the value buffer.
bool cJSON_utf16_to_utf8(Cursor& c, char*& out, const char* end)
{
    uint32_t u = 0;
    // Zero is refused because it would end the decoded string early, and a low surrogate is
    // refused because it cannot come first.
    if (!codeUnit(c, u) || u == 0 || (u >= kLowFirst && u <= kLowLast))
        return false;
    take(c, kUnicodeEscape);
    uint32_t point = u;
    if (u >= kHighFirst && u < kLowFirst) {
        uint32_t v = 0;
        // A high surrogate needs a low one directly behind it; alone it fails the string.
        if (!codeUnit(c, v) || v < kLowFirst || v > kLowLast)
            return false;
        take(c, kUnicodeEscape);
        // For D83D followed by DE00 this is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which
        // encodes as F0 9F 98 80.
        point = kSupplementary + (u - kHighFirst) * kSurrogateShift + (v - kLowFirst);
    }
    return cJSON_utf8_encode(point, out, end);
}

// The raw length between the quotes, or -1 when the string is not closed.
int32_t measureString(const Cursor& c)
{
    // Starts behind the opening quote, which the caller has already seen at index 0.
    int32_t i = 1;
    while (i < c.budget && c.p[i] && c.p[i] != '"') {
        // Steps over the escaped character, so an escaped quote does not end the string. The text
        // "a\"b" closes at index 5 and measures 4, though it decodes to 3 characters.
        if (c.p[i] == '\\') {
            ++i;
            if (i >= c.budget || !c.p[i])
                return -1;
        }
        ++i;
    }
    return i < c.budget && c.p[i] == '"' ? i - 1 : -1;
}

char escaped(char ch)
{
    switch (ch) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    // Quote, backslash and slash stand for themselves after a backslash.
    default: return ch;
    }
}

// Writes up to end and puts the terminator at out, so the buffer needs one byte more than end -
// out. The length is set only on success and does not count the terminator.
bool decodeString(Cursor& c, char* out, const char* end, int32_t& length)
{
    char* const start = out;
    take(c);   // the opening quote
    while (!atEnd(c) && *c.p != '"') {
        if (*c.p != '\\') {
            if (out >= end)
                return false;
            *out++ = *c.p;
            take(c);
            continue;
        }
        // A backslash needs a character behind it before c.p[1] may be looked at.
        if (!has(c, 2))
            return false;
        if (c.p[1] == 'u') {
            if (!cJSON_utf16_to_utf8(c, out, end))
                return false;
            continue;
        }
        if (out >= end)
            return false;
        *out++ = escaped(c.p[1]);
        take(c, 2);
    }
    if (atEnd(c))
        return false;
    take(c);   // the closing quote
    *out = '\0';
    length = static_cast<int32_t>(out - start);
    return true;
}

bool cJSON_parse_string(cJSON* node, Cursor& c)
{
    skipWhitespace(c);
    if (atEnd(c) || *c.p != '"') {
        if (!atEnd(c))
            cJSON_report("cJSON_strlen", __LINE__, "Not open quote");
        cJSON_report("cJSON_parse_string", __LINE__, "cJSON_strlen failed");
        return false;
    }
    const int32_t raw = measureString(c);
    if (raw < 0) {
        cJSON_report("cJSON_strlen", __LINE__, "Not close quote");
        cJSON_report("cJSON_parse_string", __LINE__, "cJSON_strlen failed");
        return false;
    }
    // The raw length is enough, because decoding never grows the text: a two-character escape
    // gives one byte, a six-character one at most three, and a surrogate pair of twelve gives
    // four. The extra byte holds the terminator.
    auto* buffer = static_cast<char*>(cJSON_malloc(static_cast<size_t>(raw) + 1, "cJSON_parse_string", __LINE__));
    if (!buffer) {
        cJSON_report("cJSON_parse_string", __LINE__, "cJSON_malloc failed");
        return false;
    }
    node->type = CJSON_String;
    node->value = buffer;
    int32_t length = 0;
    if (!decodeString(c, buffer, buffer + raw, length)) {
        // The node already points at the buffer, so the pointer is cleared after the free;
        // otherwise the node's owner would be left with freed memory.
        cJSON_free(buffer, "cJSON_decode_string", __LINE__);
        node->value = nullptr;
        node->valueN = 0;
        return false;
    }
    node->valueN = length;
    return true;
}

bool cJSON_parse_number(cJSON* node, Cursor& c)
{
    // strtod would accept a hexadecimal number, which JSON does not have, so the prefix is turned
    // away first. A lone 0 fails the has test and goes on.
    if (has(c, 2) && c.p[0] == '0' && (c.p[1] == 'x' || c.p[1] == 'X'))
        return false;
    // Converted from a bounded copy, so the conversion never reads past the budget.
    const std::string run(c.p, static_cast<size_t>(cJSON_number_end(c.p, c.budget) - c.p));
    char* stop = nullptr;
    const double x = std::strtod(run.c_str(), &stop);
    const auto used = static_cast<int32_t>(stop - run.c_str());
    // Nothing converted, as for a minus sign with no digits behind it.
    if (used <= 0)
        return false;
    // The number keeps its source spelling in value, next to the converted forms copied below. If
    // a later step fails, the copy stays with the node and goes when the node's owner deletes it.
    node->value = cJSON_strdup(c.p, used);
    if (!node->value)
        return false;
    // A temporary node supplies the integer and text forms of x. They are copied out before it is
    // deleted.
    cJSON* made = cJSON_CreateDouble(x);
    if (!made)
        return false;
    node->type = CJSON_Number;
    node->valueN = used;
    node->valueD = made->valueD;
    node->valueI = made->valueI;
    std::memcpy(node->valueS, made->valueS, sizeof node->valueS);
    node->valueSN = made->valueSN;
    cJSON_Delete(&made);
    take(c, used);
    return true;
}

struct Literal {
    const char* word;
    int32_t length;
    int32_t kind;
};
constexpr Literal kLiterals[] = {{"null", 4, CJSON_Null}, {"true", 4, CJSON_True}, {"false", 5, CJSON_False}};
constexpr int32_t kShortestLiteral = 4;

bool cJSON_parse_literals(cJSON* node, Cursor& c)
{
    // Even the shortest word cannot fit in what is left. A cut "fals" passes this test, matches no
    // word in the loop and gets the second report.
    if (!has(c, kShortestLiteral)) {
        cJSON_report("cJSON_parse_literals", __LINE__, where("too short for a literal", c).c_str());
        return false;
    }
    for (const Literal& l : kLiterals) {
        // Compares just the word's length, so "nullx" matches null here and the x fails later, at
        // the separator or end check of the caller.
        if (has(c, l.length) && std::strncmp(c.p, l.word, static_cast<size_t>(l.length)) == 0) {
            node->type = l.kind;
            take(c, l.length);
            return true;
        }
    }
    cJSON_report("cJSON_parse_literals", __LINE__, where("no value starts here", c).c_str());
    return false;
}

bool cJSON_parse_value(cJSON* node, Cursor& c, const Options& o, int depth);

// On success the object holds the member; on failure the member still belongs to the caller, which
// deletes it.
bool addMember(cJSON* object, cJSON* member, const Options& o)
{
    return o.allowDuplicates ? cJSON_AddItemToObject(object, member->name, member->nameN, member)
                             : cJSON_ReplaceItemInObject(object, member->name, member->nameN, member, o.caseFlag);
}

// One member into a fresh node: its name, ':' and its value, then linked.
bool parseMember(cJSON* object, Cursor& c, const Options& o, int depth)
{
    cJSON* member = cJSON_New_Item_Type(CJSON_Unset);
    if (!member)
        return false;
    bool ok = cJSON_parse_string(member, c);
    if (ok) {
        // The string parser leaves its result in value, so the buffer is moved to name. value must
        // be cleared before the member's own value is parsed, or two fields would hold the same
        // buffer.
        member->name = member->value;
        member->nameN = member->valueN;
        member->value = nullptr;
        member->valueN = 0;
        member->type = CJSON_Unset;
        ok = cJSON_mandatory_char(c, ':') && cJSON_parse_value(member, c, o, depth);
    }
    if (ok && !addMember(object, member, o)) {
        cJSON_report("cJSON_add_pair", __LINE__, where("member not linked", c).c_str());
        ok = false;
    }
    if (!ok)
        cJSON_Delete(&member);
    return ok;
}

bool parseElement(cJSON* array, Cursor& c, const Options& o, int depth)
{
    cJSON* element = cJSON_New_Item_Type(CJSON_Unset);
    if (!element)
        return false;
    if (!cJSON_parse_value(element, c, o, depth) || !cJSON_AddItemToArray(array, element)) {
        cJSON_Delete(&element);
        return false;
    }
    return true;
}

// An object or an array: the bracket pair with members or elements between.
bool parseContainer(cJSON* node, Cursor& c, const Options& o, int depth, bool object)
{
    // The root has depth 0, so kCJSONMaxDepth containers may nest and the next one fails. This
    // bounds the recursion, and with it the stack a hostile nesting could use.
    if (depth >= kCJSONMaxDepth) {
        cJSON_report("cJSON_parse_value", __LINE__, "nesting too deep");
        return false;
    }
    const char open = object ? '{' : '[', close = object ? '}' : ']';
    if (!cJSON_mandatory_char(c, open))
        return false;
    node->type = object ? CJSON_Object : CJSON_Array;
    if (cJSON_check_char(c, close))
        return true;
    do {
        // A comma always calls for another item, so [1,] fails when the element parser meets the
        // closing bracket.
        if (!(object ? parseMember(node, c, o, depth + 1) : parseElement(node, c, o, depth + 1)))
            return false;
    } while (cJSON_check_char(c, ','));
    return cJSON_mandatory_char(c, close);
}

bool cJSON_parse_value(cJSON* node, Cursor& c, const Options& o, int depth)
{
    if (!node || !c.p || c.budget <= 0)
        return false;
    skipWhitespace(c);
    // Only the budget is tested here. A terminator falls through to the literals parser, which
    // reports the text as too short.
    if (c.budget <= 0)
        return false;
    const char ch = *c.p;
    if (ch == '"')
        return cJSON_parse_string(node, c);
    if (ch == '{' || ch == '[')
        return parseContainer(node, c, o, depth, ch == '{');
    if (ch == '-' || (ch >= '0' && ch <= '9'))
        return cJSON_parse_number(node, c);
    return cJSON_parse_literals(node, c);
}

}  // namespace

cJSON* cJSON_Decode(const char* text, int32_t length, int allowDuplicates, int caseFlag)
{
    if (!text || length <= 0)
        return nullptr;
    cJSON* root = cJSON_New_Item_Type(CJSON_Unset);
    if (!root)
        return nullptr;
    // length is an upper limit: decoding ends at a terminator that comes sooner.
    Cursor c{text, length};
    const Options o{allowDuplicates, caseFlag};
    bool ok = cJSON_parse_value(root, c, o, 0);
    if (ok) {
        skipWhitespace(c);
        if (!atEnd(c)) {
            cJSON_report("cJSON_Decode", __LINE__, "text after the value");
            ok = false;
        }
    }
    if (!ok)
        cJSON_Delete(&root);
    // Returning root after a failure relies on cJSON_Delete setting it to null through the address
    // it was given.
    return root;
}
