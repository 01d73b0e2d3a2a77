// The remote destinations of the device/line cache: one record per remote
// destination, the list of each device's destinations, their fill, the
// updates that follow the change notices and the read for an answer.

#include <algorithm>

#include "dbaccess/cache/DeviceLineCache.h"
#include "platform/dbl/DblUtil.h"

using namespace dbaccess;

namespace {
// The condition on RD.fkdevice_ctird also drops rows where that column is null, because an SQL
// comparison with null is not true. A dynamic row that the outer join could not match to a remote
// destination is therefore not returned.
const char* const kRemoteDestinationQuery =
    "SELECT Device.pkid as DevicePkId, RD.name as RemoteDestinationName, RD.pkid as RemoteDestinationPkId, "
    "RDD.destination as RemoteDestinationNumber, RDD.isPreferredRD as IsActiveRD, RDD.pkid as "
    "RemoteDestinationDynamicPkId FROM RemoteDestinationDynamic RDD LEFT OUTER JOIN RemoteDestination AS RD ON "
    "RDD.fkRemoteDestination=RD.pkid LEFT OUTER JOIN Device  ON RD.fkdevice_ctird=Device.pkid WHERE "
    "RD.fkdevice_ctird <> 'NULL'";

// Walks the list from the front, so the cost grows with the number of destinations of one device.
bool listed(const CTIDeviceLineCache::PkidList& list, const CTIDB_PkID& pkid)
{
    return std::find(list.begin(), list.end(), pkid) != list.end();
}

// Lists pkid at the end of the list unless it is there; true when added.
bool listOnce(CTIDeviceLineCache::PkidList& list, const CTIDB_PkID& pkid)
{
    if (listed(list, pkid)) return false;
    list.push_back(pkid);
    return true;
}

// Text up to its first zero, at most capacity characters.
template <class Text>
Text cutAt(const Text& text, size_t capacity)
{
    // When the text holds no zero, find gives npos, the largest size_t, and min falls back to the
    // capacity. With capacity 4, a text of six characters is cut to 4, and one with a zero at
    // index 2 is cut to 2. Taking the zero from value_type lets the same code serve narrow and
    // wide text.
    return text.substr(0, std::min(capacity, text.find(typename Text::value_type(0))));
}
}  // namespace

// ---- Fill --------------------------------------------------------------------------

bool CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo()
{
    const char* const name = "CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo";
    traceText(CtiTrace, Level::Error, name);
    traceText(CtiTrace, Level::Detailed,
              std::string("CTIDeviceLineCache::QueryRemoteDestinationInfo - SQL Query ") + kRemoteDestinationQuery);
    // Turns true with the first stored row. What runFillQuery returns is not looked at, so the
    // result tells whether at least one row was stored, not whether the query reached its end. An
    // empty table gives false.
    bool stored = false;
    runFillQuery(CtiTrace, name, kRemoteDestinationQuery, QueryTrace::None,
                 {std::string(name) + " - ERROR SQLException - ", std::string(name) + " - Unknown Exception"},
                 everyRow([&](const odbc::ResultSet& row) {
        const CTIDB_PkID rdPkid = row.getString("RemoteDestinationPkId");
        // The record is created on first sight and written over on a repeat: two dynamic rows of
        // one remote destination leave one record, with the values of the later row. The reference
        // stays in use while the fields are set one by one.
        CtiDBAccessRDInfo& info = mRemoteDestinationPkidToRDInfoMap[rdPkid];
        info.mRdDPkid = row.getString("RemoteDestinationDynamicPkId");
        info.mRemoteDestinationNumber = row.getString("RemoteDestinationNumber");
        info.mIsActiveRD = row.getBoolean("IsActiveRD");
        info.mRemoteDestinationName = dbl::util::toUCS2(row.getString("RemoteDestinationName"));
        // listOnce keeps a repeated row from listing the destination twice. Neither map is cleared
        // before the fill, so a second run refreshes what it meets and leaves other entries in
        // place.
        listOnce(mDevPkidToRemoteDestinationPkidListMap[row.getString("DevicePkId")], rdPkid);
        stored = true;
    }));
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::QueryAndAddRemoteDestinationInfo returned" << flag(stored);
    });
    return stored;
}

// ---- Additions -----------------------------------------------------------------------

