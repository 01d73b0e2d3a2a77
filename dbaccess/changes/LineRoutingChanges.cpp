// Forwarding search spaces, partitions, pickup groups of lines and the
// application dial rules, kept current in the cache.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";

// "NULL" in a search-space column is no search space.
std::string searchSpace(const std::string& value)
{
    // Just the exact text "NULL" is replaced; a pkid or an already empty value passes through
    // unchanged.
    return value == "NULL" ? std::string() : value;
}
}  // namespace

// Compares the two forwarding search spaces separately and gathers the differences into one
// notice. Anything but an update is refused with false; an update that changes neither space
// returns true and sends nothing.
bool CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    if (action != "U") {
        error(kHandler, " ERROR incorrect Change Action ", action);
        return false;
    }
    const std::string line = change.getNewValue("fknumplan");
    const std::string oldCfa = change.getOldValue("fkcallingsearchspace_cfa");
    const std::string newCfa = change.getNewValue("fkcallingsearchspace_cfa");
    const std::string oldScfa = change.getOldValue("fkcallingsearchspace_scfa");
    const std::string newScfa = change.getNewValue("fkcallingsearchspace_scfa");
    detailed("CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic Update", " Pkid=", line, " OldCFwdCSS=", oldCfa,
             " NewCFwdCSS=", newCfa, " OldCFwdsCSS=", oldScfa, " NewCFwdsCSS=", newScfa);
    CtiDbLineInfoChangedNotify notice;
    // A reference into the notice, so setting a flag below changes what is sent.
    LineInfoChangedFlags& flags = notice.mLineInfoChangedFlags;
    // The raw texts are compared and the new one is normalized afterwards. Going from a pkid to
    // "NULL" therefore sets the flag and sends an empty search space, which tells the receiver
    // that the space was cleared.
    if (oldCfa != newCfa) {
        notice.mLinePkid = line.c_str();
        notice.mLineCallFwdCSS = searchSpace(newCfa).c_str();
        flags.mbCallFwdCSSChanged = true;
    }
    if (oldScfa != newScfa) {
        // Set in both branches, since either change alone is enough to send the notice and it
        // needs the line's key.
        notice.mLinePkid = line.c_str();
        notice.mLineCallFwdsCSS = searchSpace(newScfa).c_str();
        flags.mbCallFwdsCSSChanged = true;
    }
    // When both spaces changed, one notice carries both values and both flags.
    if (flags.mbCallFwdCSSChanged || flags.mbCallFwdsCSSChanged)
        send(notice, kCacheProcess);
    return true;
}

// Every update is passed on with pkid and new name; no comparison with the old image is made, so
// an update of some other column sends the name again. Other actions return false.
bool CTIDbChangeNotify::ProcessDbChangeForRoutePartition(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForRoutePartition";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    if (action != "U") {
        detailed(kHandler, " unprocessed Change Action ", action);
        return false;
    }
    const std::string pkid = change.getNewValue("pkid");
    const std::string name = change.getNewValue("name");
    detailed("CTIDbChangeNotify::ProcessDbChangeForRoutePartition Update", " Pkid=", pkid, " part=", name);
    CtiDbPartitionChangedNotify notice;
    notice.mPartitionPkid = pkid.c_str();
    notice.mPartition = name.c_str();
    send(notice, kCacheProcess);
    return true;
}

// An insert puts a line into a pickup group and a delete takes it out; an update is not processed
// and returns false. Both cases end in sendLineInfoChangeNotifyForPG and differ in the number and
// partition they pass.
bool CTIDbChangeNotify::ProcessDbChangeForPGLineMap(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForPGLineMap";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    std::string line, group;
    if (action == "I") {
        line = change.getNewValue("fknumplan_line");
        group = change.getNewValue("fkpickupgroup");
        std::string number, partition;
        // The record names the group by pkid only, while the notice carries its number and
        // partition, so they are looked up first. If that fails, no notice is sent and the result
        // is false.
        if (!mDb.PickupGroupDNPartFromPkid(group, number, partition))
            return false;
        CCtiApiCtiLineDir dn;
        dn = number.c_str();
        CCtiApiPartition part;
        part = partition.c_str();
        sendLineInfoChangeNotifyForPG(line, dn, part);
    } else if (action == "D") {
        line = change.getOldValue("fknumplan_line");
        group = change.getOldValue("fkpickupgroup");
        // Empty number and partition stand for no group. The group's pkid is used for the trace
        // alone.
        sendLineInfoChangeNotifyForPG(line, CCtiApiCtiLineDir(), CCtiApiPartition());
    } else {
        detailed(kHandler, " unprocessed Change Action ", action);
        return false;
    }
    detailed("CTIDbChangeNotify::ProcessDbChangeForPGLineMap Update", " LinePkid=", line, " PGPkid=", group);
    return true;
}

void CTIDbChangeNotify::sendLineInfoChangeNotifyForPG(const std::string& line, CCtiApiCtiLineDir number,
                                                      CCtiApiPartition partition)
{
    CtiDbLineInfoChangedNotify notice;
    notice.mLinePkid = line.c_str();
    notice.mPickupGroupDN = number;
    notice.mPickupGroupPartition = partition;
    // Set for joining and leaving alike; without it, the empty fields of a removal could not be
    // told from fields that were never filled.
    notice.mLineInfoChangedFlags.mbPickupGroupInfoChanged = true;
    detailed(" mLinePkid - ", notice.mLinePkid.c_str(), " mPickupGroupDN - ", number.c_str(),
             " mPickupGroupPartition - ", partition.c_str());
    send(notice, kCacheProcess);
}

// Whatever the action, the full list of rules is read again and sent as a whole, so the receiver
// need not merge single changes. The pkid and name from the record serve the trace only.
bool CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule";
    const std::string action = change.getValue("action");
    detailed(kHandler, " ChangeAction= ", action);
    if (action != "I" && action != "U" && action != "D")
        return false;
    const bool gone = action == "D";
    CCtiApiPKID pkid;
    pkid = (gone ? change.getOldValue("pkid") : change.getNewValue("pkid")).c_str();
    const std::string name = gone ? change.getOldValue("name") : change.getNewValue("name");
    std::vector<CtiADRInfo> rules;
    // A failed read sends no list at all, rather than an empty one, and the change counts as
    // handled.
    if (!mDb.ReadADRRecordsFromDB(rules))
        return true;
    detailed("CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule:", " Pkid=", pkid.c_str(), " Name=", name,
             " TotalADRs=", static_cast<unsigned long>(rules.size()));
    CtiDbADRChangedNotify notice;
    // The count must be taken before the list is moved into the notice on the next line, because
    // rules can no longer be relied on to hold its entries after that.
    notice.mCount = static_cast<uint32_t>(rules.size());
    notice.mADRInfoList = std::move(rules);
    send(notice, kCacheProcess);
    return true;
}
