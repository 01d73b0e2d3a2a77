/*
 * Finds the signal type for a name, and whether it may cross, in a small ring of kept answers
 * before asking the full registry. A hit with an outdated verdict is refreshed in place, and a
 * miss overwrites the next slot in turn. No lock is taken although a lookup can change the ring,
 * so calls must not overlap.
 */
#include "Sdl/link/SdlLinkTypeMemo.h"

#include <cstring>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlSignal.h"

namespace {
// A name of two bytes leaves the other six zero; the length is compared as well, so padding cannot
// make two names equal.
uint64_t headOf(std::string_view name)
{
    uint64_t h = 0;
    std::memcpy(&h, name.data(), name.size() < sizeof h ? name.size() : sizeof h);
    return h;
}
}  // namespace

SdlLinkTypeMemo::Found SdlLinkTypeMemo::find(std::string_view name)
{
    // Read before any verdict is asked: if the families change in between, the entry carries the
    // older number and is judged again next time.
    const uint64_t generation = SdlLinkFamilies::generation();
    const uint64_t head = headOf(name);
    for (Entry& e : mKept) {
        if (!e.type || e.length != name.size() || e.head != head) continue;
        // Names of up to eight bytes are already settled by head and length.
        if (name.size() > sizeof head && std::memcmp(e.type->name() + sizeof head, name.data() + sizeof head,
                                                     name.size() - sizeof head) != 0)
            continue;
        if (e.generation != generation) {
            e.crosses = SdlLinkFamilies::crosses(*e.type);
            e.generation = generation;
        }
        return {e.type, e.crosses};
    }
    const SdlSignalType* type = SdlSignalType::find(name);
    if (!type) return {};
    Entry& e = mKept[mNext];
    // After slot 15 comes slot 0: the entry filled longest ago goes, however often it was used.
    mNext = (mNext + 1) % kKept;
    e = Entry{type, generation, head, static_cast<uint32_t>(name.size()), SdlLinkFamilies::crosses(*type)};
    return {e.type, e.crosses};
}
