/*
 * Keeps a ring of (instance index, action) pairs in shared memory, beside a control block with the
 * next write position, a count of full rounds and a tick. The writer resets both on construction,
 * then appends entries. A reader hands in the control block copy it took earlier and gets back the
 * entries added since, or a code telling it that replay is not possible. The writer's start stamp
 * ties such a copy to one run of the writer. Appending and listing both refuse to work unless
 * construction found a usable control block and ring.
 */
#include "serviceability/pi/pbase/UpdateTracker.h"

#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <sys/time.h>

#include <cstring>
#include <ctime>
#include <string>

using namespace pitrack;

// Finds the control block and the ring in the region; both must be there for m_bInitOK. The ring
// lies in unit 0 behind its state word and has one 8-byte entry per initial unit, so 80 units give
// 640 bytes.
ExObjectUpdateTracker::ExObjectUpdateTracker(MemMgr& region, bool readMode, bool detailed)
    : m_bReadMode(readMode), m_bDetailedDebug(detailed)
{
    if (region.isInitOk()) {
        m_pInfo = region.ctrlBlock();
        const uint32_t n = region.initialUnits();
        unsigned char* unit0 = region.currentUnits() != 0 ? region.getUnit(0) : nullptr;
        const long ringOffset = unit0 != nullptr ? static_cast<long>(unit0 - region.at(0)) + piregion::kStateWord : 0;
        // The ring must lie wholly in the mapping, whatever the header says.
        if (unit0 != nullptr && region.holds(static_cast<uint64_t>(ringOffset), uint64_t{n} * kEntrySize)) {
            m_pBitmap = unit0 + piregion::kStateWord;
            m_nSize = n;
        }
        // The last field starts at byte 28 and is four bytes wide, so a control block under 32
        // bytes would let the field accesses run past its end.
        if (m_pInfo != nullptr && region.ctrlSize() < kCtrlSize) m_pInfo = nullptr;
    }
    m_bInitOK = m_pInfo != nullptr && m_pBitmap != nullptr;
    if (!m_bInitOK) {
        if (m_bReadMode)
            debug_error("ExObjectUpdateTracker::ExObjectUpdateTracker(), constructor failed, may not be error at the "
                        "condition writer is not running!!!");
        else
            debug_error("exObjectUpdateTracker::ExObjectUpdateTracker(), constructor failed, fatal error!!!");
        return;
    }
    if (!m_bReadMode) {
        pishm::st32(m_pInfo, kRoundCount, 0);
        pishm::st32(m_pInfo, kIndex, 0);
        pishm::st32(m_pInfo, kTick, 0);
        struct timeval now {};
        ::gettimeofday(&now, nullptr);
        struct tm local {};
        ::localtime_r(&now.tv_sec, &local);
        pishm::st32(m_pInfo, kStampSeconds, static_cast<uint32_t>(now.tv_sec));
        pishm::st16(m_pInfo, kStampMillis, static_cast<uint16_t>(now.tv_usec / 1000));
        // tm_gmtoff counts seconds east of UTC; the stamp holds minutes west. An offset of 3600
        // becomes -60, stored as its 16-bit pattern, which info() turns back into a signed value.
        pishm::st16(m_pInfo, kStampZone, static_cast<uint16_t>(static_cast<int16_t>(-local.tm_gmtoff / 60)));
        pishm::st16(m_pInfo, kStampDst, static_cast<uint16_t>(local.tm_isdst > 0 ? 1 : 0));
        std::memset(m_pBitmap, 0, size_t{m_nSize} * kEntrySize);
    }
    const tagTRACK_BASE_EX t = info();
    if (m_bReadMode)
        debug_trace("ExObjectUpdateTracker::ExObjectUpdateTracker::_synchronizeMAP() m_nIndex  :%lu m_nRoundCount : "
                    "%lu  m_nTick: %lu",
                    static_cast<unsigned long>(t.m_nIndex), static_cast<unsigned long>(t.m_nRoundCount),
                    static_cast<unsigned long>(t.m_nTick));
    else
        debug_significant("ExObjectUpdateTracker::ExObjectUpdateTracker::_synchronizeMAP() m_nIndex  :%lu "
                          "m_nRoundCount : %lu  m_nTick: %lu",
                          static_cast<unsigned long>(t.m_nIndex), static_cast<unsigned long>(t.m_nRoundCount),
                          static_cast<unsigned long>(t.m_nTick));
    if (m_bDetailedDebug) debug_image();
}

