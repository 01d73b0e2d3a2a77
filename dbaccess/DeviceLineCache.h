#pragma once
// The in-memory copy of the devices and lines CTI applications may control,
// with the tables they point to: phone templates, common device and phone
// configurations, voice-mail profiles and the device static information.
// One line record per appearance of a line on a device or profile, keyed by
// its device-numplan-map pkid. Touched only on the cache process's thread.

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/CacheRecords.h"
#include "dbaccess/DeviceStaticInfo.h"
#include "dbaccess/LocaleUtil.h"

class SdlProcessBase;
class dBProcs;

class CTIDeviceLineCache {
public:
    typedef std::list<CTIDB_PkID> PkidList;
    typedef std::list<CtiDBAccessProfileLineInfo> ProfileLineList;
    typedef std::vector<CtiDBAccessPhoneButtonInfo> ButtonList;

    // process: the cache process whose name the trace lines carry and that
    // outputs the notices; procs: the reads of single devices and lines.
    CTIDeviceLineCache(SdlProcessBase* process, const CTILocaleUtil& localeUtil, dBProcs& procs);

    // ---- Fill and additions -------------------------------------------
    bool InitializeDeviceLineCache();
    bool DoDummyQuery();
    bool QueryPhoneButtonTemplate();
    bool QueryCommonDeviceConfig();
    bool QueryCommonPhoneConfig();
    bool QueryDeviceLineInfoForEndUsers();
    bool QueryDeviceLineInfoForAppUsers();
    bool QueryDeviceProfileLineInfoForEMDevices();
    bool QueryVMProfileConfig();
    bool AddDevice(const CTIDB_PkID& devicePkid, const CtiDBAccessDeviceInfo& device);
    bool AddLine(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo line,
                 bool bProfileLineUpdate);

    // ---- Device static information -------------------------------------
    bool IsDeviceCTISupported(DBLTypeModel model, DBLTypeProduct product, DBLTypeDeviceProtocol protocol) const;
    bool GetDeviceStaticInfo(DBLTypeModel model, DBLTypeProduct product, DBLTypeDeviceProtocol protocol,
                             std::string& deviceTypeName, DBLTypeVtxClass& vtxClass,
                             CTIDeviceSupportsFeature& features) const;
    DeviceStaticInfoUtil& staticInfo() { return mStaticInfoUtil; }

    // ---- Device lookups used by the line operations ---------------------
    bool GetDevicePkid(const CTIDB_DeviceName& name, CTIDB_PkID& out) const;
    bool GetDeviceInfo(const CTIDB_PkID& devicePkid, CtiDBAccessDeviceInfo& out) const;

    // ---- Line lookups ----------------------------------------------------
    bool GetLines(const CTIDB_PkID& devicePkid, PkidList& out) const;
    bool GetProfileLines(const CTIDB_PkID& devicePkid, ProfileLineList& out) const;
    bool GetLineInfo(const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo& out) const;
    bool GetLineInfo(const CTIDB_Partition& partition, const CTIDB_LineDir& pattern, CtiDBAccessLineInfo& out) const;
    bool GetDevNumPlanPkidFromLinePkid(const CTIDB_PkID& linePkid, CTIDB_PkID& out) const;
    uint32_t GetMaxNumPlanIndexForRegularLines(const PkidList& lines) const;
    CTIDB_LineDir GetVMPilotGivenVMprofile(const CTIDB_PkID& profilePkid) const;

    // ---- Line instances and phone templates ------------------------------
    int UpdateLineInstanceUsingPhoneTemplate(const CTIDB_PkID& templatePkid, const CTIDB_PkID& devicePkid,
                                             bool useProfileLines);
    int UpdateLineInstanceUsingPhoneTemplateForAddedLine(const CTIDB_PkID& templatePkid, const CTIDB_PkID& devicePkid,
                                                         CtiDBAccessLineInfo& line);
    int UpdatePhoneTemplateInfo(const CTIDB_PkID& templatePkid, const CtiDBAccessPhoneButtonInfo* buttons,
                                size_t count);
    int DeletePhoneTemplateInfo(const CTIDB_PkID& templatePkid);

    // ---- Line removal, voice mail, notices, profile lines -----------------
    int DeleteLineFromDevice(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid, bool fromProfile);
    bool UpdateVMProfile(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& profilePkid, SdlProcessBase* sender);
    int UpdateVMPilotForVMProfile(const CTIDB_PkID& profilePkid, const CTIDB_PkID& pilotPkid,
                                  const CTIDB_LineDir& pilotDN, bool isDefault, SdlProcessBase* sender);
    int UpdateVMPilot(const CTIDB_PkID& pilotPkid, const CTIDB_LineDir& pilotDN, SdlProcessBase* sender);
    bool DeleteVMProfile(const CTIDB_PkID& profilePkid);
    bool GenerateLineAssociatedInfoChangedNotify(const CTIDB_PkID& devNumPlanPkid, SdlProcessBase* sender);
    bool UpdateDeviceProfileLinesForEMLoginLogout(const CTIDB_PkID& devicePkid, const std::vector<CtiDBLineInfo>& lines,
                                                  uint32_t linesSentSoFar);

