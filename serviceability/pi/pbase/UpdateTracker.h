#pragma once
// The update ring of a counter class: the writer records every hand-out and
// release of a unit; a reader compares its copy of the control block with
// the writer's to learn what changed since it last looked.

#include <cstdint>
#include <list>
#include <utility>

class MemMgr;

enum tagUpdateActionEnum : uint32_t {
    ACTION_NULL = 0,
    ACTION_UPDATE = 1,
    ACTION_CREATE = 2,
    ACTION_DELETE = 3,
};

// The tracker's control block, field by field (offsets from its start).
namespace pitrack {
constexpr unsigned kRoundCount = 0;
constexpr unsigned kIndex = 4;
constexpr unsigned kTick = 8;
constexpr unsigned kStampSeconds = 12;
constexpr unsigned kStampMillis = 16;
constexpr unsigned kStampZone = 18;
constexpr unsigned kStampDst = 20;
constexpr unsigned kUsedObjects = 24;
constexpr unsigned kInUseObjects = 28;
constexpr unsigned kCtrlSize = 32;
constexpr unsigned kEntrySize = 8;  // instance index, action
constexpr uint64_t kEntriesPerUnit = 80;
constexpr int kDifferentWriter = 2147483647;
}  // namespace pitrack

// A copy of the control block in process memory.
struct tagTRACK_BASE_EX {
    uint32_t m_nRoundCount = 0;
    uint32_t m_nIndex = 0;
    uint32_t m_nTick = 0;
    int32_t stampSeconds = 0;
    uint16_t stampMillis = 0;
    int16_t stampZone = 0;
    int16_t stampDst = 0;
    uint32_t m_nUsedObjects = 0;
    uint32_t m_nInUseObjects = 0;
};

using UpdateList = std::list<std::pair<uint32_t, uint32_t>>;  // (instance index, action)

class ExObjectUpdateTracker {
public:
    // Over an initialised tracker region; the writer resets the ring and
    // stamps its start.
    ExObjectUpdateTracker(MemMgr& region, bool readMode, bool detailed);

    bool isInitOk() const { return m_bInitOK; }
    uint32_t size() const { return m_nSize; }
    tagTRACK_BASE_EX info() const;

    bool new_updated_object_index(unsigned index, tagUpdateActionEnum action);
    int get_updated_object_index_list(const tagTRACK_BASE_EX& readerTrack, UpdateList& list) const;
    bool is_there_update(const tagTRACK_BASE_EX& readerTrack) const;
    void addUsed(int delta);
    void addInUse(int delta);
    void debug_image() const;

private:
    void entry(uint32_t k, uint32_t& index, uint32_t& action) const;

    unsigned char* m_pInfo = nullptr;    // the control block
    unsigned char* m_pBitmap = nullptr;  // the ring
    uint32_t m_nSize = 0;
    bool m_bInitOK = false;
    bool m_bReadMode;
    bool m_bDetailedDebug;
};
