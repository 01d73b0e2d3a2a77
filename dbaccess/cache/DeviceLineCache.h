#pragma once
// The in-memory copy of the devices and lines CTI applications may control,
// with the tables they point to: phone templates, common device and phone
// configurations, voice-mail profiles and the device static information.
// One line record per appearance of a line on a device or profile, keyed by
// its device-numplan-map pkid. Touched only on the cache process's thread.

#include <iosfwd>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/cache/CacheRecords.h"
#include "dbaccess/cache/CacheTrace.h"
#include "dbaccess/cache/DeviceStaticInfo.h"
#include "dbaccess/cache/LocaleUtil.h"

#include "signals/SignalsChangeNotifyDevices.h"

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

    // ---- Device lookups and the values derived from a device ------------
    bool CheckDeviceExists(const CTIDB_PkID& devicePkid) const;
    bool CheckProfileExists(const CTIDB_PkID& profilePkid) const;
    // Appends the devices logged in with the profile; true when one is.
    bool GetDevicesAssociatedWithProfile(const CTIDB_PkID& profilePkid, PkidList& out) const;
    // A miss leaves a default record in out.
    bool GetDeviceInfo(const CTIDB_PkID& devicePkid, CtiDBAccessDeviceInfo& out) const;
    // The cached record itself, or none; valid until the cache next changes.
    const CtiDBAccessDeviceInfo* findDevice(const CTIDB_PkID& devicePkid) const;
    bool GetDeviceName(const CTIDB_PkID& devicePkid, CTIDB_DeviceName& out) const;
    bool GetDevicePkidGivenDeviceName(const CTIDB_DeviceName& name, CTIDB_PkID& out) const;
    bool getRerouteCSS(const CTIDB_DeviceName& name, CtiDBAccessDeviceInfo& out) const;
    DBLTypeDNDOption getCPCDNDOption(const CTIDB_PkID& cpcPkid) const;
    DBLTypeDNDOption getDNDOption(DBLTypeDNDOption deviceOption, const CTIDB_PkID& cpcPkid) const;
    DBLTypeIPAddressingMode GetIpAddrMode(const CTIDB_PkID& cdcPkid) const;
    DBLTypeUserLocale computeUserLocale(DBLTypeUserLocale deviceLocale, const CTIDB_PkID& cdcPkid) const;
    static bool getBibEnabledFlag(unsigned value);

    // ---- Device updates ----------------------------------------------------
    int UpdateDevice(CtiDbDeviceConfigurationChangeNotify notice);
    bool DeleteDevice(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& devicePkid);
    bool DeleteDevice(const CTIDB_PkID& devicePkid);
    bool UpdateDeviceForEMLoginLogout(const CTIDB_PkID& devicePkid, const CtiDBDeviceInfo& info,
                                      DBLTypeUserLocale userLocale, const CTIDB_PkID& cdcPkid,
                                      const CTIDB_PkID& cpcPkid);
    bool UpdateDeviceDNDOption(CtiDbDeviceConfigurationChangeNotify& notice);
    bool UpdateDeviceDNDOptionChangeForProfile(CtiDbDNDOptionChangeForProfileNotify& notice, SdlProcessBase* sender);
    bool UpdateDeviceDNDStatus(CtiDbDeviceDNDStatusChangeNotify& notice);
    int UpdateCDC(CtiDbChangeCDCChangedNotify& notice);
    bool DeleteCDC(CtiDbChangeCDCDeletedNotify& notice);
    bool UpdateCPC(SdlProcessBase* sender, CtiDbChangeCPCChangedNotify& notice);
    int sendIpAddrModeChangeNotification(SdlProcessBase* sender, const CTIDB_PkID& cdcPkid,
                                         DBLTypeIPAddressingMode mode);
    bool updateRerouteCSS(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& rerouteCSS);

    // ---- Remote destinations -------------------------------------------------
    typedef std::vector<CtiRemoteDestinationData> RemoteDestinationList;
    bool QueryAndAddRemoteDestinationInfo();
    bool AddRdInfo(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid, const CtiDBAccessRDInfo& info);
    // Stores every entry of a fetched list; true when one was newly listed.
    bool AddRemoteDestinationInfoForDevice(const CTIDB_PkID& devicePkid,
                                           const std::vector<CtiDBRemoteDestinationInfo>& entries);
    bool AddRemoteDestinationInformation(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid,
                                         const CTIDB_RemoteDestinationName& name);
    bool AddRemoteDestinationDynamicInformation(const CTIDB_PkID& rdPkid, const CTIDB_RdDPkId& rdDPkid,
                                                bool isActive, const CTIDB_RemoteDestinationNumber& number);
    bool UpdateRemoteDestinationNumber(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationNumber& number);
    bool UpdateActiveRd(const CTIDB_PkID& rdPkid, bool isActive);
    bool UpdateRdName(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationName& name);
    bool DeleteRdInfoFromDevice(const CTIDB_PkID& rdPkid, const CTIDB_PkID& devicePkid);
    bool GetDevicePkidFromRdPkid(CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid) const;
    bool GetRemoteDestinations(const CTIDB_PkID& devicePkid, PkidList& out) const;
    bool GetRemoteDestinationInfo(const CTIDB_PkID& rdPkid, CtiDBAccessRDInfo& out) const;
    // A device's destinations as an answer carries them, appended to out;
    // an empty devicePkid is looked up by name and written back.
    bool ReadRDInfoByDeviceNameOrPkid(const CTIDB_DeviceName& deviceName, CTIDB_PkID& devicePkid,
                                      RemoteDestinationList& out) const;

    // ---- Line lookups ----------------------------------------------------
    bool GetLines(const CTIDB_PkID& devicePkid, PkidList& out) const;
    bool GetProfileLines(const CTIDB_PkID& devicePkid, ProfileLineList& out) const;
    bool GetLineInfo(const CTIDB_PkID& devNumPlanPkid, CtiDBAccessLineInfo& out) const;
    // The cached lists and records themselves, or none; valid until the
    // cache next changes.
    const PkidList* findLines(const CTIDB_PkID& devicePkid) const;
    const ProfileLineList* findProfileLines(const CTIDB_PkID& devicePkid) const;
    const CtiDBAccessLineInfo* findLine(const CTIDB_PkID& devNumPlanPkid) const;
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
    bool UpdateLineRestriction(const CTIDB_PkID& linePkid, bool restricted);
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
    // A text dump of the tables into the file; true, also when it cannot be
    // opened (nothing is written then).
    bool Print(const std::string& fileName) const;

