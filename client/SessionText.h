#pragma once
// What the session's files share: the frames it treats itself, and the
// words it says things in.

#include <chrono>
#include <cstdio>
#include <string>

#include "client/PlexorClient.h"

namespace plexorclient::sessiontext {

inline constexpr uint32_t kPduHeartbeat = 120;
inline constexpr uint32_t kPduOpenOutcome = 126;
// A silent server is given two of its intervals and this much more.
inline constexpr auto kSilenceGrace = std::chrono::seconds(5);

inline std::wstring wide(const std::string& utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
        out += static_cast<wchar_t>(code);
        i += extra + 1;
    }
    return out;
}

inline std::string hex(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

inline std::string seconds(std::chrono::milliseconds ms)
{
    const auto s = ms.count() / 1000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

// The server's words for a refusal: the failure's text, else the code's name.
inline std::string refusalText(const CCtiApiObject& answer, uint32_t code)
{
    if (const auto* f = dynamic_cast<const CCtiApiGenericFailureResponse*>(&answer))
        if (!f->mDescriptionText.isEmpty()) return f->mDescriptionText.c_str();
    const char* name = resultName(code);
    return *name ? name : "refused";
}


}  // namespace plexorclient::sessiontext
