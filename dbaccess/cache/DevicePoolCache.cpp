/*
 * Resolves a device pool to its servers in two steps, from the pool to a group pkid and from the
 * group to an ordered server list, each held in a hash map. InitializeDevicePoolCache fills the
 * pools and then the groups from the database; ReadDefaultDorvaneGroup is a separate call that
 * sets the group used for a pool without one. The insert and delete methods then edit the same
 * maps in place and run no query. GetServerAndNodeFromDevicePool reads both maps and the default,
 * so its answer follows the latest fill or change.
 */
#include "dbaccess/cache/DevicePoolCache.h"

#include <algorithm>
#include <fstream>

#include "dbaccess/cache/CacheTrace.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

using namespace dbaccess;

namespace {

// A starting bucket count for the two maps, not a limit on their entries.
constexpr size_t kBucketHint = 10;

// The inner join leaves out a pool whose fkRegion matches no region. The fill reads the pool's
// pkid, name and group pkid; the other columns are not used.
const char* const kDevicePoolsQuery =
    "SELECT D.pkid AS DevicePoolpkid, D.Name AS DevicePoolName, D.fkRegion AS DevicePoolfkRegion, D.fkDorvaneGroup AS "
    "DevicePoolfkDorvaneGroup, D.fkDateTimeSetting AS DevicePoolfkDateTimeSetting, "
    "D.fkCallingSearchSpace_Autoregistration AS DevicePoolfkCSSAutoRegistration, R.pkid AS Regionpkid, R.Name AS "
    "RegionName FROM DevicePool D INNER JOIN Region R ON D.fkRegion = R.pkid";
// No condition and no order: the query yields all servers, in whatever order the database gives
// them.
const char* const kServersQuery =
    "SELECT ZQ.Name AS ZQName, ZQ.EthernetPhonePort AS ZQEthernetPhonePort, ZQ.CtiID AS ZQNodeID FROM Dorvane ZQ ";
// The outer joins keep a group without members as one row with empty member columns. The order
// matters to ReadAllDorvaneGroups: it needs the rows of a group next to each other, and it takes
// the row order within a group as the order of the servers.
const char* const kGroupsQuery =
    "SELECT G.pkid AS ZQGrouppkid, G.Name AS ZQGroupName, G.TFTPDefault AS ZQGroupTFTPDefault, M.pkid AS "
    "ZQGroupMemberpkid, M.Priority AS ZQGroupMemberPriority, ZQ.Name AS ZQName, ZQ.EthernetPhonePort AS "
    "ZQEthernetPhonePort, ZQ.CtiID AS ZQNodeID FROM DorvaneGroup G LEFT OUTER JOIN DorvaneGroupMember M ON "
    "M.fkDorvaneGroup = G.pkid LEFT OUTER JOIN Dorvane ZQ ON M.fkDorvane = ZQ.pkid ORDER BY ZQGrouppkid, "
    "ZQGroupMemberPriority";
const char* const kDefaultGroupQuery = "SELECT * FROM DorvaneGroup WHERE TFTPDefault = TRUE";

ServerIdentifier serverIdentifier(const std::string& name)
{
    ServerIdentifier id;
    id.set(name);
    return id;
}

// Copies the name into a string, so that it can be joined into the trace texts with +.
std::string text(const ServerIdentifier& id) { return std::string(id.name()); }

void traceReturned(CtiLogStream& trace, const char* name, bool result)
{
    traceText(trace, Level::Error, std::string(name) + " returned " + std::to_string(flag(result)));
}

}  // namespace

// Sets up tracing and the bucket counts but loads nothing; the maps stay empty until a fill or a
// change. The trace stream gets its process first, so that later trace lines can carry its name.
CTIDevicePoolCache::CTIDevicePoolCache(SdlProcessBase* process)
{
    CtiTrace.mProcessId = SdlProcessId(kCacheProcessName);
    CtiTrace.mProcessPtr = process;
    mDevicePoolPkIdToDevicePoolInfo.rehash(kBucketHint);
    mDorvaneGroup.rehash(kBucketHint);
}

// ---- Fill -------------------------------------------------------------------

