// The printer: formatted or compact text into one caller-sized buffer, the
// size bounds that let the caller size it first, and the HTML rendering
// whose reference members become links to a table page.

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "auth/json/cJSON.h"

namespace {

// Turns a cJSON tree into text in a fixed buffer, and works out beforehand how large that buffer
// must be. Printing and measuring are parallel recursions: cJSON_print_value writes through an
// Out, while cJSON_value_length adds up the same pieces without writing. A change to what one
// prints must be matched in the other, or the bound may fall short and printing fail for lack of
// room. A Style passed down both sides selects line breaks and links. cJSON_JsonToHtml runs the
// whole path: decode, bound, print, delete.
constexpr int32_t kIndentWidth = 4;
constexpr size_t kLinkText = 1024;           // the link, cut to 1,023 characters
constexpr int32_t kHexEscape = 6;            // \u00XX
constexpr int32_t kPairEscape = 2;           // \n, \" ...
constexpr int32_t kLongestWord = 5;          // false
// The two-letter prefix and at least one character more.
constexpr size_t kShortestLinkName = 3;

// The print position in the caller's buffer; every append keeps it terminated.
struct Out {
    char* buffer;
    int32_t size;
    int32_t position;

    bool append(const char* text, int32_t n)
    {
        // size counts the terminator and the sum is taken in 64 bits so it cannot overflow. With
        // size 6 an empty buffer just takes "false": 0 + 5 + 1 is not above 6. A refused append
        // changes nothing.
        if (n < 0 || static_cast<int64_t>(position) + n + 1 > size)
            return false;
        std::memcpy(buffer + position, text, static_cast<size_t>(n));
        position += n;
        buffer[position] = '\0';
        return true;
    }
    bool append(char ch) { return append(&ch, 1); }
    bool append(const char* text) { return append(text, static_cast<int32_t>(std::strlen(text))); }
};

struct Style {
    bool formatted;
    const char* linkBase;   // empty: no links
};

int32_t textLength(const char* text, int32_t length)
{
    // Stops at a terminator before length. Null text and zero or negative lengths count as empty.
    return text && length > 0 ? static_cast<int32_t>(strnlen(text, static_cast<size_t>(length))) : 0;
}

// Each string returned is exactly kPairEscape characters long, which both the printer and the
// length count rely on. Null means the byte has no short form.
const char* pairEscape(unsigned char b)
{
    switch (b) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return nullptr;
    }
}

bool needsHex(unsigned char b) { return b < 0x20 || b >= 0x80; }

int64_t escapedLength(const char* text, int32_t length)
{
    int64_t n = 0;
    const int32_t end = textLength(text, length);
    for (int32_t i = 0; i < end; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Must make the same choices in the same order as cJSON_encode_string. The short form
        // comes first because a newline, for one, would also pass needsHex. The letter a, a quote
        // and a newline make 1 + 2 + 2 = 5.
        n += pairEscape(b) ? kPairEscape : needsHex(b) ? kHexEscape : 1;
    }
    return n;
}

bool cJSON_encode_string(Out& out, const char* text, int32_t length)
{
    static const char* const kHex = "0123456789ABCDEF";
    const int32_t end = textLength(text, length);
    for (int32_t i = 0; i < end; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        bool ok = true;
        if (const char* pair = pairEscape(b)) {
            ok = out.append(pair, kPairEscape);
        } else if (needsHex(b)) {
            // The high half of the byte gives the third digit and the low half the fourth, so 0x1F
            // ends in 1F. The array has no terminator, hence the explicit length.
            const char hex[kHexEscape] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0x0F]};
            ok = out.append(hex, kHexEscape);
        } else {
            ok = out.append(static_cast<char>(b));
        }
        if (!ok) {
            cJSON_report("cJSON_encode_string", __LINE__, "ran out of space");
            return false;
        }
    }
    return true;
}

bool cJSON_open_string(Out& out) { return out.append('"'); }
bool cJSON_close_string(Out& out) { return out.append('"'); }

bool cJSON_print_cstring(Out& out, const char* text, int32_t length)
{
    // Null text with length 0 prints as an empty string; only null together with a negative length
    // is an error.
    if (length < 0 && !text) {
        cJSON_report("cJSON_print_cstring", __LINE__, "invalid input parameters");
        return false;
    }
    return cJSON_open_string(out) && cJSON_encode_string(out, text, length) && cJSON_close_string(out);
}

