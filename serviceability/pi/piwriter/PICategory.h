#pragma once
// One counter category: its definition file, its classes with their counter
// definitions, and the crash check of its writer. The writer side creates
// every class's shared memory when the file has loaded.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "serviceability/pi/piwriter/PIDefs.h"

class CPIClass;
class ExAppCrashCheck;

struct tagPICategoryCtrlBlk {
    int32_t m_nCreatorID = -1;
    int32_t m_nNumOfPIClass = 0;
};

class CPICategory {
public:
    CPICategory();
    virtual ~CPICategory();
    CPICategory(const CPICategory&) = delete;
    CPICategory& operator=(const CPICategory&) = delete;

    int init(const std::wstring& name, const std::wstring& file, bool writer, int enableFlag);
    int loadXmlFile();
    bool isInitDone() const { return m_bInitialized; }
    int getCreatorPid() const;
    bool isCreator() const { return m_bWriter; }
    bool isReadEnabled() const { return m_nEnableFlag == 1 || m_nEnableFlag == 3; }
    bool isWriteEnabled() const { return m_nEnableFlag == 1 || m_nEnableFlag == 2; }
    int getEnableFlag() const { return m_nEnableFlag; }
    int getNumOfPIClass() const;
    CPIClass* getPIClassByEnum(const int& classEnum) const;
    CPIClass* getPIClassByDisplayName(const std::wstring& name) const;
    int getPIClassSet(std::list<tagPIClassNameId>& out) const;
    bool isWebQuery(std::wstring& url) const;
    int dump(bool detailed);
    int destroy();

    const std::wstring& name() const { return m_sCategoryName; }
    const std::wstring& xmlFileName() const { return m_sCategoryXmlFileName; }
    // "/dev/shm/Category_<name without blanks>_Mutex", before the root.
    std::string crashCheckName() const;
    ExAppCrashCheck* crashCheck() const { return m_pAppCrashCheck.get(); }
    bool writerCrashed() const { return m_bWriterCrashed; }
    const std::wstring& language() const { return m_sLanguage; }
    // Every class of the file, in document order.
    std::vector<CPIClass*> allClasses() const;

private:
    bool m_bInitialized = false;
    int m_nEnableFlag = 1;
    std::wstring m_sCategoryName;
    std::wstring m_sCategoryXmlFileName;
    std::wstring m_sNormalizedCategoryName;
    std::unique_ptr<tagPICategoryCtrlBlk> m_pPICategoryCtrlBlk;
    std::map<std::wstring, CPIClass*> m_mapPIClassDisplayNames;
    std::map<int, CPIClass*> m_mapPIClassEnums;
    // Owns every class and its definition, in document order.
    std::vector<std::pair<std::unique_ptr<tagCPIClassCtrBlk>, std::unique_ptr<CPIClass>>> m_mapPIClassCtrls;
    std::wstring m_sLanguage;
    bool m_bWriter = false;
    std::unique_ptr<ExAppCrashCheck> m_pAppCrashCheck;
    bool m_bWriterCrashed = false;
    std::wstring m_sQueryModel;
    std::wstring m_sQueryBaseURL;
    bool m_bDestroyed = false;
};