// Loads the fields one after another, so they belong together only if no writer changes the block
// meanwhile. Without a control block the result is all zeros.
tagTRACK_BASE_EX ExObjectUpdateTracker::info() const
{
    tagTRACK_BASE_EX t;
    if (m_pInfo == nullptr) return t;
    t.m_nRoundCount = pishm::ld32(m_pInfo, kRoundCount);
    t.m_nIndex = pishm::ld32(m_pInfo, kIndex);
    t.m_nTick = pishm::ld32(m_pInfo, kTick);
    t.stampSeconds = static_cast<int32_t>(pishm::ld32(m_pInfo, kStampSeconds));
    t.stampMillis = pishm::ld16(m_pInfo, kStampMillis);
    t.stampZone = static_cast<int16_t>(pishm::ld16(m_pInfo, kStampZone));
    t.stampDst = static_cast<int16_t>(pishm::ld16(m_pInfo, kStampDst));
    t.m_nUsedObjects = pishm::ld32(m_pInfo, kUsedObjects);
    t.m_nInUseObjects = pishm::ld32(m_pInfo, kInUseObjects);
    return t;
}

// Does not check k; callers keep it below m_nSize.
void ExObjectUpdateTracker::entry(uint32_t k, uint32_t& index, uint32_t& action) const
{
    index = pishm::ld32(m_pBitmap, size_t{k} * kEntrySize);
    action = pishm::ld32(m_pBitmap, size_t{k} * kEntrySize + 4);
}

bool ExObjectUpdateTracker::new_updated_object_index(unsigned index, tagUpdateActionEnum action)
{
    if (!m_bInitOK) {
        debug_error("ObjectUpdateTrackerBase::new_updated_object_index(), m_bInitOK = false");
        return false;
    }
    if (m_bReadMode) {
        debug_error("ObjectUpdateTrackerBase::new_updated_object_index(), how come it is in ReadMode???");
        return false;
    }
    pishm::st32(m_pInfo, kTick, pishm::ld32(m_pInfo, kTick) + 1);
    // kIndex names the slot to fill next. With 80 slots and kIndex 79, the entry goes to byte 632,
    // kIndex returns to 0 and the round count rises by one. A stored position outside the ring
    // restarts at 0.
    uint32_t at = pishm::ld32(m_pInfo, kIndex);
    if (at >= m_nSize) at = 0;
    pishm::st32(m_pBitmap, size_t{at} * kEntrySize, index);
    pishm::st32(m_pBitmap, size_t{at} * kEntrySize + 4, action);
    if (++at >= m_nSize) {
        at = 0;
        pishm::st32(m_pInfo, kRoundCount, pishm::ld32(m_pInfo, kRoundCount) + 1);
    }
    // Stored after the entry and the round count, because a reader takes every slot below this
    // position as filled.
    pishm::st32(m_pInfo, kIndex, at);
    return true;
}

// A negative delta works through unsigned wrap-around: -1 adds 4294967295, which lowers the count
// by one. Load and store are separate steps, so two callers must not run this at once. On the
// reading side it does nothing.
void ExObjectUpdateTracker::addUsed(int delta)
{
    if (m_pInfo != nullptr && !m_bReadMode)
        pishm::st32(m_pInfo, kUsedObjects, pishm::ld32(m_pInfo, kUsedObjects) + static_cast<uint32_t>(delta));
}

void ExObjectUpdateTracker::addInUse(int delta)
{
    if (m_pInfo != nullptr && !m_bReadMode)
        pishm::st32(m_pInfo, kInUseObjects, pishm::ld32(m_pInfo, kInUseObjects) + static_cast<uint32_t>(delta));
}