bool isReference(const cJSON* node, const Style& style)
{
    const char* n = node->name;
    // A name of at least three characters starting with fk, ik or tk, with a value that is not
    // empty, in a style that has a link base. The length test comes before the letters are read,
    // and it also covers the name + 2 in linkText.
    return style.linkBase && *style.linkBase && n && std::strlen(n) >= kShortestLinkName &&
           (n[0] == 'f' || n[0] == 'i' || n[0] == 't') && n[1] == 'k' && node->value && node->valueN > 0 &&
           node->value[0];
}

// The link of a reference member, cut to fit its fixed size.
std::string linkText(const cJSON* node, const char* linkBase)
{
    const char* table = node->name + 2;
    // The table name runs from the third character to the first underscore, or to the end if there
    // is none: fkorder_id gives order.
    const std::string tableName(table, strcspn(table, "_"));
    char link[kLinkText];
    std::snprintf(link, sizeof link, "<a href=\"%s?table&name=%s&pkid=%s\">%s</a>", linkBase, tableName.c_str(),
                  node->value, node->name);
    return link;
}

bool cJSON_print_href(Out& out, const cJSON* node, const char* linkBase)
{
    if (!node->value && node->valueN < 0) {
        cJSON_report("cJSON_print_href", __LINE__, "invalid input parameters");
        return false;
    }
    const std::string link = linkText(node, linkBase);
    // The link is printed as a JSON string, so the quotes inside it are escaped like those of
    // other text.
    return cJSON_print_cstring(out, link.c_str(), static_cast<int32_t>(link.size()));
}

// Looks back over blanks for a newline or a comma. A value that follows its member name finds the
// colon instead and stays on that line, and an empty buffer needs no indent.
bool cJSON_indent_needed(const Out& out)
{
    int32_t i = out.position;
    while (i > 0 && out.buffer[i - 1] == ' ')
        --i;
    return i > 0 && (out.buffer[i - 1] == '\n' || out.buffer[i - 1] == ',');
}

bool cJSON_indent(Out& out, const Style& style, int depth, bool always)
{
    if (!style.formatted || (!always && !cJSON_indent_needed(out)))
        return true;
    // One step per level; the literal must stay kIndentWidth characters long, since the length
    // bound counts with that constant.
    for (int i = 0; i < depth; ++i)
        if (!out.append("    ", kIndentWidth))
            return false;
    return true;
}

bool newline(Out& out, const Style& style) { return !style.formatted || out.append('\n'); }

bool cJSON_print_value(const cJSON* node, Out& out, const Style& style, int depth);

bool cJSON_create_object_name_values(const cJSON* node, Out& out, const Style& style, int depth)
{
    const bool object = node->type == CJSON_Object;
    if (!out.append(object ? '{' : '[') || !newline(out, style))
        return false;
    // The comma depends on a next sibling, so none follows the last child. An empty container has
    // no loop pass and prints just its brackets, with a newline between them when formatted.
    for (const cJSON* child = node->head; child; child = child->next) {
        if (object) {
            if (!cJSON_indent(out, style, depth + 1, false) || !cJSON_print_cstring(out, child->name, child->nameN) ||
                !out.append(':') || (style.formatted && !out.append(' ')))
                return false;
        }
        if (!cJSON_print_value(child, out, style, depth + 1))
            return false;
        if ((child->next && !out.append(',')) || !newline(out, style))
            return false;
    }
    return cJSON_indent(out, style, depth, true) && out.append(object ? '}' : ']');
}

bool cJSON_print_value(const cJSON* node, Out& out, const Style& style, int depth)
{
    if (!node) {
        cJSON_report("cJSON_print_value", __LINE__, "Null item");
        return false;
    }
    // The parser's deepest scalar lies at exactly kCJSONMaxDepth, so that depth must still print.
    if (depth > kCJSONMaxDepth || !cJSON_indent(out, style, depth, false))
        return false;
    switch (node->type) {
    case CJSON_False: return out.append("false");
    case CJSON_True: return out.append("true");
    case CJSON_Null: return out.append("null");
    case CJSON_Number: return out.append(node->valueS, node->valueSN);
    case CJSON_String:
        return isReference(node, style) ? cJSON_print_href(out, node, style.linkBase)
                                        : cJSON_print_cstring(out, node->value, node->valueN);
    case CJSON_Array:
    case CJSON_Object: return cJSON_create_object_name_values(node, out, style, depth);
    // A node whose type was never set cannot print, and the false result ends the whole print.
    default: return false;
    }
}

int64_t cJSON_href_length(const cJSON* node, const char* linkBase)
{
    // Builds the real link and not an estimate, so the cut to kLinkText is counted just as it is
    // printed.
    const std::string link = linkText(node, linkBase);
    return escapedLength(link.c_str(), static_cast<int32_t>(link.size()));
}

