#pragma once
// The park number map: every park number of the cluster, one entry per
// number, keyed "partition:number" and walked in byte order of the keys.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "CtiInterface/CtiInterface_Types.h"

namespace parkmgr {

struct CtiParkLineEntry {
    bool mActive = false;
    uint32_t mSdlNodeId = 0;
    bool mLineInService = false;
    CCtiApiPartition mPartition;
    CCtiApiCtiLineDir mParkDN;
    uint32_t mUniqueIdentifier = 0;
};

// The identifiers of a row's numbers start at its base, one further per
// number; a row of more than this many reaches the next row's base.
inline constexpr uint32_t kIdentifiersPerRow = 256;

inline uint32_t rowBase(uint32_t rowIdentifier) { return 0x40000000u | ((rowIdentifier << 8) & 0x3FFFFFFFu); }

class CtiParkLine {
public:
    typedef std::map<std::string, CtiParkLineEntry> CtiParkLineMap;
    // A line of the map's own trace: mask and text.
    typedef std::function<void(uint32_t, const std::string&)> Trace;

    explicit CtiParkLine(Trace trace = {}) : mTrace(std::move(trace)) {}

    std::string createKey(const std::string& partition, const std::string& number) const;
    const CtiParkLineEntry* find(const std::string& key) const;
    // One database row: its number, or every number its pattern stands for.
    void loadRow(uint32_t node, const std::string& text, const std::string& partition, uint32_t rowIdentifier);
    void clear() { mCtiParkLineMap.clear(); }
    bool empty() const { return mCtiParkLineMap.empty(); }
    size_t size() const { return mCtiParkLineMap.size(); }
    const CtiParkLineMap& entries() const { return mCtiParkLineMap; }

private:
    void trace(uint32_t mask, const std::string& text) const
    {
        if (mTrace) mTrace(mask, text);
    }

    CtiParkLineMap mCtiParkLineMap;
    Trace mTrace;
};

}  // namespace parkmgr
