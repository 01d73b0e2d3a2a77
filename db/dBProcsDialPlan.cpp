// Partitions, pickup groups, call-park numbers and application dial rules.

#include "db/dBProcs.h"

namespace {
// The dial-rule kind the server reads.
constexpr int kApplicationDialRule = 1;
}  // namespace

// Looks up the one row with this key through readOneText. The output is cleared first, so text
// left in it by an earlier call cannot pass for the partition's name when the lookup fails.
bool dBProcs::RoutePartitionPkidToName(const std::string& pkid, std::string& name)
{
    name.clear();
    const char* const procedure = "dBProcs::RoutePartitionPkidToName";
    const bool found = runProcedure(procedure, [&] {
        return readOneText(procedure, "SELECT name FROM routepartition WHERE pkid = ?", pkid, "name", name);
    });
    traceDetail("dBProcs::RoutePartitionPkidTOName -  Partition Name" + name + " Pkid=" + pkid);
    return found;
}

// The reverse lookup, which updateForwardRecord and UpdateMWRecord use to turn a partition name
// into the key their statements need. A false result must stop such a caller, because an empty key
// or name stands for "no partition" there.
bool dBProcs::RoutePartitionNameToPkid(const std::string& name, std::string& pkid)
{
    pkid.clear();
    const char* const procedure = "dBProcs::RoutePartitionNameToPkid";
    const bool found = runProcedure(procedure, [&] {
        // my_lower is applied to the column and to the parameter alike, so both sides are compared
        // in the same form.
        return readOneText(procedure, "SELECT pkid FROM routepartition WHERE my_lower(name) = my_lower(?)", name,
                           "pkid", pkid);
    });
    traceDetail("dBProcs::RoutePartitionNameToPkid -  Partition Name" + name + " Pkid=" + pkid);
    return found;
}

// Returns true when the group's number was found. The partition can be empty even then, because
// routepartition is outer-joined and a number need not have one.
bool dBProcs::PickupGroupDNPartFromPkid(const std::string& pickupGroupPkid, std::string& dn, std::string& partition)
{
    partition.clear();
    const bool found = runProcedure("dBProcs::PickupGroupDNPartFromPkid", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // The condition on pg.pkid drops the numbers for which the outer join found no pickup
        // group, so just the pickup number of the requested group remains.
        auto stmt = c.prepareStatement(
            "SELECT np.dnorpattern AS dn, rp.name AS rp FROM numplan np"
            " LEFT OUTER JOIN pickupgroup pg ON pg.fknumplan_pickup = np.pkid"
            " LEFT OUTER JOIN routepartition rp ON rp.pkid = np.fkroutepartition WHERE pg.pkid = ?");
        stmt->setString(1, pickupGroupPkid);
        traceQuery("dBProcs::PickupGroupDNPartFromPkid", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (!rs || !rs->next()) return false;
        dn = rs->getString("dn");
        partition = rs->getString("rp");
        return true;
    });
    traceDetail("dBProcs::PickupGroupDNPartFromPkid -  PGDN=" + dn + " Partition=" + partition);
    return found;
}

// Rows are appended to what the list already holds, and count is the size of the whole list: two
// entries passed in and three rows read give 5.
bool dBProcs::ReadCallParkRec(std::list<ParkDNInfo>& parks, int32_t& count)
{
    const bool read = runProcedure("dBProcs::ReadCallParkRec", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const std::string query =
            "SELECT N.DNOrPattern AS NPDNOrPattern, ZQ.CtiID AS ZQCtiID, C.CtiID AS UniqueID, RP.name AS fPartition"
            " FROM NumPlan N INNER JOIN Dorvane ZQ ON N.fkDorvane = ZQ.pkid"
            " LEFT OUTER JOIN RoutePartition RP ON N.fkRoutePartition = RP.pkid"
            " INNER JOIN CallPark C ON C.fkNumPlan = N.pkid";
        traceDetail("dBProcs::ReadCallParkRec - SQL Query" + query);
        dbl::XResultSetPtr rs = c.executeQuery(query);
        // A null result set is treated like an empty one, so the call still succeeds and adds
        // nothing.
        while (rs && rs->next()) {
            ParkDNInfo park;
            park.nodeId = static_cast<SdlNodeId>(rs->getLong("zqctiid"));
            park.parkDN = rs->getString("npdnorpattern").c_str();
            park.partition = rs->getString("fpartition").c_str();
            park.uniqueIdentifiers = static_cast<uint32_t>(rs->getLong("UniqueID"));
            parks.push_back(park);
        }
        count = static_cast<int32_t>(parks.size());
        traceDetail("OutSide While dBProcs::ReadCallParkRec- DNCount= " + std::to_string(static_cast<uint32_t>(count)));
        return true;
    });
    // A read that breaks off after some rows leaves a partial list. It is emptied together with
    // count, so both agree and the caller sees no half-read data.
    if (!read) {
        parks.clear();
        count = 0;
    }
    return read;
}

// The empty lambda stands where updateQLMXtables passes its rollback; a plain read has nothing to
// undo.
bool dBProcs::ReadADRRecordsFromDB(std::vector<CtiADRInfo>& rules)
{
    return runProcedureWith("dBProcs::ReadADRRecordsFromDB - SQL Exception",
                            "dBProcs::ReadADRRecordsFromDB - Unknown Exception", [] {}, [&] {
        // The sort order matters to the caller: the vector keeps it, so a rule with priority 1
        // stands before one with priority 2.
        const std::string query =
            "SELECT pkid, name, numbeginwith, numofdigits, digitsremoved, prefix, priority FROM applicationdialrule"
            " WHERE tkapplicationdialrule = " + std::to_string(kApplicationDialRule) + " ORDER BY priority ASC";
        traceQuery("dBProcs::ReadADRRecordsFromDB", query);
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = c.executeQuery(query);
        // Cleared after the query has run. If connecting or querying throws, this line is not
        // reached and the rules from the previous read stay in place.
        rules.clear();
        while (rs && rs->next()) {
            CtiADRInfo rule;
            rule.mPkid = rs->getString("pkid").c_str();
            rule.mNumDigitsToMatch = rs->getInt("numofdigits");
            rule.mNumDigitsToRemove = rs->getInt("digitsremoved");
            rule.mPriority = rs->getInt("priority");
            rule.mName = rs->getString("name");
            rule.mNumBeginWith = rs->getString("numbeginwith");
            rule.mPrefix = rs->getString("prefix");
            rules.push_back(rule);
        }
        return true;
    });
}