bool CTIDevicePoolCache::InitializeDevicePoolCache()
{
    traceText(CtiTrace, Level::Error, "CTIDeviceLineCache::InitializeDevicePoolCache");
    try {
        // The two results mean different things. ReadAllDevicePools returns false when no pool was
        // read, so a database without pools ends the start here; ReadAllDorvaneGroups reports
        // whether its query ran, and no groups at all would still pass.
        if (!ReadAllDevicePools()) {
            traceText(CtiTrace, Level::Error, "CTIDevicePoolCache::::InitDevicePoolCache - ReadAllDevicePools FAILED");
            return false;
        }
        if (!ReadAllDorvaneGroups()) {
            traceText(CtiTrace, Level::Error, "CTIDevicePoolCache::::InitDevicePoolCache - ReadAllDorvaneGroups FAILED");
            return false;
        }
    } catch (const std::exception& e) {
        // An exception that gets out of a fill becomes the result false here, so the caller has
        // one kind of failure to handle.
        traceText(CtiTrace, Level::Error, std::string("CTIDevicePoolCache::::InitDevicePoolCache - SQLException - ") + e.what());
        return false;
    } catch (...) {
        traceText(CtiTrace, Level::Error, "CTIDevicePoolCache::::InitDevicePoolCache - Unknown Exception");
        return false;
    }
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::::InitDevicePoolCache - successful.");
    return true;
}

bool CTIDevicePoolCache::ReadAllDevicePools()
{
    const char* const name = "CTIDevicePoolCache::ReadAllDevicePools";
    traceText(CtiTrace, Level::Error, name);
    // Cleared before the query, so pools that are gone from the database do not survive a refill.
    // The old contents are already lost if the query then fails.
    mDevicePoolPkIdToDevicePoolInfo.clear();
    bool any = false;
    runFillQuery(CtiTrace, name, kDevicePoolsQuery, QueryTrace::Standard,
                 {"CTIDevicePoolCache::::ReadAllDevicePools - ERROR SQLException - ",
                  "CTIDevicePoolCache::::ReadAllDevicePools - Unknown Exception"},
                 everyRow([&](const odbc::ResultSet& row) {
        const CtiDBAccessDevicePool pool{row.getString("DevicePoolpkid"), row.getString("DevicePoolName"),
                                         row.getString("DevicePoolfkDorvaneGroup")};
        // Keyed by the pool's own pkid, the same one that notices and lookups use. A pkid that
        // came twice would leave the later row.
        mDevicePoolPkIdToDevicePoolInfo[pool.id] = pool;
        any = true;
        traceText(CtiTrace, Level::Detailed,
                  "CTIDevicePoolCache::::ReadAllDevicePools DPName=" + pool.name + " DpPkid=" + pool.id +
                      " DpZqGrpPkid=" + pool.dorvaneGroup);
    }));
    traceReturned(CtiTrace, "CTIDevicePoolCache::::ReadAllDevicePools", any);
    return any;
}

// Appends to entry.server and leaves the other fields of the entry alone, so the caller decides
// what the list stands for. The result of the query is not reported; on a failure the list is
// merely shorter or empty.
void CTIDevicePoolCache::ReadAllDorvanes(CtiDBAccessDorvaneGroupEntry& entry)
{
    const char* const name = "CTIDevicePoolCache::ReadAllDorvanes";
    traceText(CtiTrace, Level::Error, name);
    runFillQuery(CtiTrace, name, kServersQuery, QueryTrace::Standard,
                 {"DbAccess::ReadAllDorvanes - ERROR SQLException - ", "DbAccess::ReadAllDorvanes - Unknown Exception"},
                 everyRow([&](const odbc::ResultSet& row) {
        CtiDBAccessDorvaneServerEntry server;
        // The member id is left empty because these rows are servers and not memberships.
        // DeleteZQGroupMember, given a real member pkid, therefore does not match them.
        server.ZQName = serverIdentifier(row.getString("ZQName"));
        server.nodeId = getUnsigned(row, "ZQNodeID");
        entry.server.push_back(server);
        traceText(CtiTrace, Level::Detailed,
                  "DbAccess::ReadAllDorvaneGroup All Dorvanes ZqGrpMemName=" + text(server.ZQName));
    }));
}

