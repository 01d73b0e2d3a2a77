/*
 * Indexes table rows in memory, from a connection id or a composed text key to the row's offset
 * and sequence number. StrMapClass splits its entries between an open and a kept map; keepItem and
 * reopenItem move an entry across, and look-ups and pattern searches cover both. The provider,
 * device and line maps answer IsThere through these, with buildkey joining the parts of a text
 * key.
 */
#include "VTXDCAccess/VtxMaps.h"

#include <sched.h>

namespace {
// Without it device "A1" with connection 2 and device "A" with connection 12 would both give
// "A12".
constexpr char kSeparator = '\x1F';  // a byte that no device name or number holds
// Long pattern searches offer the processor to other threads after this many entries.
constexpr unsigned kYieldEvery = 51;
}  // namespace

std::list<mmfIndexData> IPMapClass::searchItems(uint32_t key) const
{
    std::list<mmfIndexData> out;
    const auto range = myMap.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
}

namespace {
constexpr size_t kKeptEntriesPerBlock = 256;
}  // namespace

// The kept map draws its memory from the pool, so the pool must outlive it. The 0 leaves the
// largest pooled block size to the library.
StrMapClass::StrMapClass()
    : myKeptPool(std::pmr::pool_options{kKeptEntriesPerBlock, 0}), myKept(&myKeptPool)
{
}

void StrMapClass::insertItem(const std::string& key, const mmfIndexData& value)
{
    // A key that is already kept stays as it is and the new value is ignored, so the key does not
    // land in both maps.
    if (myKept.find(std::string_view(key)) == myKept.end()) myMap.emplace(key, value);
}

void StrMapClass::removeItem(const std::string& key)
{
    if (myMap.erase(key) == 0) {
        auto it = myKept.find(std::string_view(key));
        if (it != myKept.end()) myKept.erase(it);
    }
}

// Leaves out untouched when neither map has the key.
bool StrMapClass::find(const std::string& key, mmfIndexData& out) const
{
    auto it = myMap.find(key);
    if (it != myMap.end()) {
        out = it->second;
        return true;
    }
    auto kept = myKept.find(std::string_view(key));
    if (kept == myKept.end()) return false;
    out = kept->second;
    return true;
}

void StrMapClass::keepItem(const std::string& key)
{
    auto it = myMap.find(key);
    if (it == myMap.end()) return;
    // Copied before the erase, which destroys the key and value that it points to.
    myKept.emplace(std::string_view(it->first), it->second);
    myMap.erase(it);
}

void StrMapClass::reopenItem(const std::string& key)
{
    auto it = myKept.find(std::string_view(key));
    if (it == myKept.end()) return;
    myMap.emplace(std::string(it->first), it->second);
    myKept.erase(it);
}

// A star counts only at either end: "12*" matches beginnings, "*12" endings, "*12*" any position
// and "*" everything. Matches are appended to what out already holds.
void StrMapClass::searchItems(const std::string& pattern, std::list<mmfIndexData>& out) const
{
    std::string p = pattern;
    MatchTypeEnum type = ExactMatch;
    if (!p.empty() && p.front() == '*') {
        p.erase(0, 1);
        // A lone star leaves p empty, which also skips the check for a trailing star.
        type = p.empty() ? AnyString : StringEndsWith;
    }
    if (!p.empty() && p.back() == '*') {
        p.pop_back();
        if (type == StringEndsWith)
            type = StringHas;
        else if (type == ExactMatch)
            type = StringBeginsWith;
    }
    if (type == ExactMatch) {
        mmfIndexData v;
        if (find(p, v)) out.push_back(v);
        return;
    }
    auto matches = [&](std::string_view key) {
        switch (type) {
        // The size test comes first because the subtraction would wrap around for a key shorter
        // than p.
        case StringEndsWith: return key.size() >= p.size() && key.compare(key.size() - p.size(), p.size(), p) == 0;
        case StringHas: return key.find(p) != std::string_view::npos;
        case StringBeginsWith: return key.compare(0, p.size(), p) == 0;
        case AnyString: return true;
        default: return false;
        }
    };
    // Both maps walked together, in key order.
    unsigned visited = 0;
    auto open = myMap.begin();
    auto kept = myKept.begin();
    while (open != myMap.end() || kept != myKept.end()) {
        if (++visited % kYieldEvery == 0) sched_yield();
        // Takes the smaller front key, which gives one ordered result only while both maps sort
        // alike. On equal keys the kept entry goes first.
        const bool takeOpen =
            kept == myKept.end() || (open != myMap.end() && std::string_view(open->first) < std::string_view(kept->first));
        const std::string_view key = takeOpen ? std::string_view(open->first) : std::string_view(kept->first);
        const mmfIndexData& value = takeOpen ? open->second : kept->second;
        if (matches(key)) out.push_back(value);
        if (takeOpen)
            ++open;
        else
            ++kept;
    }
}

bool PlexorProviderMap::IsThere(int connectionId, mmfIndexData& out) const
{
    // The cast turns a negative id into a large key, -1 into 4294967295. If several rows share the
    // id, the first one found is returned.
    const auto items = myConnectionIdMap.searchItems(static_cast<uint32_t>(connectionId));
    if (items.empty()) return false;
    out = items.front();
    return true;
}

std::string PlexorDeviceMap::buildkey(const char* deviceName, int connectionId)
{
    // A null name counts as an empty one.
    return std::string(deviceName != nullptr ? deviceName : "") + kSeparator + std::to_string(connectionId);
}

bool PlexorDeviceMap::IsThere(const char* deviceName, int connectionId, mmfIndexData& out) const
{
    return myDeviceNameMap.find(buildkey(deviceName, connectionId), out);
}

std::string PlexorLineMap::buildkey(const char* deviceName, const char* dirNum, int connectionId)
{
    // The separators keep number "1" with connection 23 apart from number "12" with connection 3.
    return std::string(deviceName != nullptr ? deviceName : "") + kSeparator + (dirNum != nullptr ? dirNum : "") +
           kSeparator + std::to_string(connectionId);
}

bool PlexorLineMap::IsThere(const char* deviceName, const char* dirNum, int connectionId, mmfIndexData& out) const
{
    return myLineNameMap.find(buildkey(deviceName, dirNum, connectionId), out);
}
