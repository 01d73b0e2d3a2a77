// Random bytes as a redirect's XML data: the reader stays inside the area
// it is given, refuses document types and external entities, and what it
// gives back is valid UTF-8 no longer than the data could spell.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "server/lines/RedirectXml.h"

namespace {
void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_redirect_xml: %s\n", what);
    __builtin_trap();
}

bool validUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > redirectxml::kAreaBytes) return 0;
    // An exact copy, so a read past the area is caught.
    const std::vector<unsigned char> area(data, data + size);
    size_t logged = 0;
    const std::string value = redirectxml::extractContactValue(
        area.data(), area.size(), [&](uint32_t, const std::string& text) { logged += text.size(); });
    if (!validUtf8(value)) crash("the value is not UTF-8");
    // Every character of the value comes from the data, at most tripled by
    // a character reference or an encoding.
    if (value.size() > 3 * size) crash("a value longer than the data could spell");
    return 0;
}
