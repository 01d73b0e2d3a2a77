/*
 * Builds one counter category from its XML definition file and owns the classes that come out of
 * it. init() sets up the crash check first, because each class receives a pointer to it, then
 * loads the file and, on the writer side, creates the shared memory of each class. Class lookups
 * answer nothing until init() has finished. The two lookup maps hold plain pointers into
 * m_mapPIClassCtrls, which owns the classes and their definitions, so destroy() empties the maps
 * before it frees the classes.
 */
#include "serviceability/pi/piwriter/PICategory.h"

#include <unistd.h>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DOMParserHelper.h"
#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIClass.h"

namespace {

// Cuts blanks (U+0020 only) at both ends.
std::wstring trimBlanks(const std::wstring& text)
{
    // Text made of blanks alone has no first non-blank and gives an empty string. For " ab " first
    // is 1 and last is 2, so two characters are kept.
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

std::wstring attribute(const DOMParserHelper& xml, DOMParserNode node, const wchar_t* name)
{
    std::wstring value;
    xml.getNodeAttribute(node, name, value);
    return value;
}

// The display name, help text and language code of an element's first
// DisplayInfo; empty texts and 0 without one.
void displayInfo(const DOMParserHelper& xml, DOMParserNode node, int32_t language, wchar_t* name, wchar_t* help,
                 int32_t& code)
{
    std::list<DOMParserNode> infos;
    xml.getChildrenOfName(node, L"DisplayInfo", infos, false);
    if (infos.empty()) {
        code = 0;
        return;
    }
    // The language comes from the category's root element, not from the DisplayInfo. The name is
    // trimmed because it later serves as a lookup key; the help text keeps its blanks.
    code = language;
    piCopyWide(name, 1024, trimBlanks(attribute(xml, infos.front(), L"DisplayName")).c_str());
    piCopyWide(help, 1024, attribute(xml, infos.front(), L"HelpText").c_str());
}

}  // namespace

CPICategory::CPICategory() : m_pPICategoryCtrlBlk(std::make_unique<tagPICategoryCtrlBlk>()) {}

CPICategory::~CPICategory() { destroy(); }

// Relies on m_sNormalizedCategoryName, which init() fills just before it calls this; until then
// the category part of the path is empty.
std::string CPICategory::crashCheckName() const
{
    return "/dev/shm/Category_" + do_cast(m_sNormalizedCategoryName) + "_Mutex";
}

int CPICategory::init(const std::wstring& name, const std::wstring& file, bool writer, int enableFlag)
{
    CPITraceScope scope(L"CPICategory::init()");
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, L"name:%ls, xmlfile :%ls", name.c_str(), file.c_str());
    m_sCategoryName = name;
    m_sCategoryXmlFileName = file;
    m_bWriter = writer;
    m_nEnableFlag = enableFlag;
    // A category that was initialised and then destroyed can't be brought up again. The members
    // above have taken the new arguments by this point.
    if (m_bDestroyed) return -1;
    // The crash check outlives a failed load, so a second init() keeps the first one along with
    // the m_bWriterCrashed answer it gave.
    if (!m_pAppCrashCheck) {
        m_sNormalizedCategoryName = normalizeString(name);
        m_pAppCrashCheck = std::make_unique<ExAppCrashCheck>(crashCheckName(), writer);
        std::lock_guard<std::recursive_mutex> lock(m_pAppCrashCheck->mutex());
        if (writer) {
            m_bWriterCrashed = m_pAppCrashCheck->WriterSideCheck_WriterCrash();
            PI_TRACE(PI_TRACE_LEVEL_DETAILED, L"{Debug infomation}: look from writer side, writer crashed last time : %ls",
                     m_bWriterCrashed ? L"true" : L"false");
        } else {
            m_bWriterCrashed = m_pAppCrashCheck->ReaderSideCheck_WriterCrash(true, true);
            PI_TRACE(PI_TRACE_LEVEL_DETAILED, L"{Debug infomation}: look from reader side, writer crashed last time : %ls",
                     m_bWriterCrashed ? L"true" : L"false");
        }
    }
    // Apart from the already-loaded case, loading fails only before the first class is built, so a
    // later init() starts with empty maps.
    const int loaded = loadXmlFile();
    if (loaded != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "Fatal Error, CPICategory::init() loadxmlfile failed, errorno=%d",
                 get_last_errorno());
        return loaded;
    }
    // The result of createMMF() is not looked at: a class without shared memory does not stop the
    // others, and init() still returns 0.
    if (writer)
        for (auto& entry : m_mapPIClassCtrls) entry.second->createMMF();
    m_bInitialized = true;
    return 0;
}

