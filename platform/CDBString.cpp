/*
 * Looks up column values in a change record by plain text search, without parsing it as XML. The
 * image getters find the marker, read the element after it through getValue, and decode the
 * escapes last. A missing column becomes an empty string there, while getValue itself reports
 * kNotFound.
 */
#include "platform/CDBString.h"

const std::string CDBString::kNotFound = "<notfound>";

namespace {

struct Escape {
    const char* text;
    char plain;
};
constexpr Escape kEscapes[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

// One pass from the left, each escape decoded once: a value that held the
// text "&amp;" (stored "&amp;amp;") reads back as "&amp;".
std::string decode(const std::string& value)
{
    // Output is never scanned again: "&amp;lt;" gives '&', then "lt;" is copied, so the result is
    // "&lt;". An '&' that starts no known escape is copied as it stands.
    std::string out;
    out.reserve(value.size());
    for (size_t at = 0; at < value.size();) {
        bool decoded = false;
        if (value[at] == '&') {
            for (const Escape& e : kEscapes) {
                const size_t n = std::char_traits<char>::length(e.text);
                if (value.compare(at, n, e.text) == 0) {
                    out += e.plain;
                    at += n;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += value[at++];
    }
    return out;
}

} // namespace

std::string CDBString::getValue(const std::string& tag, size_t start) const
{
    const std::string open = "<" + tag + ">";
    const size_t at = find(open, start);
    if (at == npos)
        return kNotFound;
    // For "<table>devicepool</table>" the value starts at 7 and the closing tag is at 17, so ten
    // characters are returned.
    const size_t valueStart = at + open.size();
    const size_t close = find("</" + tag + ">", valueStart);
    if (close == npos)
        return std::string();
    return substr(valueStart, close - valueStart);
}

std::string CDBString::imageValue(const char* marker, const std::string& column) const
{
    const size_t at = find(marker);
    if (at == npos)
        return kNotFound;
    return getValue(column, at + std::char_traits<char>::length(marker));
}

std::string CDBString::getOldValue(const std::string& column) const
{
    // Compared before decoding: a column really holding "<notfound>" is stored with "&lt;" and
    // cannot match.
    const std::string value = imageValue("<old>", column);
    return value == kNotFound ? std::string() : decode(value);
}

std::string CDBString::getNewValue(const std::string& column) const
{
    if (find("<new>") == npos)
        return std::string();
    std::string value = imageValue("<new>", column);
    if (value == kNotFound)
        value = imageValue("<old>", column);
    return value == kNotFound ? std::string() : decode(value);
}
