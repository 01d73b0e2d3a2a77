#pragma once
// The counter store: reads the index file "PIStore.xml", decides which
// categories this node enables, loads the category a writer names (or every
// category for a reader) and finds classes across the loaded categories
// through two small caches.

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "serviceability/pi/piwriter/PIDefs.h"

class CPICategory;
class CPIClass;
class ITrace;

enum PI_BOX_CONFIG {
    PI_BOX_DVN_STANDALONE = 0,
    PI_BOX_MELLORA_STANDALONE = 1,
    PI_BOX_CORES = 2,
    PI_BOX_UNKNOWN = 3,
};

// The exception of a missing or unreadable index file.
class PIStoreIndexMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct tagCategoryInfoBlk {
    std::wstring sCategoryName;
    std::wstring sCategoryXmlFileName;
    bool bLoaded = false;
    int nLoadtid = 0;
    int32_t nEnableFlag = 1;
    std::unique_ptr<CPICategory> pPICategory;
};

// At most Capacity keys; the oldest inserted key goes first, a hit does not
// refresh it.
template <typename Key, typename Value, size_t Capacity>
class LRUCacheManager {
public:
    Value* find(const Key& key) const
    {
        auto it = value_map.find(key);
        return it != value_map.end() ? it->second : nullptr;
    }
    void insert(const Key& key, Value* value)
    {
        if (value_map.count(key) != 0) return;
        if (value_map.size() >= Capacity && !order_list.empty()) {
            value_map.erase(order_list.front());
            order_list.pop_front();
        }
        order_list.push_back(key);
        value_map.emplace(key, value);
    }
    void clear()
    {
        order_list.clear();
        value_map.clear();
    }
    size_t size() const { return value_map.size(); }
    std::recursive_mutex& lock() { return mutex; }

private:
    std::list<Key> order_list;
    std::map<Key, Value*> value_map;
    std::recursive_mutex mutex;
};

class CPIStore {
public:
    CPIStore();
    virtual ~CPIStore();
    CPIStore(const CPIStore&) = delete;
    CPIStore& operator=(const CPIStore&) = delete;

    int writeInit(const std::wstring& categoryName, ITrace* trace);
    int readInit();
    int loadXmlIndexFile();
    CPICategory* loadPICategory(tagCategoryInfoBlk& entry);
    int get_system_profile();
    int get_pi_config_flag(const std::wstring& productId);
    bool isInitDone() const { return m_bInitialized; }
    CPICategory* getCurrentActiveCategory() const { return m_bInitialized ? m_pCurrentActivePICategory : nullptr; }
    std::wstring getCurrentActiveCategoryName() const { return m_sCurrentActiveCategoryName; }
    int getNumOfActiveCategories() const { return m_nNumofActiveCategories; }
    int getNumOfPICategory() const;
    int getPIcategoryNames(std::list<std::wstring>& out) const;
    CPICategory* getPICategory(const std::wstring& name) const;
    bool isCategoryInited(const char* name, bool traceIfMissing) const;
    CPIClass* getPIClassByEnum(const int& classEnum);
    CPIClass* getPIClassByDisplayName(const std::wstring& name);
    int dump(bool detailed);
    int destroy();

    void setManagedDestroy(bool on) { m_bManagedDestroy = on; }
    bool managedDestroy() const { return m_bManagedDestroy; }
    // The index entry of a name, or null.
    const tagCategoryInfoBlk* entry(const std::wstring& name) const;
    const LRUCacheManager<int, CPIClass, 100>& enumCache() const { return m_CacheMgrForPIClassByEnum; }
    // How often the installation queries ran for this store.
    int profileQueries() const { return m_nProfileQueries; }

    // "/usr/local/zq/conf/PIStore.xml", before the root.
    static const char* indexFile();
    static const wchar_t* confFolder();

private:
    int loadIndexForInit();

    int m_nBoxConfig = PI_BOX_UNKNOWN;
    bool m_bInitialized = false;
    bool m_bWriter = false;
    CPICategory* m_pCurrentActivePICategory = nullptr;
    std::wstring m_sCurrentActiveCategoryName;
    int m_nNumofActiveCategories = 0;
    std::map<std::wstring, tagCategoryInfoBlk> m_mapPICategoryNames;
    LRUCacheManager<std::wstring, CPIClass, 100> m_CacheMgrForPIClassByDisplayName;
    LRUCacheManager<int, CPIClass, 100> m_CacheMgrForPIClassByEnum;
    bool m_bManagedDestroy = false;
    int m_nProfileQueries = 0;
};

// The process's two stores, made on first use.
class CPISTOREBase {
public:
    static CPISTOREBase& instance();
    CPIStore* writer() { return g_PIStoreWriterSide.get(); }
    CPIStore* reader() { return g_PIStoreReaderSide.get(); }
    // Replaces both stores with fresh ones (the old ones destroyed as at exit).
    void renew();

private:
    CPISTOREBase();
    std::unique_ptr<CPIStore> g_PIStoreWriterSide;
    std::unique_ptr<CPIStore> g_PIStoreReaderSide;
};