int CPICategory::loadXmlFile()
{
    CPITraceScope scope(L"CPICategory::loadXmlFile()");
    if (m_bInitialized) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPICategory has already loaded xml file!!!");
        return PI_RESULT_ALREADY_LOADED;
    }
    PI_TRACE(PI_TRACE_LEVEL_ERROR, L"CPICategory::loadXmlFile() Category: [%ls] xmlfile: [%ls] ", m_sCategoryName.c_str(),
             m_sCategoryXmlFileName.c_str());
    const std::string path = plexorPath(do_cast(m_sCategoryXmlFileName));
    if (::access(path.c_str(), F_OK) != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"ERROR, xmlfile [%ls] for category[%ls] is not there!!!",
                 m_sCategoryXmlFileName.c_str(), m_sCategoryName.c_str());
        return -1;
    }
    DOMParserHelper xml;
    if (const int opened = xml.init(path.c_str(), 0); opened != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal Error, xmlfile [%ls] could not opened, errorno=%d",
                 m_sCategoryXmlFileName.c_str(), get_last_errorno());
        return opened;
    }
    DOMParserNode root = xml.getRootNode();
    if (root == nullptr) return -1;
    const std::wstring fileName = attribute(xml, root, L"CategoryName");
    // Ties the file to the name the caller asked for, ignoring case, so that an entry naming
    // another category's file is refused before any class is built.
    if (!piEqualNoCase(fileName, m_sCategoryName)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal Error, category name does not match: in PISTore.xml[%ls], here it is [%ls]",
                 m_sCategoryName.c_str(), fileName.c_str());
        return -1;
    }
    m_sLanguage = attribute(xml, root, L"Language");
    m_sQueryModel = attribute(xml, root, L"Model");
    m_sQueryBaseURL = attribute(xml, root, L"BaseURL");
    const int32_t language = piDecimal(m_sLanguage);

    std::list<DOMParserNode> classes;
    xml.getChildrenOfName(root, L"PIClass", classes, false);
    m_pPICategoryCtrlBlk->m_nNumOfPIClass = static_cast<int32_t>(classes.size());
    // This is the process that loaded the file, on the reader side as well as on the writer side.
    m_pPICategoryCtrlBlk->m_nCreatorID = static_cast<int32_t>(::getpid());

    for (DOMParserNode node : classes) {
        auto def = std::make_unique<tagCPIClassCtrBlk>();
        def->m_nClassEnum = static_cast<uint32_t>(piDecimal(attribute(xml, node, L"ClassEnum")));
        // The class id has to be in place before counters are added, since a counter's index is
        // worked out from its distance to the class id.
        def->m_nClassId = static_cast<uint32_t>(piDecimal(attribute(xml, node, L"ClassId")));
        piCopyWide(def->m_szClassName, 256, attribute(xml, node, L"ClassName").c_str());
        if (piEqualNoCase(attribute(xml, node, L"HasInstance"), L"true")) {
            def->m_bSingleton = false;
            def->m_nNumOfInstanceInitialSize = static_cast<uint32_t>(piDecimal(attribute(xml, node, L"InitialSize")));
            def->m_nNumOfInstanceIncrementalSize =
                static_cast<uint32_t>(piDecimal(attribute(xml, node, L"IncrementalSize")));
        } else {
            // Any HasInstance value other than "true" makes a singleton: one unit from the start
            // and no growth, whatever sizes the file states.
            def->m_bSingleton = true;
            def->m_nNumOfInstanceInitialSize = 1;
            def->m_nNumOfInstanceIncrementalSize = 0;
        }
        def->m_bThreadLock = !piEqualNoCase(attribute(xml, node, L"LockType"), L"NoLock");
        displayInfo(xml, node, language, def->m_szDisplayName, def->m_szDisplayhelp, def->m_languageCode);
        std::list<DOMParserNode> counters;
        xml.getChildrenOfName(node, L"PICounter", counters, false);
        // createMMF() sizes each instance record by this count, at four bytes per counter.
        def->m_nNumOfCounters = static_cast<uint32_t>(counters.size());

        // The class keeps a plain pointer to def, so the definition must outlive it. Moving both
        // into the vector later leaves the objects where they are, and the pointers in the maps
        // stay valid.
        auto cls = std::make_unique<CPIClass>(this, m_sCategoryName, def.get(), m_pAppCrashCheck.get());
        // emplace() keeps the first class under a repeated display name or enum. A later one is
        // still owned and gets its shared memory, but that key does not lead to it.
        m_mapPIClassDisplayNames.emplace(boundedWide(def->m_szDisplayName, 1024), cls.get());
        m_mapPIClassEnums.emplace(static_cast<int>(def->m_nClassEnum), cls.get());
        for (DOMParserNode counterNode : counters) {
            auto* counter = new _tagCPICounterDef;
            counter->m_nCounterId = static_cast<uint32_t>(piDecimal(attribute(xml, counterNode, L"CounterId")));
            piCopyWide(counter->m_szCounterName, 256, attribute(xml, counterNode, L"CounterName").c_str());
            displayInfo(xml, counterNode, language, counter->m_szDisplayName, counter->m_szDisplayHelp,
                        counter->m_languageCode);
            // addPICounterDef() takes ownership of counter, so nothing is deleted here.
            cls->addPICounterDef(counter);
        }
        m_mapPIClassCtrls.emplace_back(std::move(def), std::move(cls));
    }
    return 0;
}

