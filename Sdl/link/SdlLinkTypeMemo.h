#pragma once
// The types a link's peer names its signals by, each with whether it may
// cross, kept by the link's reader: a link brings a few kinds of signal over
// and over, so each name is looked up and judged once, not per message. An
// answer is asked again once the families change; a name no type has is
// never kept, so a type registered later is found.

#include <cstddef>
#include <cstdint>
#include <string_view>

class SdlSignalType;

class SdlLinkTypeMemo {
public:
    struct Found {
        const SdlSignalType* type = nullptr;   // null: no type has the name
        bool crosses = false;
    };
    Found find(std::string_view name);

    static constexpr size_t kKept = 16;

private:
    struct Entry {
        const SdlSignalType* type = nullptr;
        uint64_t generation = 0;
        uint64_t head = 0;   // the name's first eight bytes, zero-padded
        uint32_t length = 0;
        bool crosses = false;
    };
    Entry mKept[kKept];
    size_t mNext = 0;
};
