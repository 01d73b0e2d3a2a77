// Device profiles, the phones they are logged in on (extension mobility)
// and do-not-disturb status.

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

// A visiting phone carries its own cluster's name.
std::string phoneName(const odbc::ResultSet& row, const char* nameAlias, const char* visitingNameAlias)
{
    const bool visiting = getUnsigned(row, "DeviceClass") == CLASS_EMCC;
    return row.getString(visiting ? visitingNameAlias : nameAlias);
}

} // namespace

bool dBProcs::ReadProfileNameFromDB(CCtiApiPKID& pkid, CCtiApiDeviceName& name)
{
    return guarded(*this, "ReadProfileNameFromDB ::dBProcs::open - SQLException - ",
                   "ReadProfileNameFromDB dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::ReadProfileNameFromDB Pkid=") + pkid.c_str());
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadProfileNameFromDB",
            "SELECT Name AS name FROM Device WHERE pkid = ?",
            {pkid.c_str()});
        if (!rows || !rows->next()) return false;
        name = rows->getString("name").c_str();
        return true;
    });
}

bool dBProcs::IsDeviceProfile(CCtiApiPKID pkid)
{
    return guarded(*this, "IsDeviceProfile ::dBProcs::open - SQLException - ",
                   "IsDeviceProfile dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::IsDeviceProfile");
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::IsDeviceProfile",
            "SELECT tkDeviceProfile AS tkdeviceprofile FROM Device WHERE pkid = ?",
            {pkid.c_str()});
        return rows && rows->next() && rows->getLong("tkdeviceprofile") == 1;
    });
}

bool dBProcs::ReadDeviceNameFromProfilePkid(dbl::Connector& connector, CCtiApiPKID profilePkid,
                                            std::vector<CtiDbDNDInfo>& devices)
{
    return guarded(*this, "ReadDeviceNameFromProfilePkid  - SQLException - ",
                   "ReadDeviceNameFromProfilePkid - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::ReadDeviceNameFromProfilePkid ChangeNotifyPkid= ") + profilePkid.c_str());
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceNameFromProfilePkid",
            "SELECT Device.Name AS DevName, EMCCD.DeviceName AS EMCCDevName, Device.pkid AS DevPkid, "
            "Device.tkClass AS DeviceClass FROM ExtensionMobilityDynamic EMD INNER JOIN Device ON EMD.fkDevice = Device.pkid "
            "LEFT OUTER JOIN EMCCDynamic EMCCD ON EMCCD.fkDevice = EMD.fkDevice "
            "WHERE EMD.fkDevice_CurrentLoginProfile = ?",
            {profilePkid.c_str()});
        devices.clear();
        while (rows && rows->next()) {
            CtiDbDNDInfo info;
            info.mDevicePkid = rows->getString("DevPkid").c_str();
            info.mDeviceName = phoneName(*rows, "DevName", "EMCCDevName").c_str();
            devices.push_back(info);
            traceDetailed(*this, std::string("ReadDeviceNameFromProfilePkid ::returned in query DeviceName= ") +
                                     info.mDeviceName.c_str() + " DevicePkid= " + info.mDevicePkid.c_str());
        }
        return !devices.empty();
    });
}

bool dBProcs::ReadDNDOptionInfoForProfileFromDB(CCtiApiPKID profilePkid, _DBLTypeDNDOption_,
                                                std::vector<CtiDbDNDInfo>& devices)
{
    return guarded(*this, "ReadDNDOptionInfoForProfileFromDB - SQLException - ",
                   "ReadDNDOptionInfoForProfileFromDB - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        return ReadDeviceNameFromProfilePkid(connector, profilePkid, devices);
    });
}

bool dBProcs::ReadDeviceListForProfileFromDB(CCtiApiPKID profilePkid, std::vector<CtiDBDeviceInfoLite>& devices)
{
    return guarded(*this, "ReadDeviceListForProfileFromDB - SQLException - ",
                   "ReadDeviceListForProfileFromDB - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadDeviceListForProfileFromDB");
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceListForProfileFromDB",
            "SELECT Device.Name AS DeviceName, Device.pkid AS DevicePkId, Device.CtiID AS DeviceCtiID, "
            "Device.tkModel AS DeviceModel, Device.tkClass AS DeviceClass, EndUser.userid AS LoginUserId, "
            "EMD.fkDevice_CurrentLoginProfile AS EMProfilePkId, EMCCD.DeviceName AS EMCCDeviceName, "
            "EMCCD.tkModel AS EMCCDeviceModel FROM ExtensionMobilityDynamic EMD "
            "INNER JOIN Device ON Device.pkid = EMD.fkDevice INNER JOIN EndUser ON EndUser.pkid = EMD.fkEndUser "
            "LEFT OUTER JOIN EMCCDynamic EMCCD ON EMCCD.fkDevice = Device.pkid "
            "WHERE EMD.fkDevice_CurrentLoginProfile = ?",
            {profilePkid.c_str()});
        while (rows && rows->next()) {
            const std::string name = rows->getString("DeviceName");
            if (name.size() > kMaxDeviceName) {
                traceError(tooLongName(name));
                return false;
            }
            const bool visiting = getUnsigned(*rows, "DeviceClass") == CLASS_EMCC;
            CtiDBDeviceInfoLite lite;
            lite.mDBDeviceName = phoneName(*rows, "DeviceName", "EMCCDeviceName").c_str();
            lite.mDBDevicePkid = rows->getString("DevicePkId").c_str();
            lite.mDBDeviceType = getUnsigned(*rows, visiting ? "EMCCDeviceModel" : "DeviceModel");
            lite.mDBDeviceId = getUnsigned(*rows, "DeviceCtiID");
            setWide(lite.mDBLoginUserId, rows->getString("LoginUserId"));
            lite.mDBEMProfilePkId = rows->getString("EMProfilePkId").c_str();
            lite.mbDBIsVisitingDevice = visiting;
            devices.push_back(lite);
        }
        return true;
    });
}