bool CTIDeviceLineCache::AddRdInfo(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid,
                                   const CtiDBAccessRDInfo& info)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::AddRdInfo" << " devPkid=" << devicePkid << "rdPkid=" << rdPkid;
    });
    // The record is written before the list is looked at, so a destination that is already listed
    // still gets its new data, although the result is then false. The result speaks of the list
    // alone.
    mRemoteDestinationPkidToRDInfoMap[rdPkid] = info;
    auto list = mDevPkidToRemoteDestinationPkidListMap.find(devicePkid);
    bool added = true;
    if (list == mDevPkidToRemoteDestinationPkidListMap.end()) {
        // emplace returns the iterator of the new entry, so list is valid on both paths and the
        // trace below can read its size.
        list = mDevPkidToRemoteDestinationPkidListMap.emplace(devicePkid, PkidList{rdPkid}).first;
    } else {
        traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddRdInfo - found device");
        added = listOnce(list->second, rdPkid);
    }
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::AddRdInfo RdCount=" << static_cast<unsigned>(list->second.size());
    });
    return added;
}

bool CTIDeviceLineCache::AddRemoteDestinationInfoForDevice(const CTIDB_PkID& devicePkid,
                                                           const std::vector<CtiDBRemoteDestinationInfo>& entries)
{
    traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddRemoteDestinationInfoForDevice");
    // AddRdInfo makes no such check and would start a list for an unknown device, so the device is
    // tested here, before the first entry is stored.
    if (!CheckDeviceExists(devicePkid)) return false;
    // Every entry is stored: one already listed does not stop the rest.
    bool anyNew = false;
    for (const CtiDBRemoteDestinationInfo& entry : entries) {
        CtiDBAccessRDInfo info;
        info.mRdDPkid = entry.mRdDPkid.c_str();
        info.mRemoteDestinationNumber = entry.mRdInfo.remoteDestinationNumber.c_str();
        info.mIsActiveRD = entry.mRdInfo.isActiveRD;
        info.mRemoteDestinationName = static_cast<const wchar_t*>(entry.mRdInfo.remoteDestinationName);
        // The operator |= calls AddRdInfo for each entry, where a short-circuiting || would skip
        // it after the first new one. Entries that are new, listed, new give true, false, true,
        // and the result is true; if all were listed before, it is false though their records were
        // refreshed.
        anyNew |= AddRdInfo(devicePkid, entry.mRdPkid.c_str(), info);
    }
    return anyNew;
}

// Stores the name and the link to the device, and leaves number, active flag and dynamic pkid as
// they are. AddRemoteDestinationDynamicInformation fills those. Both create the record when it is
// missing, so the two may come in either order.
bool CTIDeviceLineCache::AddRemoteDestinationInformation(const CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid,
                                                         const CTIDB_RemoteDestinationName& name)
{
    traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddRemoteDestinationDynamicInformation");
    mRemoteDestinationPkidToRDInfoMap[rdPkid].mRemoteDestinationName = name;
    listOnce(mDevPkidToRemoteDestinationPkidListMap[devicePkid], rdPkid);
    return true;
}

// Fills the half of the record that comes from the dynamic row. It knows no device and touches no
// list, so a record created here cannot be reached from a device until the destination is linked
// to one.
bool CTIDeviceLineCache::AddRemoteDestinationDynamicInformation(const CTIDB_PkID& rdPkid, const CTIDB_RdDPkId& rdDPkid,
                                                                bool isActive,
                                                                const CTIDB_RemoteDestinationNumber& number)
{
    traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddRemoteDestinationDynamicInformation");
    CtiDBAccessRDInfo& info = mRemoteDestinationPkidToRDInfoMap[rdPkid];
    info.mRdDPkid = rdDPkid;
    info.mIsActiveRD = isActive;
    info.mRemoteDestinationNumber = number;
    return true;
}

// ---- Updates ---------------------------------------------------------------------------

namespace {
// Shared body of the three updates below. It uses find and not operator[], so an update for an
// unknown destination returns false and leaves no half-filled record behind. The change gets a
// reference to the stored record and works in place.
template <class Map, class Change>
bool changeRecord(CtiLogStream& trace, const char* name, Map& records, const CTIDB_PkID& rdPkid, Change change)
{
    traceText(trace, Level::Detailed, name);
    auto it = records.find(rdPkid);
    if (it == records.end()) return false;
    change(it->second);
    return true;
}
}  // namespace

bool CTIDeviceLineCache::UpdateRemoteDestinationNumber(const CTIDB_PkID& rdPkid,
                                                       const CTIDB_RemoteDestinationNumber& number)
{
    // The lambda may hold number by reference because changeRecord runs it before returning.
    return changeRecord(CtiTrace, "CTIDeviceLineCache::UpdateRemoteDestinationNumber",
                        mRemoteDestinationPkidToRDInfoMap, rdPkid,
                        [&](CtiDBAccessRDInfo& info) { info.mRemoteDestinationNumber = number; });
}

// Sets the flag of this one record. Other destinations of the same device keep theirs, so a switch
// from one to another takes two calls.
bool CTIDeviceLineCache::UpdateActiveRd(const CTIDB_PkID& rdPkid, bool isActive)
{
    return changeRecord(CtiTrace, "CTIDeviceLineCache::UpdateActiveRd", mRemoteDestinationPkidToRDInfoMap, rdPkid,
                        [&](CtiDBAccessRDInfo& info) { info.mIsActiveRD = isActive; });
}

