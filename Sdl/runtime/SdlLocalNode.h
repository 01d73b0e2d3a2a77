#pragma once
// This program's node and application, kept apart from the runtime so that
// a process id can tell local from remote inline. The runtime's identity is
// its one writer.

#include <atomic>
#include <cstdint>
#include <cstring>

class SdlRuntime;

class SdlLocalNode {
public:
    static uint32_t nodeId() { return static_cast<uint32_t>(packed() >> 32); }
    static uint32_t appId() { return static_cast<uint32_t>(packed()); }
    static bool is(uint32_t nodeId, uint32_t appId) { return packed() == pack(nodeId, appId); }
    // The same for the two words as they lie in memory, node first: one load.
    static bool isPair(uint64_t nodeThenApp) { return sPair.load(std::memory_order_relaxed) == nodeThenApp; }
    // The same, false also while the node or the application is 0: a
    // destination it takes has neither 0, with one compare.
    static bool isSendablePair(uint64_t nodeThenApp)
    {
        return sSendablePair.load(std::memory_order_relaxed) == nodeThenApp;
    }

private:
    friend class SdlRuntime;
    // Node and application in one word, so one load compares both.
    static uint64_t pack(uint32_t nodeId, uint32_t appId) { return (static_cast<uint64_t>(nodeId) << 32) | appId; }
    static uint64_t packed() { return sPacked.load(std::memory_order_relaxed); }
    static void set(uint32_t nodeId, uint32_t appId)
    {
        sPacked.store(pack(nodeId, appId), std::memory_order_relaxed);
        const uint32_t pair[2] = {nodeId, appId};
        uint64_t image;
        std::memcpy(&image, pair, sizeof image);
        sPair.store(image, std::memory_order_relaxed);
        sSendablePair.store(nodeId != 0 && appId != 0 ? image : kNoSendablePair, std::memory_order_relaxed);
    }
    // Held while the node or the application is 0: it has both, so no
    // destination with either 0 matches it; one with neither 0 that does
    // is not local, and goes as from any other thread.
    static constexpr uint64_t kNoSendablePair = ~uint64_t{0};

    static inline std::atomic<uint64_t> sPacked{0};
    static inline std::atomic<uint64_t> sPair{0};
    static inline std::atomic<uint64_t> sSendablePair{kNoSendablePair};
};
