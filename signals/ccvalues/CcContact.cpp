#include "signals/ccvalues/CcContact.h"

#include <algorithm>
#include <cstdio>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool isControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < kFirstPrintable || u == kDelete;
}

void traceRefused(size_t length, const char* why)
{
    if (!sdlRuntime().systemLog()) return;
    char text[160];
    std::snprintf(text, sizeof text, "CcContactHeader - a contact value of %zu bytes is not appended: %s", length, why);
    sdlRuntime().systemLog()->sdlErrorTrace(text, nullptr, nullptr);
}

}  // namespace

bool appendContactParam(CcContactHeader& header, std::string_view value)
{
    if (value.size() > kMaxContactAppend) {
        traceRefused(value.size(), "longer than 255 bytes");
        return false;
    }
    if (std::any_of(value.begin(), value.end(), isControl)) {
        traceRefused(value.size(), "it holds a control character");
        return false;
    }
    std::string joined = header.param.str();
    joined.append(value);
    header.param = joined;
    return true;
}