bool dBProcs::IsEMActive(dbl::Connector& connector, CCtiApiPKID deviceKey)
{
    return guarded(*this, "IsEMActive - SQLException - ", "IsEMActive - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::IsEMActive ChangeNotifyPkid= ") + deviceKey.c_str());
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::IsEMActive",
            "SELECT fkDevice_CurrentLoginProfile AS fkdevice_currentloginprofile FROM ExtensionMobilityDynamic "
            "WHERE fkDevice = ?",
            {deviceKey.c_str()});
        if (!rows || !rows->next()) {
            traceDetailed(*this, "IsEMActive ::zero rows returned in query");
            return false;
        }
        if (rows->getString("fkdevice_currentloginprofile").empty()) {
            traceDetailed(*this, "IsEMActive::NO Profile is active on device");
            return false;
        }
        traceDetailed(*this, "IsEMActive::Device logged on by profile");
        return true;
    });
}

bool dBProcs::ReadEMInfo(dbl::Connector& connector, CCtiApiPKID endUserKey, CtiDBDeviceInfo& device,
                         DBLTypeUserLocale& userLocale)
{
    return guarded(*this, "ReadEMInfo  - SQLException - ", "ReadEMInfo - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadEMInfo");
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadEMInfo",
            "SELECT EndUser.userid AS LoginUserId, EMD.fkDevice_CurrentLoginProfile AS EMProfilePkId, "
            "EMD.tkUserLocale AS EMDevicetkUserLocale, EMD.AllowCTIControlFlag AS EMDeviceAllowCTIControlFlag, "
            "EMD.CtiIDBase AS EMBase, EMD.MismatchedLogin AS MismatchedLoginFlag, EMD.tkDNDOption AS EDNDOption, "
            "EMD.fkPhoneTemplate AS EMPhoneTemplatePkID FROM EndUser "
            "INNER JOIN ExtensionMobilityDynamic EMD ON EMD.fkEndUser = EndUser.pkid WHERE EndUser.pkid = ?",
            {endUserKey.c_str()});
        if (!rows || !rows->next()) {
            traceDetailed(*this, "ReadEMInfo ::zero rows returned in query");
            return false;
        }
        device.mDBEMProfilePkId = rows->getString("EMProfilePkId").c_str();
        device.mDBEMBase = getUnsigned(*rows, "EMBase");
        if (!device.mDBEMProfilePkId.isEmpty()) {
            device.mbDBDeviceRestricted = rows->getLong("EMDeviceAllowCTIControlFlag") == 0;
            userLocale = static_cast<DBLTypeUserLocale>(getUnsigned(*rows, "EMDevicetkUserLocale"));
            device.mEMPhoneTemplatePkID = rows->getString("EMPhoneTemplatePkID").c_str();
            device.mDNDOption = static_cast<_DBLTypeDNDOption_>(getUnsigned(*rows, "EDNDOption"));
        }
        const std::string userId = rows->getString("LoginUserId");
        setWide(device.mDBLoginUserId, userId);
        device.mDBMismatchedLoginFlag = rows->getBoolean("MismatchedLoginFlag");
        CtiTrace.mSdiTraceDetailed = true;
        CtiTrace << "ReadEMInfo returned " << " ProfilePkid=" << device.mDBEMProfilePkId.c_str()
                 << " EMBase=" << device.mDBEMBase << " Restrict=" << (device.mbDBDeviceRestricted ? 1 : 0)
                 << " Locale=" << userLocale << " UserId=" << userId
                 << " mismatch=" << (device.mDBMismatchedLoginFlag ? 1 : 0);
        WriteTraceToFile(CtiTrace);
        return true;
    });
}

bool dBProcs::ReadDNDStatus(dbl::Connector& connector, CCtiApiPKID key, CtiDBDeviceInfo& device)
{
    return guarded(*this, "ReadDNDStatus  - SQLException - ", "ReadDNDStatus - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadDNDStatus");
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDNDStatus",
            "SELECT DNDStatus AS dndstatus FROM DNDDynamic WHERE fkDevice = ?",
            {key.c_str()});
        if (!rows || !rows->next()) {
            traceDetailed(*this, "ReadDNDStatus ::zero rows returned in query");
            return false;
        }
        device.mbDNDStatus = rows->getBoolean("dndstatus");
        CtiTrace.mSdiTraceDetailed = true;
        CtiTrace << "ReadDNDStatus returned " << (device.mbDNDStatus ? 1 : 0);
        WriteTraceToFile(CtiTrace);
        return true;
    });
}

bool dBProcs::ReadDNDInfoForChangeNotify(CCtiApiPKID key, std::vector<CtiDbDNDInfo>& devices)
{
    traceDetailed(*this, "dBProcs::ReadDNDInfoForChangeNotify");
    dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    bool isProfile = false;
    CCtiApiDeviceName name;
    const bool named = ReadDeviceNameIfNotProfile(connector, key, isProfile, name);
    // A profile's change reaches every phone it is logged in on.
    if (isProfile) return ReadDeviceNameFromProfilePkid(connector, key, devices);
    if (!named) return false;
    devices.clear();
    devices.push_back(CtiDbDNDInfo{key, name});
    return true;
}