int64_t cJSON_item_length(const cJSON* node, const Style& style, int depth);

// Everything one node can print, its indentation allowance included; -1 for a node that cannot print.
int64_t cJSON_value_length(const cJSON* node, const Style& style, int depth)
{
    if (!node) {
        cJSON_report("cJSON_value_length", __LINE__, "Null item");
        return -1;
    }
    if (depth > kCJSONMaxDepth)
        return -1;
    const int64_t indent = style.formatted ? static_cast<int64_t>(depth) * kIndentWidth : 0;
    switch (node->type) {
    case CJSON_False:
    case CJSON_True:
    // One size for the three words; true and null are counted one character too long.
    case CJSON_Null: return indent + kLongestWord;
    case CJSON_Number: return indent + node->valueSN;
    case CJSON_String:
        return indent + 2 +
               (isReference(node, style) ? cJSON_href_length(node, style.linkBase)
                                         : escapedLength(node->value, node->valueN));
    case CJSON_Array:
    case CJSON_Object: return cJSON_item_length(node, style, depth);
    default: return -1;
    }
}

int64_t cJSON_item_length(const cJSON* node, const Style& style, int depth)
{
    const int64_t indent = style.formatted ? static_cast<int64_t>(depth) * kIndentWidth : 0;
    const int64_t line = style.formatted ? 1 : 0;
    // The sums are 64-bit, so a large tree does not overflow before boundOf compares the total
    // with the 32-bit limit.
    int64_t n = indent + 1 + line + indent + 1;   // brackets, their indents and newline
    for (const cJSON* child = node->head; child; child = child->next) {
        const int64_t value = cJSON_value_length(child, style, depth + 1);
        if (value < 0)
            return -1;
        // The comma is counted for the last child too, so this is an upper bound. A formatted
        // array holding a one-character number gives 3 + 5 + 2 = 10, while 9 are printed.
        n += value + 1 + line;   // the comma and the newline
        // A member adds its indent, two quotes, the escaped name, the colon and, when formatted, a
        // blank. kIndentWidth is counted in compact style as well, which only loosens the bound.
        if (node->type == CJSON_Object)
            n += indent + kIndentWidth + 2 + escapedLength(child->name, child->nameN) + 1 + line;
    }
    return n;
}

int32_t boundOf(const cJSON* item, const Style& style)
{
    const int64_t n = cJSON_value_length(item, style, 0);
    // The added one is for the terminator. Zero means that the tree cannot print or that its bound
    // does not fit the return type.
    if (n < 0 || n + 1 > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(n + 1);
}

int32_t printInto(const cJSON* item, char* buffer, int32_t size, const Style& style)
{
    if (!item || !buffer || size <= 0)
        return 0;
    Out out{buffer, size, 0};
    buffer[0] = '\0';
    // On failure the result is 0, but the buffer may hold the terminated beginning of the text, so
    // callers must go by the result.
    return cJSON_print_value(item, out, style, 0) ? out.position : 0;
}

// The empty base turns links off, so the printing functions below write reference members as plain
// strings.
constexpr Style kFormatted{true, ""};
constexpr Style kCompact{false, ""};

}  // namespace

int32_t cJSON_Print(const cJSON* item, char* buffer, int32_t size) { return printInto(item, buffer, size, kFormatted); }
int32_t cJSON_Encode(const cJSON* item, char* buffer, int32_t size) { return printInto(item, buffer, size, kCompact); }
// A null item gives 0 here without reaching the report in cJSON_value_length.
int32_t cJSON_Print_Length(const cJSON* item) { return item ? boundOf(item, kFormatted) : 0; }
int32_t cJSON_Encode_Length(const cJSON* item) { return item ? boundOf(item, kCompact) : 0; }

std::string cJSON_JsonToHtml(const char* text, int32_t length, const char* linkBase)
{
    cJSON* tree = cJSON_Decode(text, length, 0, 0);
    if (!tree)
        return std::string();
    const Style style{false, linkBase ? linkBase : ""};
    // The extra byte keeps the buffer from being empty when the bound is 0. Printing then runs out
    // of room at once and the result is an empty string.
    std::vector<char> buffer(static_cast<size_t>(boundOf(tree, style)) + 1);
    const int32_t n = printInto(tree, buffer.data(), static_cast<int32_t>(buffer.size()), style);
    // The tree must live until printing is done; from here on the text is read from the buffer
    // alone.
    cJSON_Delete(&tree);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}
