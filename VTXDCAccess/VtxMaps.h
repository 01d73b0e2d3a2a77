#pragma once
// The search maps of the status tables: for each provider, device or line
// with a row, the row's offset and sequence number under a key built from
// the object's identity. They live in the writer's memory only.
//
// Device and line keys join their parts with a separator byte that no text
// holds (the parts are C texts) and end with the connection id in decimal, so
// two different objects never share a key.

#include <cstdint>
#include <list>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>

#include "VTXDCAccess/StatusTable.h"

enum MatchTypeEnum {
    ExactMatch = 0,
    StringBeginsWith = 1,
    StringEndsWith = 2,
    StringHas = 3,
    AnyString = 4,
};

class BaseMap {
public:
    virtual ~BaseMap() = default;
    virtual void syncup() {}
    virtual void cleanUp() {}
};

// Unsigned keys; several entries per key, oldest first.
class IPMapClass {
public:
    void insertItem(uint32_t key, const mmfIndexData& value) { myMap.emplace(key, value); }
    void removeItems(uint32_t key) { myMap.erase(key); }
    std::list<mmfIndexData> searchItems(uint32_t key) const;
    size_t size() const { return myMap.size(); }

private:
    std::multimap<uint32_t, mmfIndexData> myMap;
};

// Byte-string keys, unique: inserting a present key keeps the old entry.
// The entry of a row that outlives its session (closed or refused, kept
// for the store period) is moved to memory of the map's own: made among a
// session's objects, each such entry would pin a page of theirs after the
// session ended. It moves back when its row opens again.
class StrMapClass {
public:
    StrMapClass();
    void insertItem(const std::string& key, const mmfIndexData& value);
    void removeItem(const std::string& key);
    bool find(const std::string& key, mmfIndexData& out) const;
    // The entry stays past its session / is its session's again.
    void keepItem(const std::string& key);
    void reopenItem(const std::string& key);
    // Appends the values of the entries the pattern matches: "*" every
    // entry, "ab*" keys beginning with ab, "*ab" ending with, "*ab*"
    // containing, "ab" exactly ab; in key order.
    void searchItems(const std::string& pattern, std::list<mmfIndexData>& out) const;
    size_t size() const { return myMap.size() + myKept.size(); }
    size_t keptCount() const { return myKept.size(); }

private:
    struct ViewLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    std::map<std::string, mmfIndexData, ViewLess> myMap;
    // Blocks of a few hundred entries; the pool keeps what the kept
    // entries took at most, bounded by the rows kept.
    std::pmr::unsynchronized_pool_resource myKeptPool;
    std::pmr::map<std::pmr::string, mmfIndexData, ViewLess> myKept;
};

class PlexorProviderMap : public BaseMap {
public:
    ~PlexorProviderMap() override = default;
    bool IsThere(int connectionId, mmfIndexData& out) const;
    void deleteFromMap(int connectionId) { myConnectionIdMap.removeItems(static_cast<uint32_t>(connectionId)); }
    void insert(int connectionId, const mmfIndexData& value)
    {
        myConnectionIdMap.insertItem(static_cast<uint32_t>(connectionId), value);
    }
    size_t size() const { return myConnectionIdMap.size(); }

private:
    IPMapClass myConnectionIdMap;
    int mySeqNum = 0;
};

class PlexorDeviceMap : public BaseMap {
public:
    ~PlexorDeviceMap() override = default;
    static std::string buildkey(const char* deviceName, int connectionId);
    bool IsThere(const char* deviceName, int connectionId, mmfIndexData& out) const;
    void deleteFromMap(const char* deviceName, int connectionId) { myDeviceNameMap.removeItem(buildkey(deviceName, connectionId)); }
    void insert(const std::string& key, const mmfIndexData& value) { myDeviceNameMap.insertItem(key, value); }
    void keep(const std::string& key, bool kept) { kept ? myDeviceNameMap.keepItem(key) : myDeviceNameMap.reopenItem(key); }
    const StrMapClass& strings() const { return myDeviceNameMap; }
    size_t size() const { return myDeviceNameMap.size(); }

private:
    StrMapClass myDeviceNameMap;
    int mySeqNum = 0;
};

class PlexorLineMap : public BaseMap {
public:
    ~PlexorLineMap() override = default;
    static std::string buildkey(const char* deviceName, const char* dirNum, int connectionId);
    bool IsThere(const char* deviceName, const char* dirNum, int connectionId, mmfIndexData& out) const;
    void deleteFromMap(const char* deviceName, const char* dirNum, int connectionId)
    {
        myLineNameMap.removeItem(buildkey(deviceName, dirNum, connectionId));
    }
    void insert(const std::string& key, const mmfIndexData& value) { myLineNameMap.insertItem(key, value); }
    void keep(const std::string& key, bool kept) { kept ? myLineNameMap.keepItem(key) : myLineNameMap.reopenItem(key); }
    const StrMapClass& strings() const { return myLineNameMap; }
    size_t size() const { return myLineNameMap.size(); }

private:
    StrMapClass myLineNameMap;
    int mySeqNum = 0;
};
