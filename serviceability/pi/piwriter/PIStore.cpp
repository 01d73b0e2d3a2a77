#include "serviceability/pi/piwriter/PIStore.h"

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DOMParserHelper.h"
#include "platform/DebugLog.h"
#include "platform/Installation.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"

namespace {

std::wstring attribute(const DOMParserHelper& xml, DOMParserNode node, const wchar_t* name, const wchar_t* start)
{
    std::wstring value = start;
    xml.getNodeAttribute(node, name, value);
    return value;
}

bool isFalse(const DOMParserHelper& xml, DOMParserNode node, const wchar_t* name)
{
    return piEqualNoCase(attribute(xml, node, name, L""), L"false");
}

}  // namespace

const char* CPIStore::indexFile() { return "/usr/local/zq/conf/PIStore.xml"; }
const wchar_t* CPIStore::confFolder() { return L"/usr/local/zq/conf/"; }

CPIStore::CPIStore() = default;

CPIStore::~CPIStore()
{
    if (!m_bManagedDestroy) destroy();
    m_mapPICategoryNames.clear();
}

int CPIStore::loadXmlIndexFile()
{
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, "CPIStore::loadXmlIndexFile()");
    if (m_bInitialized) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPICategory::loadXmlIndexFile() is already loaded and initialized!!!");
        return -1;
    }
    const std::string path = plexorPath(indexFile());
    DOMParserHelper xml;
    if (xml.init(path.c_str(), 0) != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "Fatal Error, XmlIndexFile [%s] could  not be opened,errorno=%d", path.c_str(),
                 get_last_errorno());
        throw PIStoreIndexMissing(
            std::string("Intended Fatal Error, CPIStore::loadXmlIndexFile() failed, please make sure the xml file is there : ") +
            path);
    }
    DOMParserNode root = xml.getRootNode();
    if (root == nullptr) return -1;
    std::list<DOMParserNode> lists;
    xml.getChildrenOfName(root, L"CategoryList", lists, false);
    if (lists.empty()) return -1;
    DOMParserNode list = lists.front();
    CPITraceBase& registry = CPITraceBase::instance();
    registry.setTrace(!isFalse(xml, list, L"Trace"));
    registry.setDetailedTrace(!isFalse(xml, list, L"DetailedTrace"));
    registry.setStandaloneFileTrace(!isFalse(xml, list, L"StandaloneFileTrace"));

    std::list<DOMParserNode> categories;
    xml.getChildrenOfName(list, L"Category", categories, false);
    for (DOMParserNode node : categories) {
        const std::wstring name = attribute(xml, node, L"Name", L"");
        std::wstring file = attribute(xml, node, L"XmlFilePath", L"");
        if (file.find_first_of(L"/\\") == std::wstring::npos) file = confFolder() + file;
        const int32_t flag = piDecimal(attribute(xml, node, L"EnableFlag", L"1"));
        const std::wstring product = attribute(xml, node, L"ProductID", L"");
        const int productFlag = get_pi_config_flag(product);
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Important info only, Category[%ls]: productid_enable_flag=%d, system_enable_flag=%d",
                 name.c_str(), productFlag, flag);
        if (m_mapPICategoryNames.count(name) != 0) continue;
        tagCategoryInfoBlk& entry = m_mapPICategoryNames[name];
        entry.sCategoryName = name;
        entry.sCategoryXmlFileName = file;
        entry.nEnableFlag = productFlag == 1 ? (flag >= 0 && flag <= 3 ? flag : 1) : 0;
    }
    return 0;
}

int CPIStore::loadIndexForInit()
{
    if (!m_mapPICategoryNames.empty()) return 0;
    const int loaded = loadXmlIndexFile();
    if (loaded != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "Fatal Error, loadXmlIndexFile() failed,errorno=%d", get_last_errorno());
        m_bInitialized = false;
        return loaded;
    }
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, "CPIStore::loadXmlIndexFile() successed!!");
    m_bInitialized = true;
    return 0;
}

