/*
 * The non-template helpers behind the field codecs and dumps: counted bytes, text conversion and
 * the trace for a cut text. Defined here, they keep ZQUtf8 and the system log out of the header
 * that the signal classes include.
 */
#include "signals/SignalFields.h"

#include <cstdio>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Utilities/ZQUtf8.h"

namespace CtiSig {

void putCounted(SdlByteWriter& w, const char* data, size_t n)
{
    w.put32(static_cast<uint32_t>(n));
    w.putBytes(data, n);
}

bool getCounted(SdlByteReader& r, std::string& bytes) { return r.getCounted(bytes); }

void traceTextCut(size_t length)
{
    // Without a system log the trace is dropped; the caller cuts the text either way.
    if (!sdlRuntime().systemLog()) return;
    char text[160];
    std::snprintf(text, sizeof text, "CtiSig - a text of %zu bytes is longer than its 16-bit length word: cut to %zu",
                  length, kMaxShortText);
    sdlRuntime().systemLog()->sdlErrorTrace(text, nullptr, nullptr);
}

std::string wideToUTF8(const std::wstring& text) { return ZQUtf8::toUTF8(text); }
std::wstring utf8ToWide(const std::string& text) { return ZQUtf8::toUCS2(text); }
void utf8ToWide(std::string_view text, std::wstring& out, size_t most) { ZQUtf8::toUCS2(text, out, most); }

std::string wideTraceText(const wchar_t* text, size_t length)
{
    if (length == 0) return std::string();
    // Only the first character decides the form: a text of the codes 0xe9 and 0x31 gives "0xe9
    // 0x31 ", with the trailing blank, while the reverse order gives UTF-8.
    if (static_cast<uint32_t>(text[0]) < 128) return ZQUtf8::toUTF8(std::wstring(text, length));
    std::string out;
    char item[16];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(item, sizeof item, "0x%x ", static_cast<unsigned>(text[i]));
        out += item;
    }
    return out;
}

}  // namespace CtiSig
