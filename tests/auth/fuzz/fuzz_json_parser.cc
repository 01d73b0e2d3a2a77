// Random text into the JSON parser with both flags: the parse stays inside
// the bytes given, and whatever parses prints back, formatted and compact,
// into buffers of exactly the size the bounds give.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "auth/json/cJSON.h"

namespace {
void printFits(const cJSON* tree)
{
    for (bool pretty : {true, false}) {
        const int32_t bound = pretty ? cJSON_Print_Length(tree) : cJSON_Encode_Length(tree);
        if (bound <= 0)
            std::abort();
        std::vector<char> out(static_cast<size_t>(bound));
        const int32_t n = pretty ? cJSON_Print(tree, out.data(), bound) : cJSON_Encode(tree, out.data(), bound);
        if (n <= 0 || n >= bound)
            std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int flags = data[0];
    // The text itself in a block of its own size, so a read past the budget
    // is caught; the terminator the callers always give comes after it.
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    const auto length = static_cast<int32_t>(size - 1);
    cJSON* tree = cJSON_Decode(text.data(), length, flags & 1, flags & 2);
    if (tree) {
        printFits(tree);
        cJSON* copy = cJSON_Copy(tree);
        if (copy)
            printFits(copy);
        cJSON_Delete(&copy);
        const std::string html = cJSON_JsonToHtml(text.data(), length, "/p");
        (void)html;
    }
    cJSON_Delete(&tree);
    return 0;
}