bool CTIDevicePoolCache::ReadAllDorvaneGroups()
{
    const char* const name = "CTIDevicePoolCache::ReadAllDorvaneGroups";
    traceText(CtiTrace, Level::Error, name);
    mDorvaneGroup.clear();
    // The rows are collected first and grouped afterwards: closing a group takes a look at the
    // next row, and the full server list needs a query of its own, which runs once this one is
    // done.
    std::vector<CtiDBAccessZQGroupServerEntryQueryResult> rows;
    const bool read = runFillQuery(CtiTrace, name, kGroupsQuery, QueryTrace::Standard,
                                   {"CTIDevicePoolCache::::ReadAllDorvaneGroups - ERROR SQLException - ",
                                    "CTIDevicePoolCache::::ReadAllDorvaneGroups - Unknown Exception"},
                                   everyRow([&](const odbc::ResultSet& row) {
        rows.push_back({row.getString("ZQGrouppkid"), row.getString("ZQGroupMemberpkid"), row.getString("ZQGroupName"),
                        serverIdentifier(row.getString("ZQName")), getUnsigned(row, "ZQNodeID")});
        // Refers into the vector, which is fine up to the next push_back, and that comes with the
        // next row.
        const auto& r = rows.back();
        traceText(CtiTrace, Level::Detailed,
                  "DbAccess::ReadAllDorvaneGroup Adding to the query result ZqGrpPkid=" + r.zqGroupID +
                      " ZqGrpName=" + r.zqGroupName + " ZqGrpMemPkid=" + r.id + " ZqGrpMemName=" + text(r.ZQName));
    }));
    if (read) {
        // Read once ahead of the loop and copied into each group that turns out to be empty, so
        // the number of queries does not grow with the number of such groups.
        CtiDBAccessDorvaneGroupEntry everyServer;
        ReadAllDorvanes(everyServer);
        std::vector<CtiDBAccessDorvaneServerEntry> current;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // An empty member pkid marks the row that the outer join made for a group without
            // members. It adds no server, so current stays empty and the fallback below applies.
            if (!r.id.empty()) {
                current.push_back({r.id, r.ZQName, r.nodeId});
                traceText(CtiTrace, Level::Detailed,
                          "DbAccess::ReadAllDorvaneGroup Added Server ZqGrpPkid= " + r.zqGroupID + " ZqGrpMemPkid= " +
                              r.id + " ZqName= " + text(r.ZQName) + " ZqNodeId= " + std::to_string(r.nodeId));
            }
            // A group is closed at its last row, when the next row belongs to another group or
            // there is none. With rows A, A, B the first is passed over, the second stores A with
            // two servers, and the third stores B. Rows of one group that were not adjacent would
            // overwrite each other.
            if (i + 1 < rows.size() && rows[i + 1].zqGroupID == r.zqGroupID) continue;
            if (current.empty()) {
                CtiDBAccessDorvaneGroupEntry fallback = everyServer;
                fallback.noEntriesInGroup = true;
                mDorvaneGroup[r.zqGroupID] = fallback;
                traceText(CtiTrace, Level::Detailed, "DbAccess::ReadAllDorvaneGroup Empty Group changed to all ZQ's");
            } else {
                mDorvaneGroup[r.zqGroupID] = {r.zqGroupID, current, false};
            }
            // Starts the next group empty; otherwise it would inherit the servers of this one.
            current.clear();
        }
    }
    traceReturned(CtiTrace, "CTIDevicePoolCache::::ReadAllDorvaneGroups", read);
    return read;
}

bool CTIDevicePoolCache::ReadDefaultDorvaneGroup()
{
    const char* const name = "CTIDevicePoolCache::ReadDefaultDorvaneGroup";
    traceText(CtiTrace, Level::Detailed, name);
    // Emptied first, so that an old default does not stay in use when no group is marked any more.
    mDefaultDorvaneGroup.clear();
    bool found = false;
    runFillQuery(CtiTrace, name, kDefaultGroupQuery, QueryTrace::Standard,
                 {"dBProcs::ReadDefaultDorvaneGroup - ERROR SQLException - ",
                  "dBProcs::ReadDefaultDorvaneGroup - Unknown Exception"},
                 [&](const odbc::ResultSet& row) {
        mDefaultDorvaneGroup = row.getString("pkid");
        found = true;
        // Returning false ends the reading after the first row: if several groups are marked as
        // default, the first one delivered is taken.
        return false;
    });
    traceText(CtiTrace, Level::Detailed, "dBProcs::ReadDefaultDorvaneGroup DefDorvaneGroup=" + mDefaultDorvaneGroup);
    return found;
}

// ---- Servers of a pool -----------------------------------------------------------

