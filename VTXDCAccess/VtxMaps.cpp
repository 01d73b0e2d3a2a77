#include "VTXDCAccess/VtxMaps.h"

#include <sched.h>

namespace {
constexpr char kSeparator = '\x1F';  // a byte that no device name or number holds
constexpr unsigned kYieldEvery = 51;
}  // namespace

std::list<mmfIndexData> IPMapClass::searchItems(uint32_t key) const
{
    std::list<mmfIndexData> out;
    const auto range = myMap.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
}

bool StrMapClass::find(const std::string& key, mmfIndexData& out) const
{
    auto it = myMap.find(key);
    if (it == myMap.end()) return false;
    out = it->second;
    return true;
}

void StrMapClass::searchItems(const std::string& pattern, std::list<mmfIndexData>& out) const
{
    std::string p = pattern;
    MatchTypeEnum type = ExactMatch;
    if (!p.empty() && p.front() == '*') {
        p.erase(0, 1);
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
    unsigned visited = 0;
    for (const auto& [key, value] : myMap) {
        if (++visited % kYieldEvery == 0) sched_yield();
        bool match = false;
        switch (type) {
        case StringEndsWith: match = key.size() >= p.size() && key.compare(key.size() - p.size(), p.size(), p) == 0; break;
        case StringHas: match = key.find(p) != std::string::npos; break;
        case StringBeginsWith: match = key.compare(0, p.size(), p) == 0; break;
        case AnyString: match = true; break;
        default: break;
        }
        if (match) out.push_back(value);
    }
}

bool PlexorProviderMap::IsThere(int connectionId, mmfIndexData& out) const
{
    const auto items = myConnectionIdMap.searchItems(static_cast<uint32_t>(connectionId));
    if (items.empty()) return false;
    out = items.front();
    return true;
}

std::string PlexorDeviceMap::buildkey(const char* deviceName, int connectionId)
{
    return std::string(deviceName != nullptr ? deviceName : "") + kSeparator + std::to_string(connectionId);
}

bool PlexorDeviceMap::IsThere(const char* deviceName, int connectionId, mmfIndexData& out) const
{
    return myDeviceNameMap.find(buildkey(deviceName, connectionId), out);
}

std::string PlexorLineMap::buildkey(const char* deviceName, const char* dirNum, int connectionId)
{
    return std::string(deviceName != nullptr ? deviceName : "") + kSeparator + (dirNum != nullptr ? dirNum : "") +
           kSeparator + std::to_string(connectionId);
}

bool PlexorLineMap::IsThere(const char* deviceName, const char* dirNum, int connectionId, mmfIndexData& out) const
{
    return myLineNameMap.find(buildkey(deviceName, dirNum, connectionId), out);
}