// Returns 0 or 1 with the missed entries in list, oldest first. Any other result leaves list empty
// and means that the caller can't catch up from the ring.
int ExObjectUpdateTracker::get_updated_object_index_list(const tagTRACK_BASE_EX& readerTrack, UpdateList& list) const
{
    list.clear();
    if (!m_bInitOK) {
        debug_error("ObjectUpdateTrackerBase::get_updated_object_index_list(), un-initialized at reader side yet, not "
                    "error");
        return -1;
    }
    const tagTRACK_BASE_EX w = info();
    const uint32_t r = readerTrack.m_nRoundCount, i = readerTrack.m_nIndex;
    const uint32_t R = w.m_nRoundCount, I = w.m_nIndex;
    debug_trace("ObjectUpdateTrackerBase::get_updated_object_index_list() reader.rounder[%lu] index[%lu]<-> "
                "writer.round[%lu] index[%lu]",
                static_cast<unsigned long>(r), static_cast<unsigned long>(i), static_cast<unsigned long>(R),
                static_cast<unsigned long>(I));
    // Rounds and positions start again with each writer, so they can be compared only under the
    // same start stamp.
    if (w.stampSeconds != readerTrack.stampSeconds || w.stampMillis != readerTrack.stampMillis)
        return pitrack::kDifferentWriter;
    // Ring positions past the ring are a ring not to be trusted.
    if (i > m_nSize || I > m_nSize) return -1;
    auto take = [&](uint32_t from, uint32_t to) {
        for (uint32_t k = from; k < to; ++k) {
            uint32_t index = 0, action = 0;
            entry(k, index, action);
            list.emplace_back(index, action);
        }
    };
    if (R == r && i <= I) {
        take(i, I);
        return 0;
    }
    // The writer has wrapped once but not passed the reader's position. With 80 slots, a reader at
    // round 2, index 70 and a writer at round 3, index 5 give slots 70 to 79, then 0 to 4: 15
    // entries.
    if (R == r + 1 && i >= I) {
        take(i, m_nSize);
        take(0, I);
        return 1;
    }
    // Here the writer has passed the reader's position: from index 5 in one round to index 9 in
    // the next, slots 5 to 8 were overwritten before they were read.
    if (R == r + 1) return 2;
    if (R > r + 1) {
        const uint32_t d = R - r;
        return d > 2147483647u ? 2147483647 : static_cast<int>(d);
    }
    // The reader is ahead of the writer under the same stamp, which leaves nothing to replay.
    return -1;
}

// Any difference in position, tick or start stamp counts as an update. An uninitialised tracker
// also answers true, so a caller does not take it for unchanged.
bool ExObjectUpdateTracker::is_there_update(const tagTRACK_BASE_EX& readerTrack) const
{
    if (!m_bInitOK) {
        debug_error("ObjectUpdateTrackerBase::is_there_update(), un-initialized at reader side yet, not error");
        return true;
    }
    const tagTRACK_BASE_EX w = info();
    return !(w.m_nRoundCount == readerTrack.m_nRoundCount && w.m_nIndex == readerTrack.m_nIndex &&
             w.m_nTick == readerTrack.m_nTick && w.stampSeconds == readerTrack.stampSeconds &&
             w.stampMillis == readerTrack.stampMillis);
}

void ExObjectUpdateTracker::debug_image() const
{
    debug_trace("========================tracker object image=====(%lu)======================",
                static_cast<unsigned long>(m_nSize));
    if (m_bInitOK) {
        // Indexed by the action value: o for null, * for update, + for create, - for delete.
        // Larger values print as a question mark.
        static const char letters[] = "o*+-";
        for (uint32_t k = 0; k < m_nSize; k += 10) {
            std::string line;
            char part[32];
            std::snprintf(part, sizeof part, "%05d==>", static_cast<int>(k));
            line += part;
            for (uint32_t j = k; j < k + 10 && j < m_nSize; ++j) {
                uint32_t index = 0, action = 0;
                entry(j, index, action);
                std::snprintf(part, sizeof part, " (%05d %c)", static_cast<int>(index),
                              action < 4 ? letters[action] : '?');
                line += part;
            }
            debug_trace("%s", line.c_str());
        }
    }
    debug_trace("========================tracker object image================================");
}