int CPIStore::writeInit(const std::wstring& categoryName, ITrace*)
{
    CPITraceScope scope(L"CPIStore::writeInit");
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, L"CategoryName(%ls)", categoryName.c_str());
    m_bWriter = true;
    if (const int loaded = loadIndexForInit(); loaded != 0) return loaded;
    auto it = m_mapPICategoryNames.find(categoryName);
    if (it == m_mapPICategoryNames.end()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L" Category name [%ls] could not be found in XmlIndexFile.", categoryName.c_str());
        return -1;
    }
    tagCategoryInfoBlk& entry = it->second;
    if (entry.bLoaded) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"[CRITIAL INFO]: category %ls was already loaded, no need to load again!!",
                 categoryName.c_str());
        return 0;
    }
    if (CPICategory* category = loadPICategory(entry)) {
        if (m_pCurrentActivePICategory == nullptr) {
            m_pCurrentActivePICategory = category;
            m_sCurrentActiveCategoryName = entry.sCategoryName;
        }
        ++m_nNumofActiveCategories;
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"[SIGNIFICANT INFO]Category Name: %ls file: %ls enbled_flag: %d",
                 entry.sCategoryName.c_str(), entry.sCategoryXmlFileName.c_str(), entry.nEnableFlag);
    } else {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal Error, writeinit() loadPICategory(%ls) failed", categoryName.c_str());
    }
    return 0;
}

int CPIStore::readInit()
{
    CPITraceScope scope(L"CPIStore::readInit()");
    m_bWriter = false;
    if (const int loaded = loadIndexForInit(); loaded != 0) return loaded;
    for (auto& [name, entry] : m_mapPICategoryNames) {
        if (!entry.bLoaded && loadPICategory(entry) == nullptr)
            PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal Error, readinit() loadPICategory(%ls) failed", name.c_str());
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"[SIGNIFICANT INFO]Category Name: %ls file: %ls enbled_flag: %d", name.c_str(),
                 entry.sCategoryXmlFileName.c_str(), entry.nEnableFlag);
    }
    return 0;
}

CPICategory* CPIStore::loadPICategory(tagCategoryInfoBlk& entry)
{
    if (entry.pPICategory) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIStore::loadPICategory() failed: pPICategory!=NULL, it was alredy loaded!!");
        return nullptr;
    }
    entry.pPICategory = std::make_unique<CPICategory>();
    if (entry.pPICategory->init(entry.sCategoryName, entry.sCategoryXmlFileName, m_bWriter, entry.nEnableFlag) == 0)
        entry.bLoaded = true;
    return entry.pPICategory.get();
}

int CPIStore::get_system_profile()
{
    if (m_nBoxConfig != PI_BOX_UNKNOWN) return m_nBoxConfig;
    ++m_nProfileQueries;
    int box = PI_BOX_UNKNOWN;
    try {
        if (platform::isDeployedCoresident()) {
            box = PI_BOX_CORES;
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "[CRITIAL INFO]: platform install api isDeployedCoresident()= true");
        } else if (platform::isDeployedStandalone()) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "[CRITIAL INFO]: platform install api isDeployedStandalone()= true");
            const std::vector<std::wstring> products = platform::getProducts();
            if (!products.empty()) {
                PI_TRACE(PI_TRACE_LEVEL_ERROR, L"[CRITIAL INFO]: platform install api prods[%d]=%ls", 0,
                         products.front().c_str());
                if (piEqualNoCase(products.front(), L"Dorvane"))
                    box = PI_BOX_DVN_STANDALONE;
                else if (piEqualNoCase(products.front(), L"MelloraConnection"))
                    box = PI_BOX_MELLORA_STANDALONE;
            }
        }
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "Platform Install API has fatal error!!!");
    }
    PI_TRACE(PI_TRACE_LEVEL_ERROR, "[CRITIAL INFO]: Platform Box Configuration :%d (DVN:0,MELLORA:1,CoRes:2,Unknown:3)",
             box);
    if (box == PI_BOX_UNKNOWN) box = PI_BOX_DVN_STANDALONE;
    m_nBoxConfig = box;
    return box;
}

int CPIStore::get_pi_config_flag(const std::wstring& productId)
{
    const int box = get_system_profile();
    if (piEqualNoCase(productId, L"Dorvane")) return box == PI_BOX_MELLORA_STANDALONE ? 0 : 1;
    if (piEqualNoCase(productId, L"MelloraConnection")) return box == PI_BOX_DVN_STANDALONE ? 0 : 1;
    return 1;
}

int CPIStore::getNumOfPICategory() const
{
    return m_bInitialized ? static_cast<int>(m_mapPICategoryNames.size()) : PI_RESULT_STORE_NOT_INIT;
}

int CPIStore::getPIcategoryNames(std::list<std::wstring>& out) const
{
    if (!m_bInitialized) return PI_RESULT_STORE_NOT_INIT;
    for (const auto& [name, entry] : m_mapPICategoryNames) out.push_back(name);
    return 0;
}