    // ---- Attribute updates: true when a record changed --------------------
    bool UpdatePickupGroupInfo(CCtiApiCtiLineDir oldDN, CCtiApiPartition oldPartition, CCtiApiCtiLineDir newDN,
                               CCtiApiPartition newPartition);
    bool UpdatePGInfoForLine(const CTIDB_PkID& linePkid, CCtiApiCtiLineDir dn, CCtiApiPartition partition);
    bool UpdateLineParitionInfo(const CTIDB_PkID& numPlanPkid, const CTIDB_PkID& partitionPkid,
                                const CTIDB_Partition& partitionName);
    bool UpdatePartition(const CTIDB_PkID& partitionPkid, const CTIDB_Partition& partitionName);
    bool UpdateCallFwdCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css);
    bool UpdateCallFwdsCSS(const CTIDB_PkID& linePkid, const CTIDB_PkID& css);
    bool UpdateActivationPolicy(const CTIDB_PkID& linePkid, uint32_t policy);
    bool UpdateRecordingInfo(const CTIDB_PkID& devNumPlanPkid, uint32_t flag);
    bool UpdateSpeeddial(const CTIDB_PkID& linePkid, CCtiApiCtiLineDir dn, CCtiApiLineDirName name,
                         CCtiApiUnicodeLineDirName unicodeName);
    int UpdateIntercomDefDev(const CTIDB_PkID& linePkid, const CTIDB_PkID& devicePkid,
                             const CTIDB_PkID& newDefaultDevicePkid);

    // Sizes for the fill's summary, the tests and the bench.
    size_t deviceCount() const { return mDevicePkidToDeviceInfoMap.size(); }
    size_t lineCount() const { return mDevNumPlanPkidToLineInfoMap.size(); }
    const CTIDB_PkID& defaultVMProfilePkid() const { return mDefaultVMProfilePkid; }
    bool GetPhoneTemplate(const CTIDB_PkID& templatePkid, ButtonList& out) const;
    bool GetCommonDeviceInfo(const CTIDB_PkID& pkid, CtiDBAccessCommonDeviceInfo& out) const;
    bool GetCommonPhoneInfo(const CTIDB_PkID& pkid, CtiDBAccessCPCInfo& out) const;
    bool GetVMProfile(const CTIDB_PkID& pkid, CtiDBVoiceMailProfileInfo& out) const;

private:
    // Every write of a line record goes through these two, so the index by
    // partition and number never holds a stale key.
    void storeLine(const CTIDB_PkID& devNumPlanPkid, const CtiDBAccessLineInfo& line);
    void eraseLine(const CTIDB_PkID& devNumPlanPkid);
    // Changes every record of the line (or the records change picks) and
    // stores them back; true when one changed.
    template <class Pick, class Change>
    bool updateLines(Pick pick, Change change);
    bool loadDevicesOf(const char* qualifiedName, const char* sql, bool profileLines);
    bool storeLoadedDevice(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& device,
                           const std::vector<CtiDBLineInfo>& lines, DBLTypeUserLocale locale, const std::string& cdc,
                           const std::string& cpc, bool profileLines);
    PkidList linesOf(const CTIDB_PkID& devicePkid, bool useProfileLines);
    void assignInstancesFromTemplate(const ButtonList& buttons, const PkidList& lines);
    void traceInstance(const char* what, const CtiDBAccessLineInfo& line);
    bool notifyDevice(const CTIDB_PkID& devicePkid, const CtiDBAccessDeviceInfo& device,
                      const CtiDBAccessLineInfo& line, SdlProcessBase* sender);
    void notifyLinesOfProfile(const CTIDB_PkID& profilePkid, bool alsoDefaultLines, SdlProcessBase* sender);

    CtiHashMap<CTIDB_DeviceName, CTIDB_PkID, CTIDB_DeviceNameHash, CTIDB_DeviceNameEq> mDeviceNameToDevicePkidMap;
    CtiHashMap<CTIDB_PkID, CtiDBAccessDeviceInfo> mDevicePkidToDeviceInfoMap;
    CtiHashMap<CTIDB_PkID, PkidList> mDevicePkidToDevNumPlanPkidListMap;
    CtiHashMap<CTIDB_PkID, ProfileLineList> mDevicePkidToProfileLineInfoListMap;
    CtiHashMap<CTIDB_PkID, CtiDBAccessLineInfo> mDevNumPlanPkidToLineInfoMap;
    CTIDB_PkID mDefaultVMProfilePkid;
    CtiHashMap<CTIDB_PkID, CtiDBVoiceMailProfileInfo> mVMProfilePkidToVMProfileInfoMap;
    CtiHashMap<CTIDB_PkID, ButtonList> mPhoneTemplatePkidToPhoneButtonInfoMap;
    CtiHashMap<CTIDB_PkID, CtiDBAccessCommonDeviceInfo> mCommonDeviceInfoMap;
    CtiHashMap<CTIDB_PkID, CtiDBAccessCPCInfo> mCommonPhoneInfoMap;

public:
    mutable CtiLogStream CtiTrace;

private:
    const CTILocaleUtil& mLocaleUtil;
    DeviceStaticInfoUtil mStaticInfoUtil;
    dBProcs& mProcs;
    // (partition, number) -> the device-numplan-map pkids of records with
    // them; the first in key order answers a lookup.
    std::map<std::pair<CTIDB_Partition, CTIDB_LineDir>, std::set<CTIDB_PkID>> mLineByNumberIndex;
};
