#include "Utilities/ZQUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Utilities/ZQUtf8.h"

// Default trace line writer (ZQUtilitySdl.cpp): the SDL system log.
void ZQUtilitySystemLogLine(int mask, const std::string& line);

namespace {

const char* const kTableNames[] = {
#define ZQ_MONITOR_NAME(name) #name,
    ZQ_MONITOR_TABLES(ZQ_MONITOR_NAME)
#undef ZQ_MONITOR_NAME
};
static_assert(sizeof(kTableNames) / sizeof(kTableNames[0]) == MONITOR_LAST);

// Written without a lock: the counts are for the trace dump only.
unsigned gTableElementSize[MONITOR_LAST];
int gTableSize[MONITOR_LAST];

ZQUtility::TraceSink& traceSink()
{
    static ZQUtility::TraceSink sink;
    return sink;
}

bool validTable(MonitorTableType table, const char* operation)
{
    if (table >= 0 && table < MONITOR_LAST) return true;
    ZQUtility::trace(0x0FFFFFFF, "%s - ERROR: Invalid MonitorTableType (%d)", operation, static_cast<int>(table));
    return false;
}

template <class C>
size_t boundedLength(const C* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

template <class C>
int boundedCopy(C* destination, const C* source, int size)
{
    if (!destination || !source || size <= 0) return 0;
    destination[0] = 0;
    size_t length = boundedLength(source);
    size_t n = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size - 1);
    std::memmove(destination, source, n * sizeof(C));
    destination[n] = 0;
    return static_cast<int>(n);
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

const char* const kEscapes[] = {"&lt;", "&gt;", "&quot;", "&apos;", "&amp;"};

}  // namespace

int ZQUtility::safeStrCpy(char* destination, const char* source, int size)
{
    return boundedCopy(destination, source, size);
}

int ZQUtility::safeStrCpy(wchar_t* destination, const wchar_t* source, int size)
{
    return boundedCopy(destination, source, size);
}

int ZQUtility::safeStrCat(char* destination, const char* source, int size)
{
    if (!destination || !source || size <= 0) return 0;
    size_t s = std::strlen(source);
    if (s == 0) return 0;
    size_t d = strnlen(destination, static_cast<size_t>(size));
    if (d >= static_cast<size_t>(size - 1)) return 0;
    size_t n = std::min(s, static_cast<size_t>(size - 1) - d);
    std::memcpy(destination + d, source, n);
    destination[d + n] = 0;
    return static_cast<int>(n);
}

std::wstring ZQUtility::convertToUCS2(const std::string& utf8)
{
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size();
    // Continuation byte at i + k, present, not NUL and of the form 10xxxxxx.
    auto cont = [&](size_t i, size_t k) { return i + k < n && s[i + k] != 0 && isContinuation(s[i + k]); };
    for (size_t i = 0; i < n;) {
        unsigned char b = s[i];
        if (b >= 0xC0 && b <= 0xDF && cont(i, 1)) {
            out.push_back(static_cast<wchar_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i, 1) && cont(i, 2)) {
            out.push_back(static_cast<wchar_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
        } else if (b >= 0xF0 && cont(i, 1) && cont(i, 2) && cont(i, 3)) {
            out.push_back(static_cast<wchar_t>(((b & 0x0F) << 18) | ((s[i + 1] & 0x3F) << 12) |
                                               ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F)));
            i += 4;
        } else {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
        }
    }
    return out;
}

void ZQUtility::convertUTF8toUCS2(wchar_t* destination, const char* source, int size)
{
    if (!destination || size <= 0) return;
    destination[0] = 0;
    if (!source) return;
    std::wstring wide = convertToUCS2(source);
    size_t n = std::min(wide.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(destination, wide.data(), n);
    destination[n] = 0;
}

void ZQUtility::convertUCS2toUTF8(char* destination, const wchar_t* source, int size)
{
    if (!destination || size <= 0) return;
    destination[0] = 0;
    if (!source) return;
    std::string utf8 = ZQUtf8::toUTF8(source);
    size_t n = std::min(utf8.size(), static_cast<size_t>(size - 1));
    std::memcpy(destination, utf8.data(), n);
    destination[n] = 0;
}

bool ZQUtility::isXMLEscapedSymbols(std::string text)
{
    for (const char* e : kEscapes)
        if (text == e) return true;
    return false;
}

std::string ZQUtility::escapeXMLString(const char* text)
{
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': {
            std::string candidate;
            for (const char* q = p; *q && candidate.size() < 7; ++q) {
                candidate.push_back(*q);
                if (*q == ';') break;
            }
            out += isXMLEscapedSymbols(candidate) ? "&" : "&amp;";
            break;
        }
        default: out.push_back(*p);
        }
    }
    return out;
}

bool ZQUtility::isMobilityRelatedRedirectReason(unsigned reason)
{
    switch (reason) {
    case 303: case 319: case 335: case 351: case 399: case 401: case 402: case 403: case 415: return true;
    default: return false;
    }
}

int ZQUtility::getLngGrp(DBLTypeUserLocale)
{
    // The locale table is empty, so no locale has a language group.
    return -1;
}

void ZQUtility::setDVNXTableElementSize(MonitorTableType table, unsigned size)
{
    if (validTable(table, "setDVNXTableElementSize")) gTableElementSize[table] = size;
}

void ZQUtility::incrementDVNXTableSize(MonitorTableType table, unsigned count)
{
    if (validTable(table, "incrementDVNXTableSize"))
        gTableSize[table] = static_cast<int>(static_cast<unsigned>(gTableSize[table]) + count);
}

void ZQUtility::decrementDVNXTableSize(MonitorTableType table, unsigned count)
{
    if (validTable(table, "decrementDVNXTableSize") && gTableSize[table] != 0)
        gTableSize[table] = static_cast<int>(static_cast<unsigned>(gTableSize[table]) - count);
}

unsigned ZQUtility::getDVNXTableElementSize(MonitorTableType table)
{
    return table >= 0 && table < MONITOR_LAST ? gTableElementSize[table] : 0;
}

int ZQUtility::getDVNXTableSize(MonitorTableType table)
{
    return table >= 0 && table < MONITOR_LAST ? gTableSize[table] : 0;
}

const char* ZQUtility::getDVNXTableName(MonitorTableType table)
{
    return table >= 0 && table < MONITOR_LAST ? kTableNames[table] : "";
}

void ZQUtility::dumpDVNXTableList()
{
    const char* dashes = "----------------------------------------------------------------------";
    trace(0x20800, "%s", "-----------------------------MONITOR-TABLE-DUMP-----------------------");
    trace(0x20800, "%s", "             Table Reference           |  NumOfEntry  | StaticMemSize ");
    trace(0x20800, "%s", dashes);
    for (int t = 0; t < MONITOR_LAST; ++t) {
        int count = gTableSize[t];
        if (count == 0 || gTableElementSize[t] != 0)
            trace(0x20800, "%-39s|     %-9d|     %-10d", kTableNames[t], count,
                  static_cast<int>(static_cast<unsigned>(count) * gTableElementSize[t]));
        else
            trace(0x20800, "%-39s|     %-9d|  NOT COMPUTED ", kTableNames[t], count);
    }
    trace(0x20800, "%s", dashes);
}

void ZQUtility::setTraceSink(TraceSink sink)
{
    traceSink() = std::move(sink);
}

void ZQUtility::trace(int mask, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (traceSink())
        traceSink()(mask, line);
    else
        ZQUtilitySystemLogLine(mask, line);
}
