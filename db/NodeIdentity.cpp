// Which node of the cluster this is: its ProcessNode row found from the
// local host's names, and its call-control server row.

#include "db/dBProcs.h"

dbl::XResultSetPtr dBProcs::queryRows(dbl::Connector& c, const char* qualifiedName, const std::string& sql,
                                     std::initializer_list<Bound> values)
{
    auto stmt = c.prepareStatement(sql);
    int index = 1;
    for (const Bound& v : values) {
        if (v.isInt)
            stmt->setInt(index++, v.number);
        else
            stmt->setString(index++, v.text);
    }
    traceQuery(qualifiedName, *stmt);
    return c.executeQuery(stmt);
}

bool dBProcs::nodeRowFound(const std::string& hostName, std::string& name, std::string& pkid)
{
    // A failed lookup ends only itself; the next name is still tried.
    QueryForNodeNameAndPkid(hostName, name, pkid);
    return !name.empty();
}

bool dBProcs::ReadCurrentNodeName(std::string& name, std::string& pkid)
{
    name.clear();
    pkid.clear();
    auto configuredLine = [&] {
        traceLine(false, [&](CtiLogStream& t) {
            t << "dBProcs::ReadCurrentNodeName - DB Configured " << "Nodename=" << name << " Pkid=" << pkid;
        });
    };
    bool found = nodeRowFound(GetLocalFQDNSName(), name, pkid);
    if (!found) {
        found = nodeRowFound(GetLocalHostName(), name, pkid);
        if (!found) {
            found = nodeRowFound(GetLocalIPAddress(), name, pkid);
            configuredLine();
        }
    }
    configuredLine();
    return found;
}

bool dBProcs::QueryForNodeNameAndPkid(const std::string& hostName, std::string& name, std::string& pkid)
{
    static const char* const kName = "dBProcs::QueryForNodeNameAndPkid";
    name.clear();
    pkid.clear();
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName, "SELECT pkid, Name FROM ProcessNode WHERE my_lower(Name) = my_lower(?)", {hostName});
        const bool found = rs->next();
        if (found) {
            name = rs->getString("Name");
            pkid = rs->getString("pkid");
        }
        traceLine(false, [&](CtiLogStream& t) { t << kName << " Nodename=" << name << " Pkid=" << pkid; });
        return found;
    });
}

std::string dBProcs::GetLocalFQDNSName()
{
    std::string name = startup().nodeName();
    std::string official;
    if (!name.empty() && name.find('.') == std::string::npos && startup().officialName(name, official) &&
        !official.empty())
        name = official;
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs::GetLocalFQDNSName - LocalFQDNName=" << name; });
    return name;
}

std::string dBProcs::GetLocalHostName()
{
    std::string name = startup().nodeName();
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs - GetLocalHostName=" << name; });
    return name;
}

std::string dBProcs::GetLocalIPAddress()
{
    std::string address;
    startup().ipv4Address(startup().nodeName(), address);
    traceLine(false, [&](CtiLogStream& t) { t << "dBProcs - GetLocalIPAddress=" << address; });
    return address;
}

bool dBProcs::ReadNodeIdAndZQId()
{
    static const char* const kName = "dBProcs::ReadNodeIdAndZQId";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName, "SELECT pkid, CtiID FROM Dorvane WHERE fkProcessNode = ?", {mHostPkid});
        const bool found = rs->next();
        if (found) {
            mDorvxID = rs->getString("pkid");
            mNodeId = rs->getInt("CtiID");
        }
        traceLine(false, [&](CtiLogStream& t) {
            t << "dBProcs - ReadNodeIdAndZQId - DorvxId=" << mDorvxID << " NodeId=" << mNodeId;
        });
        return found;
    });
}

bool dBProcs::ReadDorvaneInfo(const std::string& dorvanePkid, std::string& nodeName, int32_t& ctiId)
{
    static const char* const kName = "dBProcs::ReadDorvaneInfo";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(
            c, kName,
            "SELECT ProcessNode.Name AS ProcessNodeName, Dorvane.CtiID AS DorvaneCtiID FROM Dorvane "
            "JOIN ProcessNode ON Dorvane.fkProcessNode = ProcessNode.pkid WHERE Dorvane.pkid = ?",
            {dorvanePkid});
        if (!rs->next()) return false;
        nodeName = rs->getString("ProcessNodeName");
        ctiId = rs->getInt("DorvaneCtiID");
        return true;
    });
}

bool dBProcs::GetNodeCtiId(const std::string& nodePkid, int32_t& ctiId)
{
    static const char* const kName = "dBProcs::GetNodeCtiId";
    return runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName, "SELECT CtiID FROM Dorvane WHERE fkProcessNode = ?", {nodePkid});
        if (!rs->next()) return false;
        ctiId = rs->getInt("CtiID");
        return true;
    });
}