int CPICategory::getCreatorPid() const
{
    return m_bInitialized ? m_pPICategoryCtrlBlk->m_nCreatorID : PI_RESULT_NO_CREATOR;
}

// Counts classes only under enable flag 1. Flags 2 and 3, which allow just writing or just
// reading, give 0.
int CPICategory::getNumOfPIClass() const
{
    return m_bInitialized && m_nEnableFlag == 1 ? m_pPICategoryCtrlBlk->m_nNumOfPIClass : 0;
}

CPIClass* CPICategory::getPIClassByEnum(const int& classEnum) const
{
    if (!m_bInitialized) return nullptr;
    auto it = m_mapPIClassEnums.find(classEnum);
    return it != m_mapPIClassEnums.end() ? it->second : nullptr;
}

// The match is exact, including case, against the trimmed name from the file. The pointer belongs
// to the category and ends with destroy().
CPIClass* CPICategory::getPIClassByDisplayName(const std::wstring& name) const
{
    if (!m_bInitialized) return nullptr;
    auto it = m_mapPIClassDisplayNames.find(name);
    return it != m_mapPIClassDisplayNames.end() ? it->second : nullptr;
}

// Appends to out without clearing it, in rising enum order. With an enable flag other than 1 it
// succeeds and adds nothing.
int CPICategory::getPIClassSet(std::list<tagPIClassNameId>& out) const
{
    if (!m_bInitialized) return PI_RESULT_NO_CLASS_SET;
    if (m_nEnableFlag != 1) return 0;
    for (const auto& [classEnum, cls] : m_mapPIClassEnums) {
        tagPIClassNameId entry;
        cls->getDisplayName(entry.classDisplayName, 1024);
        entry.classEnum = cls->getClassEnum();
        entry.classId = cls->getClassId();
        out.push_back(entry);
    }
    return 0;
}

// url is written only when the answer is true.
bool CPICategory::isWebQuery(std::wstring& url) const
{
    if (!m_bInitialized || !piEqualNoCase(m_sQueryModel, L"http-pull")) return false;
    url = m_sQueryBaseURL;
    return true;
}

std::vector<CPIClass*> CPICategory::allClasses() const
{
    std::vector<CPIClass*> out;
    for (const auto& entry : m_mapPIClassCtrls) out.push_back(entry.second.get());
    return out;
}

int CPICategory::dump(bool detailed)
{
    CPITraceScope scope(L"CPICategory::dump()");
    if (!m_bInitialized) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, "CPICategory Not initalized!!");
        return -1;
    }
    // Stays 0 when there is no crash check to ask.
    long heartbeat = 0;
    if (m_pAppCrashCheck) {
        std::lock_guard<std::recursive_mutex> lock(m_pAppCrashCheck->mutex());
        heartbeat = static_cast<long>(m_pAppCrashCheck->heartBeat());
    }
    PI_TRACE(PI_TRACE_LEVEL_NONE, "CPICategory CreatorId=%d NumOfPIClass = %d heartbeat = %ld enable_flag=%d",
             m_pPICategoryCtrlBlk->m_nCreatorID, m_pPICategoryCtrlBlk->m_nNumOfPIClass, heartbeat, m_nEnableFlag);
    PI_TRACE(PI_TRACE_LEVEL_NONE, L"Writer crashed last time : %ls", m_bWriterCrashed ? L"true" : L"false");
    PI_TRACE(PI_TRACE_LEVEL_NONE, L" Name = %ls Language = %ls FilePath= %ls", m_sCategoryName.c_str(),
             m_sLanguage.c_str(), m_sCategoryXmlFileName.c_str());
    for (auto& entry : m_mapPIClassCtrls) entry.second->dump(detailed, false);
    return 0;
}

// Frees everything in order of dependence: lookup maps, classes, their definitions, then the crash
// check. Calling it again does no harm.
int CPICategory::destroy()
{
    m_mapPIClassDisplayNames.clear();
    m_mapPIClassEnums.clear();
    // Classes first: they use the crash check while they close.
    for (auto& entry : m_mapPIClassCtrls) entry.second.reset();
    m_mapPIClassCtrls.clear();
    m_pPICategoryCtrlBlk.reset();
    m_pAppCrashCheck.reset();
    // Only a category that came up fully is closed for good; after a failed init() another attempt
    // remains possible.
    if (m_bInitialized) m_bDestroyed = true;
    m_bInitialized = false;
    // loadXmlFile() writes through this pointer without a null check, so a fresh block takes the
    // place of the freed one.
    m_pPICategoryCtrlBlk = std::make_unique<tagPICategoryCtrlBlk>();
    return 0;
}
