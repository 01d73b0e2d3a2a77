// Random bytes as a name server's answer: the resolver's parser reads only
// the bytes given, keeps at most as many records as the header counts (255
// at most), and every text it keeps ends inside its own block; printing and
// freeing the list then touch only what the parser made.

#include <arpa/nameser.h>
#include <resolv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Sdl/net/dns/SdlDnsQuery.h"
#include "Sdl/runtime/SdlRuntime.h"

namespace {
void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_dns_answer: %s\n", what);
    __builtin_trap();
}

// Reads each text through its end, so one without its NUL is caught.
void readTexts(const dns_rr_list_& list)
{
    size_t total = 0;
    for (unsigned i = 0; i < list.rr_count; ++i) {
        const dns_generic_rr_& rr = list.rr_array[i];
        if (rr.rr_type == ns_t_srv) {
            total += std::strlen(rr.u.srv.name);
        } else if (rr.rr_type == ns_t_naptr) {
            total += std::strlen(rr.u.naptr.flags) + std::strlen(rr.u.naptr.service) +
                     std::strlen(rr.u.naptr.regexp) + std::strlen(rr.u.naptr.replacement);
        }
    }
    (void)total;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte turns the resolver's debug lines and the detailed trace
    // on, so their formatting runs over what was read.
    const bool traced = data[0] & 1;
    sdlRuntime().trace().on = traced;
    sdlRuntime().trace().typeFlags = traced ? 0xFFFFFFFF : 0;
    struct __res_state state{};
    if (traced) state.options |= RES_DEBUG;
    // An exact copy, so a read past the answer is caught.
    const std::vector<unsigned char> answer(data + 1, data + size);
    dns_rr_list_* list = sdlDnsParseAnswer(state, answer.data(), static_cast<int>(answer.size()));
    if (!list) return 0;
    const unsigned counted = answer.size() >= HFIXEDSZ ? (answer[6] << 8 | answer[7]) : 0;
    if (list->rr_count > std::min(counted, kDnsMaxRecords)) crash("more records kept than the answer counts");
    if (list->next_to_use != -1) crash("a new list is marked in use");
    readTexts(*list);
    print_rr_list(list);
    free_rr_list(list);
    return 0;
}