private:
    void printDevices(std::ostream& out) const;
    void printLinesAndVoiceMail(std::ostream& out) const;
    // Every write of a line record goes through these two, so the index by
    // partition and number never holds a stale key.
    void storeLine(const CTIDB_PkID& devNumPlanPkid, const CtiDBAccessLineInfo& line);
    void eraseLine(const CTIDB_PkID& devNumPlanPkid);
    // Changes every record of the line (or the records change picks) and
    // stores them back; true when one changed.
    template <class Pick, class Change>
    bool updateLines(Pick pick, Change change);
    // The device fill: one join query read in groups of rows per device.
    struct DeviceGroup;
    enum class DeviceSet { EndUsers, AppUsers, LoggedIn };
    bool loadDeviceSet(DeviceSet set, const char* qualifiedName, const dbaccess::FailureTexts& failure);
    void startGroup(DeviceSet set, DeviceGroup& group, const odbc::ResultSet& row);
    void addGroupRow(DeviceSet set, DeviceGroup& group, const odbc::ResultSet& row);
    void finishGroup(DeviceSet set, DeviceGroup& group);
    void storeLoggedInDevice(const CTIDB_PkID& devicePkid, const odbc::ResultSet& row);
    bool findDeviceByName(const CTIDB_DeviceName& name, CTIDB_PkID& pkid, CtiDBAccessDeviceInfo& device) const;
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
    CtiHashMap<CTIDB_PkID, CtiDBAccessRDInfo> mRemoteDestinationPkidToRDInfoMap;
    CtiHashMap<CTIDB_PkID, PkidList> mDevPkidToRemoteDestinationPkidListMap;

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
