#include "platform/CDBString.h"

const std::string CDBString::kNotFound = "<notfound>";

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from))
        text.replace(pos, from.size(), to);
}

std::string decode(std::string value)
{
    replaceAll(value, "&lt;", "<");
    replaceAll(value, "&gt;", ">");
    replaceAll(value, "&amp;", "&");
    return value;
}

} // namespace

std::string CDBString::getValue(const std::string& tag, size_t start) const
{
    const std::string open = "<" + tag + ">";
    const size_t at = find(open, start);
    if (at == npos)
        return kNotFound;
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