bool CTIDevicePoolCache::GetServerAndNodeFromDevicePool(const CTIDB_PkID& poolPkid, ServerList& servers,
                                                        NodeList& nodes) const
{
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << "CTIDevicePoolCache::GetServerAndNodeFromDevicePool devPoolPkid=" << poolPkid; });
    // Both arrays are blanked before anything can return, so the caller finds defined values after
    // a false result too.
    for (int i = 0; i < kPoolServers; ++i) {
        servers[i] = ServerIdentifier();
        nodes[i] = 0;
    }
    // An empty pool pkid is a valid question with an empty answer and gives true. False is kept
    // for a pool whose group cannot be found.
    if (poolPkid.empty()) {
        traceText(CtiTrace, Level::Detailed, "DbAccess::GetServerAndNodeFromDevicePool devicePoolPkId is empty");
        return true;
    }
    std::string groupPkid;
    auto pool = mDevicePoolPkIdToDevicePoolInfo.find(poolPkid);
    if (pool != mDevicePoolPkIdToDevicePoolInfo.end()) groupPkid = pool->second.dorvaneGroup;
    // The default covers both an unknown pool and a pool without a group. It does not cover a
    // group pkid that is set but missing from mDorvaneGroup: that returns false below.
    if (groupPkid.empty()) groupPkid = mDefaultDorvaneGroup;
    if (groupPkid.empty()) return false;
    auto group = mDorvaneGroup.find(groupPkid);
    if (group == mDorvaneGroup.end()) return false;
    const auto& list = group->second.server;
    // Bounded by the list and by the arrays: with five places, a group of seven servers yields its
    // first five, and a group of two leaves the last three blank.
    for (size_t i = 0; i < list.size() && i < kCtiPoolNodes; ++i) {
        servers[i] = list[i].ZQName;
        // A server without a name ends the answer. The test stands before the node is stored, so
        // this place keeps node 0 and matches the blank places after it.
        if (list[i].ZQName.name().empty()) break;
        nodes[i] = list[i].nodeId;
    }
    return true;
}

// ---- Changes ----------------------------------------------------------------------

bool CTIDevicePoolCache::InsertOrUpdateDevicePool(CtiDbChangeDevicePoolUpdatedNotify notice)
{
    const CtiDBAccessDevicePool pool{notice.mDevicePoolPkId.c_str(), notice.mDevicePoolName.c_str(),
                                     notice.mZQGroupPkId.c_str()};
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::InsertOrUpdateDevicePool devPoolPkid=" + pool.id);
    // operator[] serves both cases, since it creates a missing entry and overwrites a present one.
    // The whole record is replaced, so an empty field in the notice empties the cached one.
    mDevicePoolPkIdToDevicePoolInfo[pool.id] = pool;
    return true;
}

bool CTIDevicePoolCache::DeleteDevicePool(const CTIDB_PkID& poolPkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::DeleteDevicePool devPoolPkid=" + poolPkid);
    if (!mDevicePoolPkIdToDevicePoolInfo.eraseIt(poolPkid)) return false;
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::DeleteDevicePoolDevicePoolPkid=" + poolPkid + " removed");
    return true;
}

// Pools that name the group are not touched. They keep its pkid, and
// GetServerAndNodeFromDevicePool returns false for them until the group is back or the pool is
// updated; it does not turn to the default group.
bool CTIDevicePoolCache::DeleteZQGroup(const std::string& groupPkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::DeleteZQGroup zqGroupPkid=" + groupPkid);
    if (!mDorvaneGroup.eraseIt(groupPkid)) return false;
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::DeleteZQGroup ZQ GroupPkid=" + groupPkid + " removed");
    return true;
}

// The caller gives just the member's pkid, so the lists of all groups are searched. The result is
// true when at least one entry was removed.
bool CTIDevicePoolCache::DeleteZQGroupMember(const std::string& memberPkid)
{
    traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::DeleteZQGroupMember zqGroupMemPkid=" + memberPkid);
    bool found = false;
    for (auto& [pkid, group] : mDorvaneGroup) {
        // erase_if removes matches in place, keeps the order of the rest and returns how many it
        // removed; 0 means the member is not in this group.
        if (std::erase_if(group.server, [&](const CtiDBAccessDorvaneServerEntry& s) { return s.id == memberPkid; }) ==
            0)
            continue;
        found = true;
        traceText(CtiTrace, Level::Detailed,
                  "CTIDevicePoolCache::DeleteZQGroupMember ZQ GroupMemberPkid=" + memberPkid + " removed");
    }
    return found;
}

