// Device pools and their call-control groups: a pool's node list in
// priority order, the pools of a group, the devices of a pool.

#include "db/dBProcs.h"

namespace {
// Devices whose model offers this feature are the ones the server handles.
constexpr int kCtiSupportedFeature = 15;
}  // namespace

bool dBProcs::ReadDevicePoolsUsingZQGroup(const CCtiApiString_CaseSensitive<40u>& groupPkid,
                                          std::vector<CCtiApiString_CaseSensitive<40u>>& pools)
{
    traceDetail(std::string("dBProcs::ReadDevicePoolsUsingZQGroup DorvxGroupPkid=") + groupPkid.c_str());
    return runProcedure("dBProcs::ReadDevicePoolsUsingZQGroup", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement("SELECT pkid AS DevicePoolPkid FROM devicepool WHERE fkdorvanegroup = ?");
        stmt->setString(1, groupPkid.c_str());
        traceDetail("dBProcs::ReadDevicePoolsUsingZQGroup - SQL Query  " + stmt->traceText());
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        while (rs && rs->next()) pools.emplace_back(rs->getString("DevicePoolPkid").c_str());
        return true;
    });
}

namespace {

// The pool's call-control servers in priority order, into the node list.
void readPoolNodes(dBProcs& procs, const CCtiApiString_CaseSensitive<40u>& poolPkid, dBProcs::PoolNodeList& nodes)
{
    dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement(
        "SELECT dp.pkid AS DevicePoolPkid, m.pkid AS ZQGroupMemberpkid, m.priority AS ZQGroupMemberPriority,"
        " z.ctiid AS ZQNodeID FROM devicepool dp"
        " JOIN dorvanegroupmember m ON m.fkdorvanegroup = dp.fkdorvanegroup"
        " JOIN dorvane z ON m.fkdorvane = z.pkid"
        " WHERE dp.pkid = ? ORDER BY m.priority ASC, m.pkid ASC");
    stmt->setString(1, poolPkid.c_str());
    procs.traceQuery("ReadDevicePoolConfig", *stmt);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    int filled = 0;
    while (rs && rs->next()) {
        if (filled == dBProcs::kMaxPoolNodes) {
            procs.traceError(std::string("ReadDevicePoolConfig - more than ") + std::to_string(dBProcs::kMaxPoolNodes) +
                             " call-control servers in the group of pool " + poolPkid.c_str() + "; the rest left out");
            break;
        }
        nodes[filled++] = rs->getInt("ZQNodeID");
    }
}

}  // namespace

bool dBProcs::ReadDevicePoolConfig(const CCtiApiString_CaseSensitive<40u>& poolPkid, PoolNodeList& nodes)
{
    traceDetail(std::string("dBProcs::ReadDevicePoolConfig DevicePoolPkid=") + poolPkid.c_str());
    return runProcedure("dBProcs::ReadDevicePoolConfig", [&] {
        readPoolNodes(*this, poolPkid, nodes);
        return true;
    });
}

bool dBProcs::ReadDevicePoolConfigAndAffectedDevices(const CCtiApiString_CaseSensitive<40u>& poolPkid,
                                                     PoolNodeList& nodes,
                                                     std::vector<CCtiApiString_CaseInSensitive<128u>>& devices)
{
    traceDetail(std::string("dBProcs::ReadDevicePoolConfigAndAffectedDevices DevicePoolPkid=") + poolPkid.c_str());
    return runProcedure("dBProcs::ReadDevicePoolConfigAndAffectedDevices", [&] {
        readPoolNodes(*this, poolPkid, nodes);
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(
            "SELECT d.name AS DName FROM device d WHERE d.fkdevicepool = ?"
            " AND d.tkmodel IN (SELECT tkmodel FROM productsupportsfeature WHERE tksupportsfeature = ?)"
            " AND d.tkdeviceprofile = 0");
        stmt->setString(1, poolPkid.c_str());
        stmt->setInt(2, kCtiSupportedFeature);
        traceQuery("ReadAllDevicesUsingDevicePool", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        while (rs && rs->next()) devices.emplace_back(rs->getString("DName").c_str());
        return true;
    });
}