CPICategory* CPIStore::getPICategory(const std::wstring& name) const
{
    if (!m_bInitialized) return nullptr;
    auto it = m_mapPICategoryNames.find(name);
    return it != m_mapPICategoryNames.end() ? it->second.pPICategory.get() : nullptr;
}

const tagCategoryInfoBlk* CPIStore::entry(const std::wstring& name) const
{
    auto it = m_mapPICategoryNames.find(name);
    return it != m_mapPICategoryNames.end() ? &it->second : nullptr;
}

bool CPIStore::isCategoryInited(const char* name, bool traceIfMissing) const
{
    if (!m_bInitialized || name == nullptr) return false;
    const std::wstring wide = widen(name);
    auto it = m_mapPICategoryNames.find(wide);
    if (it == m_mapPICategoryNames.end()) {
        if (traceIfMissing)
            PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Category name [%ls] is NOT found in loaded XmlIndexFile.", wide.c_str());
        return false;
    }
    return it->second.bLoaded;
}

CPIClass* CPIStore::getPIClassByEnum(const int& classEnum)
{
    if (!m_bInitialized) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_CacheMgrForPIClassByEnum.lock());
    if (CPIClass* hit = m_CacheMgrForPIClassByEnum.find(classEnum)) return hit;
    for (auto& [name, entry] : m_mapPICategoryNames) {
        if (!entry.bLoaded || !entry.pPICategory) continue;
        if (CPIClass* cls = entry.pPICategory->getPIClassByEnum(classEnum)) {
            m_CacheMgrForPIClassByEnum.insert(classEnum, cls);
            return cls;
        }
    }
    return nullptr;
}

CPIClass* CPIStore::getPIClassByDisplayName(const std::wstring& display)
{
    if (!m_bInitialized) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_CacheMgrForPIClassByDisplayName.lock());
    if (CPIClass* hit = m_CacheMgrForPIClassByDisplayName.find(display)) return hit;
    for (auto& [name, entry] : m_mapPICategoryNames) {
        if (!entry.bLoaded || !entry.pPICategory) continue;
        if (CPIClass* cls = entry.pPICategory->getPIClassByDisplayName(display)) {
            m_CacheMgrForPIClassByDisplayName.insert(display, cls);
            return cls;
        }
    }
    return nullptr;
}

int CPIStore::dump(bool detailed)
{
    CPITraceScope scope(L"CPIStore::dump()");
    if (!m_bInitialized) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, "CPIStore Not initalized!!");
        return -1;
    }
    PI_TRACE(PI_TRACE_LEVEL_NONE, "CPIStore NumOfPICategory = %d", static_cast<int>(m_mapPICategoryNames.size()));
    for (auto& [name, entry] : m_mapPICategoryNames) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\r\nCategory Name: %ls file: %ls enbled_flag: %d", name.c_str(),
                 entry.sCategoryXmlFileName.c_str(), entry.nEnableFlag);
        if (entry.pPICategory)
            entry.pPICategory->dump(detailed);
        else if (m_bWriter)
            PI_TRACE(PI_TRACE_LEVEL_NONE, "Not the active Category in the write mode, thus not loaded and can not be dumped");
    }
    return 0;
}

int CPIStore::destroy()
{
    if (!m_bInitialized) return -1;
    {
        std::lock_guard<std::recursive_mutex> a(m_CacheMgrForPIClassByEnum.lock());
        std::lock_guard<std::recursive_mutex> b(m_CacheMgrForPIClassByDisplayName.lock());
        m_CacheMgrForPIClassByEnum.clear();
        m_CacheMgrForPIClassByDisplayName.clear();
    }
    for (auto& [name, entry] : m_mapPICategoryNames) entry.pPICategory.reset();
    m_mapPICategoryNames.clear();
    m_pCurrentActivePICategory = nullptr;
    m_sCurrentActiveCategoryName.clear();
    m_nNumofActiveCategories = 0;
    m_bInitialized = false;
    return 0;
}

CPISTOREBase::CPISTOREBase()
    : g_PIStoreWriterSide(std::make_unique<CPIStore>()), g_PIStoreReaderSide(std::make_unique<CPIStore>())
{
}

CPISTOREBase& CPISTOREBase::instance()
{
    static CPISTOREBase base;
    return base;
}

void CPISTOREBase::renew()
{
    g_PIStoreWriterSide = std::make_unique<CPIStore>();
    g_PIStoreReaderSide = std::make_unique<CPIStore>();
}
