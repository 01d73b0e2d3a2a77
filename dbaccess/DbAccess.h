#pragma once
// The one object through which the cache process reads and changes the
// cached configuration. It owns every cache, fills them once when opened,
// and afterwards reads the database for one question only: a device's pkid
// given its name. Used on the cache process's thread only: no locks.

#include <string>
#include <vector>

#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "dbaccess/AppDialRules.h"
#include "dbaccess/CacheRecords.h"
#include "dbaccess/DevicePoolCache.h"
#include "dbaccess/DeviceLineCache.h"
#include "dbaccess/DeviceStaticInfo.h"
#include "dbaccess/LocaleUtil.h"
#include "dbaccess/UserCache.h"
#include "signals/SignalsDbRemoteDestinations.h"

class SdlProcessBase;
class dBProcs;

// The record of one running device-list enumeration.
struct DeviceFetchRequest {
    static constexpr int32_t kPacketSize = 100;
    CCtiApiPKID mUserPkid;
    SdlProcessId mSdlProcessId;
    int32_t mNumberOfDevices = 0;
    int32_t mNumberOfDevicesReturned = 0;   // also where the next packet starts
    int32_t mNumberOfDBQueries = kPacketSize;
    int32_t mDatabaseQueryInterval = 0;     // milliseconds
};

enum DeviceQueryResult { DeviceFound = 0, DeviceNotFound = 1, DeviceNotSupported = 2 };

// A cached device with what its configuration gives it: the call-control
// servers of its pool, its locale, its static information, its addressing
// mode and its final do-not-disturb option.
struct DbDeviceView {
    CtiDBAccessDeviceInfo device;
    CTIDevicePoolCache::ServerList servers;
    CTIDevicePoolCache::NodeList nodes = {};
    DBLTypeUserLocale locale = USER_LOCALE_ENGLISH_UNITED_STATES;
    std::string typeName;
    DBLTypeVtxClass vtxClass = VTX_CLASS_NOT_APPLICABLE;
    CTIDeviceSupportsFeature features = 0;
    DBLTypeIPAddressingMode ipAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    DBLTypeDNDOption dndOption = DND_OPTION_RINGER_OFF;
};

class DbAccess {
public:
    typedef std::vector<CtiDBAccessDeviceInfoLiteWithDP> DeviceWithDPList;

    // owner: the cache process; procs: the reads of single devices.
    DbAccess(SdlProcessBase* owner, dBProcs& procs);
    ~DbAccess();
    DbAccess(const DbAccess&) = delete;
    DbAccess& operator=(const DbAccess&) = delete;

    // Fills the caches in order: locale, devices and lines, users, device
    // pools, dial rules. A failing step leaves its cache partly filled.
    void open(SdlProcessBase* process, bool unused = false);
    void close();

    // ---- Composite reads ------------------------------------------------
    // The pkid of a device the cache does not hold, from the database;
    // result becomes 0x8CCC0146 when there is none or the query fails.
    void QueryDevicePkid(std::string& devicePkid, const std::string& deviceName, uint32_t& result);
    // An empty pkid is looked up by name (in any letter case) and written back.
    DeviceQueryResult ReadDeviceInfoByDeviceNameOrPkid(const std::string& deviceName, std::string& devicePkid,
                                                       DbDeviceView& view);
    bool ReadLineInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                        std::vector<CtiLineData>& out);
    bool ReadDevicePoolInfo(const std::string& deviceName, CtiDBAccessDeviceInfoLiteWithDP& out);
    uint32_t ReadDeviceListWithDPForUser(const CTIDB_LoginUserId& userId, DeviceWithDPList& out);
    uint32_t ReadDeviceInfoPerRequest(DeviceFetchRequest& request, CtiDeviceListFetchInfo* out);
    uint32_t ReadDeviceListForUser(const CTIDB_PkID& userPkid, bool bEndUser);
    bool GetCallFwdAllCSS(DbQueryCFWCSSMsg& msg);
    bool GetCallFwdAllCSSByLinePkid(DbQueryCFWCSSMsg& msg, const CTIDB_PkID& linePkid);
    std::string applyAppDialRules(const CCtiApiString_CaseInSensitive<128>& number);

    // ---- Single-cache reads ---------------------------------------------
    bool ReadRDInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                      std::vector<CtiRemoteDestinationData>& out);
    std::string GetAltScript(CTIDeviceSupportsFeature features, DBLTypeUserLocale locale) const;
    CTIDB_LineDir GetVMPilotGivenVMprofile(const CTIDB_PkID& profilePkid);
    bool ReadCtiUserSettingsReq(const CTIDB_LoginUserId& userId, CTIDB_UserSettings& out);
    uint32_t ReadLoggedInDeviceListForUser(const CTIDB_PkID& userPkid,
                                           std::vector<CtiLoggedInDeviceListFetchInfo>& out);
    bool getRerouteCSS(DbApplyADRAndQueryRerouteCSSMsg& msg);
    bool updateRerouteCSS(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& rerouteCSS);
    bool GetDevicePkidGivenDeviceName(const CTIDB_DeviceName& name, CTIDB_PkID& out) const;

    // The caches, for the cache process's own tests and dumps.
    const CTIDeviceLineCache& deviceLineCache() const { return mDeviceLineCache; }
    const CTIUserCache& userCache() const { return mUserCache; }

private:
    // The pool's servers and nodes of a device record; false with an
    // error line naming the device when the device or pool is unknown.
    bool poolNodesOf(const char* qualifiedName, const std::string& deviceName, const CTIDB_PkID& devicePkid,
                     bool& restricted, unsigned long (&nodes)[CtiDBAccessDeviceInfoLiteWithDP::kPoolNodes]);
    CtiLineData lineDataOf(const CtiDBAccessDeviceInfo& device, const CtiDBAccessLineInfo& line, bool profileLine);

public:
    mutable CtiLogStream CtiTrace;

private:
    CTILocaleUtil mLocaleUtil;
    CTIDeviceLineCache mDeviceLineCache;
    CTIUserCache mUserCache;
    CTIDevicePoolCache mDevicePoolCache;
    CTIADRCache mADRCache;
    SdlProcessBase* mpProcessCTIDb = nullptr;
};
