#pragma once
// The hash map of every table keyed by a handle, a name, a database key or a
// numeric id, with the key functors that fold CTI values into 32 bits.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "CtiInterface/CtiCompactText.h"
#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"

template <class Key, class Value, class Hash = std::hash<Key>, class Eq = std::equal_to<Key>>
class CtiHashMap : public std::unordered_map<Key, Value, Hash, Eq> {
public:
    void insertKeyAndValue(const Key& key, const Value& value) { (*this)[key] = value; }
    bool findValue(const Key& key, Value& out) const
    {
        auto it = this->find(key);
        if (it == this->end()) return false;
        out = it->second;
        return true;
    }
    bool contains(const Key& key) const { return this->find(key) != this->end(); }
    bool eraseIt(const Key& key) { return this->erase(key) != 0; }
};

// A table that a burst grew keeps its buckets after the burst's entries
// leave: once it holds an eighth of them it is made to fit again, so each
// shrink follows as many erasures as the entries it moves. Not for a table
// being walked: the fit moves every entry.
inline constexpr size_t kFewBuckets = 1024;
template <class Map>
void fitAfterBurst(Map& map)
{
    if (map.bucket_count() > kFewBuckets && map.size() * 8 < map.bucket_count()) map.rehash(0);
}

struct UINT32Hash {
    uint32_t operator()(unsigned int key) const { return key * 13u; }
};
struct DWORDHash {
    uint32_t operator()(uint32_t key) const { return key * 13u; }
};
struct CCtiSdlProcessIdHash {
    uint32_t operator()(const SdlProcessId& id) const { return id.mSdlProcessNumber * 1000u + id.mSdlProcessInstance; }
};

// Keys made of several texts (device, number, partition) hash with the
// 32-bit FNV-1a step over each part and a NUL after it, so that parts that
// differ only in their digits, or a character moved from one part to the
// next, land apart. A sum of characters, or h*5+c, maps the numbered
// devices and lines of a node onto a few hundred values.
namespace CtiKeySpread {
constexpr uint32_t kStart = 2166136261u;
constexpr uint32_t kPrime = 16777619u;
inline uint32_t add(uint32_t h, const char* s, size_t limit, bool upperCase)
{
    for (size_t i = 0; i < limit && s[i]; ++i)
        h = (h ^ static_cast<unsigned char>(upperCase ? CtiValue::upper(s[i]) : s[i])) * kPrime;
    return h * kPrime;
}
}  // namespace CtiKeySpread

// A directory number with its partition.
struct CCtiApiLineDNPartition {
    CCtiApiCtiLineDir mLineDN;
    CCtiApiPartition mLinePartition;
    bool operator==(const CCtiApiLineDNPartition&) const = default;
};
struct CtiApiLineDNPartitionHash {
    uint32_t operator()(const CCtiApiLineDNPartition& k) const
    {
        uint32_t h = CtiKeySpread::kStart;
        h = CtiKeySpread::add(h, k.mLinePartition.mData, 64, false);
        return CtiKeySpread::add(h, k.mLineDN.mData, 49, false);
    }
};
struct CtiApiLineDNPartitionEq {
    bool operator()(const CCtiApiLineDNPartition& a, const CCtiApiLineDNPartition& b) const { return a == b; }
};

// A line of a device: device name (compared without regard to case),
// directory number and partition.
struct DeviceLineId {
    CtiCompactText<CCtiApiDeviceName> mDeviceName;
    CtiCompactText<CCtiApiCtiLineDir> mLineDN;
    CtiCompactText<CCtiApiPartition> mLinePartition;
};
struct DeviceLineIdHash {
    uint32_t operator()(const DeviceLineId& k) const
    {
        uint32_t h = CtiKeySpread::kStart;
        h = CtiKeySpread::add(h, k.mDeviceName.c_str(), 15, true);
        h = CtiKeySpread::add(h, k.mLineDN.c_str(), 48, false);
        return CtiKeySpread::add(h, k.mLinePartition.c_str(), 64, false);
    }
};
struct DeviceLineIdEq {
    bool operator()(const DeviceLineId& a, const DeviceLineId& b) const
    {
        return a.mDeviceName.sameIgnoringCase(b.mDeviceName) && a.mLineDN == b.mLineDN &&
               a.mLinePartition == b.mLinePartition;
    }
};

// Feature support is looked up by device model, product and protocol.
struct DeviceSupportsFeatureKey {
    uint32_t model = 0;
    uint32_t product = 0;
    uint32_t protocol = 0;
    bool operator==(const DeviceSupportsFeatureKey&) const = default;
};
struct DeviceSupportsFeatureKeyHash {
    uint32_t operator()(const DeviceSupportsFeatureKey& k) const { return (k.model + k.product + k.protocol) * 13u; }
};

// A client connection: its socket process and connection type.
struct CCtiConnectionHandle {
    SdlProcessId mConnectionPid;
    uint32_t mConnectionType = 0;
};
struct CCtiConnectionHandleHash {
    uint32_t operator()(const CCtiConnectionHandle& k) const
    {
        return k.mConnectionPid.mSdlProcessInstance == 1 ? k.mConnectionPid.mSdlProcessNumber
                                                         : k.mConnectionPid.mSdlProcessInstance;
    }
};
struct CCtiConnectionHandleEq {
    bool operator()(const CCtiConnectionHandle& a, const CCtiConnectionHandle& b) const
    {
        return a.mConnectionPid == b.mConnectionPid && a.mConnectionType == b.mConnectionType;
    }
};

// Device names of the database caches, compared without regard to case.
struct CTIDB_DeviceNameHash {
    uint32_t operator()(const std::string& k) const { return CtiBase::caseBlindHash(k.data(), k.size()); }
};
struct CTIDB_DeviceNameEq {
    bool operator()(const std::string& a, const std::string& b) const
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (CtiBase::asciiUpper(a[i]) != CtiBase::asciiUpper(b[i])) return false;
        return true;
    }
};