// A negative priority puts the member first: it counts as 0.
bool CTIDevicePoolCache::InsertZQGroupMember(const std::string& memberPkid, const std::string& groupPkid,
                                             const std::string& serverPkid, int priority,
                                             const std::string& serverName, int nodeId)
{
    traceText(CtiTrace, Level::Detailed,
              "CTIDevicePoolCache::InsertZQGroupMember zqGrpMemPkid=" + memberPkid + " zqGroupPkid=" + groupPkid +
                  " zqPkid=" + serverPkid + " priority=" + std::to_string(priority) + " nodeName=" + serverName +
                  " nodeId=" + std::to_string(nodeId));
    // The cast through unsigned keeps a negative node id within the width of an int. Where int has
    // 32 bits and long has 64, -1 becomes 4294967295 and is not widened to 64 one-bits.
    const CtiDBAccessDorvaneServerEntry entry{memberPkid, serverIdentifier(serverName),
                                              static_cast<unsigned long>(static_cast<unsigned>(nodeId))};
    // The change is made on a copy that is stored at the end. For a group not cached yet the copy
    // starts empty, so a member can arrive before its group and creates it.
    CtiDBAccessDorvaneGroupEntry group;
    auto cached = mDorvaneGroup.find(groupPkid);
    if (cached != mDorvaneGroup.end()) {
        group = cached->second;
        // The first real member replaces the full server list. If the list were kept, the group
        // would go on being served by servers that are not its members. Clearing the flag makes
        // the next insert add to the list.
        if (group.noEntriesInGroup) {
            group.server.clear();
            group.noEntriesInGroup = false;
            traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::InsertZQGroupMember Clear all ZQ's");
        } else {
            traceText(CtiTrace, Level::Detailed, "CTIDevicePoolCache::InsertZQGroupMember No need to clear ZQ's");
        }
    }
    // Needed for a new group and also for one that held the full list, whose zqGroupID was left
    // empty.
    group.zqGroupID = groupPkid;
    if (priority < 0) {
        traceText(CtiTrace, Level::Error,
                  "CTIDevicePoolCache::InsertZQGroupMember - negative priority " + std::to_string(priority) +
                      " taken as 0 for zqGrpMemPkid=" + memberPkid);
        priority = 0;
    }
    // Priority is used as a position in the list. With three servers, priority 1 puts the new one
    // between the first and the second, and 3 or more appends it. The negative case has to be
    // settled before this cast, since -1 as size_t is huge and would send the member to the end.
    const bool inserted = static_cast<size_t>(priority) < group.server.size();
    group.server.insert(inserted ? group.server.begin() + priority : group.server.end(), entry);
    traceText(CtiTrace, Level::Detailed,
              std::string("CTIDevicePoolCache::InsertZQGroupMember") + (inserted ? " Inserted" : " Added") +
                  " NodeName=" + serverName + " NodeId=" + std::to_string(nodeId) + " Priority=" +
                  std::to_string(priority) + " ZQGroupPkid=" + groupPkid + " ZQGroupMemberPkid=" + memberPkid);
    mDorvaneGroup[groupPkid] = group;
    return true;
}

// ---- Reads and dump -----------------------------------------------------------------

bool CTIDevicePoolCache::GetDevicePool(const CTIDB_PkID& poolPkid, CtiDBAccessDevicePool& out) const
{
    return mDevicePoolPkIdToDevicePoolInfo.findValue(poolPkid, out);
}

bool CTIDevicePoolCache::GetGroup(const std::string& groupPkid, CtiDBAccessDorvaneGroupEntry& out) const
{
    // Hands out the entry as cached: for a group without members that is the full server list with
    // noEntriesInGroup set.
    return mDorvaneGroup.findValue(groupPkid, out);
}

void CTIDevicePoolCache::Print(const std::string& fileName) const
{
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return;
    out << " Printing CTIDevicePoolCache ..." << std::endl;
    for (const auto& [pkid, pool] : mDevicePoolPkIdToDevicePoolInfo)
        out << pool.id << "  " << pool.name << "  " << pool.dorvaneGroup << std::endl;
    out << std::endl;
    // Servers appear in list order, which is the order in which they are handed out. In a group
    // that holds the full list the member pkid is empty, so its lines start with the tab and a
    // comma.
    for (const auto& [pkid, group] : mDorvaneGroup) {
        out << pkid << std::endl;
        for (const CtiDBAccessDorvaneServerEntry& s : group.server)
            out << "\t" << s.id << ", " << text(s.ZQName) << ", " << s.nodeId << std::endl;
        out << std::endl;
    }
    out << std::endl << std::endl << " Size of DP Cache = " << sizeof(*this) << std::endl;
}