// Replaces the name in an existing record; AddRemoteDestinationInformation is the call that also
// creates one.
bool CTIDeviceLineCache::UpdateRdName(const CTIDB_PkID& rdPkid, const CTIDB_RemoteDestinationName& name)
{
    return changeRecord(CtiTrace, "CTIDeviceLineCache::UpdateRdName", mRemoteDestinationPkidToRDInfoMap, rdPkid,
                        [&](CtiDBAccessRDInfo& info) { info.mRemoteDestinationName = name; });
}

bool CTIDeviceLineCache::DeleteRdInfoFromDevice(const CTIDB_PkID& rdPkid, const CTIDB_PkID& devicePkid)
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::DeleteRdInfoFromDevice" << " RdPkid=" << rdPkid; });
    PkidList& list = mDevPkidToRemoteDestinationPkidListMap[devicePkid];
    // The record is erased only when the given device lists the destination. With a wrong device
    // the answer is false and the record stays.
    if (!listed(list, rdPkid)) return false;
    list.remove(rdPkid);
    // List entry and record go together, so the device does not point to a missing record. The
    // device keeps its list even when it is now empty, and GetRemoteDestinations then still finds
    // it.
    mRemoteDestinationPkidToRDInfoMap.erase(rdPkid);
    return true;
}

// ---- Reads -------------------------------------------------------------------------------

bool CTIDeviceLineCache::GetDevicePkidFromRdPkid(CTIDB_PkID& devicePkid, const CTIDB_PkID& rdPkid) const
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::GetDevicePkidFromRdPkid" << " rdPkid=" << rdPkid << " DevicePkId" << devicePkid;
    });
    // The map leads from device to destinations, so the way back is a walk through the lists of
    // all devices. The walk does not stop at a hit: if several devices list the destination, the
    // last in map order is returned. Without a hit devicePkid keeps the caller's value.
    bool found = false;
    for (const auto& [device, list] : mDevPkidToRemoteDestinationPkidListMap) {
        if (!listed(list, rdPkid)) continue;
        devicePkid = device;
        found = true;
    }
    return found;
}

bool CTIDeviceLineCache::GetRemoteDestinations(const CTIDB_PkID& devicePkid, PkidList& out) const
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::GetRemoteDestinations" << " DevPkid=" << devicePkid;
    });
    // Cleared first, so a caller who reuses the list does not see an earlier device's destinations
    // after a miss.
    out.clear();
    return mDevPkidToRemoteDestinationPkidListMap.findValue(devicePkid, out);
}

bool CTIDeviceLineCache::GetRemoteDestinationInfo(const CTIDB_PkID& rdPkid, CtiDBAccessRDInfo& out) const
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDeviceLineCache::GetRDInfo" << " RdPkid=" << rdPkid; });
    if (mRemoteDestinationPkidToRDInfoMap.findValue(rdPkid, out)) return true;
    // A miss hands back a default record, so values left in out from an earlier call cannot be
    // taken for this destination's.
    out = CtiDBAccessRDInfo();
    return false;
}

bool CTIDeviceLineCache::ReadRDInfoByDeviceNameOrPkid(const CTIDB_DeviceName& deviceName, CTIDB_PkID& devicePkid,
                                                      RemoteDestinationList& out) const
{
    // devicePkid is input and output: a filled one is used as it is and the name is ignored, an
    // empty one is looked up by name and handed back to the caller, even if the device then turns
    // out to have no list.
    if (devicePkid.empty() && !GetDevicePkidGivenDeviceName(deviceName, devicePkid)) return false;
    PkidList list;
    if (!GetRemoteDestinations(devicePkid, list)) return false;
    for (const CTIDB_PkID& rdPkid : list) {
        CtiDBAccessRDInfo info;
        // A listed destination without a record is left out and the rest are still returned.
        if (!GetRemoteDestinationInfo(rdPkid, info)) continue;
        CtiRemoteDestinationData data;
        data.isActiveRD = info.mIsActiveRD;
        // Name and number are cut to the size of the answer's fields before they are assigned. The
        // cut also ends at the first zero, which is where c_str would end the text anyway.
        data.remoteDestinationName =
            cutAt(info.mRemoteDestinationName, CCtiApiRemoteDestinationName::maxSize()).c_str();
        data.remoteDestinationNumber =
            cutAt(info.mRemoteDestinationNumber, CCtiApiRemoteDestinationNumber::maxSize()).c_str();
        // Entries are appended and out is not cleared, so what the caller already had in it stays
        // in front. A device with an empty list adds nothing and still gives true.
        out.push_back(data);
    }
    return true;
}
