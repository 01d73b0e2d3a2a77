/*
 * Turns a changed row of the number plan into notices for the processes that keep lines, pickup
 * groups and park numbers. The entry point picks the image to read by action: new values for an
 * insert, old for a delete, both for an update. Pickup groups are split off on update and delete
 * and end there; other rows pass through a shared last step, which separates park numbers from
 * ordinary lines. Everything goes out through a NumPlanSink, which also looks up partition names,
 * so the decisions do not depend on the database or the signal transport.
 */
#include "dbaccess/changes/NumPlanChanges.h"

#include <cctype>

#include "db/dBProcs.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsZQStation.h"

namespace dbaccess {

namespace {
constexpr const char* kPickupMgr = "CTIPickupMgr";
constexpr const char* kCacheProcess = "CTIDbAccess";
constexpr const char* kDeviceLineMgr = "CTIDeviceLineMgr";
constexpr const char* kManager = "Plexor";
constexpr const char* kParkMgr = "CTICallParkManager";
constexpr const char* kNull = "NULL";
constexpr unsigned kPickupGroupUsage = 4;

const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForNumPlan";

// Writes one trace line at error or detailed level. Both level switches are cleared afterwards, so
// that a later writer to the same stream does not inherit them.
template <class... Parts>
void line(CtiLogStream& t, bool error, const Parts&... parts)
{
    t.mSdiTraceError = error;
    t.mSdiTraceDetailed = !error;
    (t << ... << parts);
    WriteTraceToFile(t);
    t.mSdiTraceError = false;
    t.mSdiTraceDetailed = false;
}

std::string noNull(std::string s) { return s == kNull ? std::string() : s; }

// Decimal after leading blanks, up to the first other character; a text
// that is not wholly a number is traced and its prefix used.
unsigned readUInt(const std::string& text, CtiLogStream& t, const char* column)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // Wider than the result so that overflow can be seen. The loop stops once the value passes
    // 0xFFFFFFFF; the largest value it can reach is 4294967295 * 10 + 9, which fits easily in 64
    // bits. "4294967296" thus comes back as 4294967295.
    uint64_t value = 0;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value <= 0xFFFFFFFFu)
        value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    // "12a" is traced and yields 12. An empty text is not traced and yields 0.
    if (at != text.size() && !text.empty())
        line(t, true, "CTIDbChangeNotify::getUInt - not a number in ", column);
    if (at == digits) return 0;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(value);
}

bool isParkNumber(const std::string& server) { return !server.empty() && server != kNull; }

// What the three actions gather for commonTail. The defaults matter on a delete, which leaves
// allow empty and both policies at 0, so neither a restriction nor a policy notice is sent. The
// result member applies to ordinary lines only.
struct Tail {
    std::string action, number, pkid, server, allow;
    unsigned oldPolicy = 0, newPolicy = 0;
    bool result = true;
};

// Last step for all rows that are not handled as a pickup group change. It sends the restriction
// first, then splits: an ordinary line may get a policy notice and returns the caller's result,
// while a park number triggers a new read and returns true.
bool commonTail(const Tail& c, NumPlanSink& sink, CtiLogStream& t)
{
    const bool park = isParkNumber(c.server);
    if (!c.allow.empty()) {
        CtiDbChangeNotify restrict;
        restrict.szPkid = c.pkid.c_str();
        // The column allows control, the notice restricts it, hence the negation. "t" gives false
        // and "f" gives true; the emptiness test above makes reading the first character valid.
        restrict.dnRestrict = c.allow[0] != 't';
        restrict.mChangeNotifyType = DbChangeNotify_DNRestricted;
        // A park number's restriction goes to one process, a line's to the device line manager
        // and, below, to the cache as well.
        sink.send(restrict, park ? kManager : kDeviceLineMgr);
        // The line records the enumerations read carry the restriction too.
        if (!park) sink.send(restrict, kCacheProcess);
    }
    if (!park) {
        line(t, false, kHandler, "NumPlan table changed - Not a Park DN ", c.action.c_str());
        if (c.oldPolicy != c.newPolicy) {
            CtiDbLineInfoChangedNotify n;
            n.mLinePkid = c.pkid.c_str();
            n.mtkCFACSSActivationPolicy = static_cast<int32_t>(c.newPolicy);
            n.mLineInfoChangedFlags.mbActivationPolicyChanged = true;
            sink.send(n, kCacheProcess);
        }
        return c.result;
    }
    line(t, false, kHandler, " Call Park DN changed ", c.number.c_str());
    // The read is requested before the park manager is told. The notice holds nothing but its
    // type, neither number nor pkid.
    sink.requestParkNumberRead();
    CtiDbChangeNotify changed;
    changed.mChangeNotifyType = DbChangeNotify_ParkDN;
    sink.send(changed, kParkMgr);
    // Also true for a deleted park number, although onDelete has set result to false.
    return true;
}

// Old and new number and partition name go together in one notice; a delete passes the new ones
// empty. The pickup manager is told each time, the cache only when toCache is set, as the update
// does.
void pickupGroupChanged(const std::string& oldNumber, const std::string& newNumber, const std::string& oldPart,
                        const std::string& newPart, const char* action, NumPlanSink& sink, bool toCache)
{
    CtiPickupGroupUpdatedFromDbNotify n(CCtiApiCtiLineDir(oldNumber.c_str()), CCtiApiCtiLineDir(newNumber.c_str()),
                                        CCtiApiPartition(oldPart.c_str()), CCtiApiPartition(newPart.c_str()), action);
    sink.send(n, kPickupMgr);
    if (toCache) sink.send(n, kCacheProcess);
}

void policies(const CDBString& r, Tail& c, CtiLogStream& t)
{
    c.oldPolicy = readUInt(r.getOldValue("tkcfacssactivationpolicy"), t, "tkcfacssactivationpolicy");
    c.newPolicy = readUInt(r.getNewValue("tkcfacssactivationpolicy"), t, "tkcfacssactivationpolicy");
}

// The attribute notices of an updated line, in their order.
void lineAttributes(const CDBString& r, const Tail& c, const std::string& oldPart, const std::string& newPart,
                    NumPlanSink& sink)
{
    // Each attribute that differs gets a notice of its own with a single flag. Here "NULL" and an
    // empty text count as the same, so a switch between them is no change.
    const std::string newIcom = noNull(r.getNewValue("fkdevice_intercomdefault"));
    const std::string oldIcom = noNull(r.getOldValue("fkdevice_intercomdefault"));
    if (oldIcom != newIcom) {
        CtiDbLineInfoChangedNotify n;
        n.mLinePkid = c.pkid.c_str();
        n.mOldIComDefDevPkid = oldIcom.c_str();
        n.mNewIComDefDevPkid = newIcom.c_str();
        n.mLineInfoChangedFlags.mbIComDefDevChanged = true;
        sink.send(n, kCacheProcess);
    }
    const std::string newVm = r.getNewValue("fkvoicemessagingprofile");
    if (newVm != r.getOldValue("fkvoicemessagingprofile")) {
        CtiDbLineInfoChangedNotify n;
        n.mLinePkid = c.pkid.c_str();
        n.mVMProfilePkid = newVm.c_str();
        n.mLineInfoChangedFlags.mbLineAssociatedInfoChanged = true;
        sink.send(n, kCacheProcess);
    }
    // A partition change is told only for a line marked callable; an empty column counts as not
    // callable, which also avoids reading a first character that is not there.
    const std::string callable = r.getNewValue("iscallable");
    if (oldPart != newPart && (callable.empty() ? 'f' : callable[0]) == 't') {
        CtiDbLineInfoChangedNotify n;
        n.mLinePkid = c.pkid.c_str();
        n.mPartitionPkid = newPart.c_str();
        // A line that has left its partition is reported with empty pkid and name, without a
        // lookup.
        n.mPartitionName = (newPart.empty() ? std::string() : sink.partitionName(newPart)).c_str();
        n.mLineInfoChangedFlags.mbPartitionChanged = true;
        sink.send(n, kCacheProcess);
    }
}

// Either the pickup group path or the line path is taken, never both. A changed group returns
// early, without attribute, restriction or policy notices.
bool onUpdate(const CDBString& r, NumPlanSink& sink, CtiLogStream& t)
{
    Tail c;
    c.action = "U";
    c.number = r.getNewValue("dnorpattern");
    const std::string oldNumber = r.getOldValue("dnorpattern");
    c.pkid = r.getNewValue("pkid");
    c.server = r.getNewValue("fkdorvane");
    c.allow = r.getNewValue("allowcticontrolflag");
    const unsigned usage = readUInt(r.getNewValue("tkpatternusage"), t, "tkpatternusage");
    const std::string newPart = noNull(r.getNewValue("fkroutepartition"));
    const std::string oldPart = noNull(r.getOldValue("fkroutepartition"));
    // Number or partition must differ: a group going from 5000 to 5001 in the same partition is
    // told here. A pickup group with neither changed falls through and is treated like any other
    // row.
    if (usage == kPickupGroupUsage && (oldPart != newPart || oldNumber != c.number)) {
        // The group notice carries partition names, not pkids, so both sides are looked up; no
        // partition gives an empty name.
        const std::string newName = newPart.empty() ? std::string() : sink.partitionName(newPart);
        const std::string oldName = oldPart.empty() ? std::string() : sink.partitionName(oldPart);
        pickupGroupChanged(oldNumber, c.number, oldName, newName, "U", sink, true);
        line(t, false, "CTIDbChangeNotify::ProcessDbChangeForPickupGroup", " Db Change for DN ", c.number.c_str(),
             " Partition=", newName.c_str());
        return true;
    }
    policies(r, c, t);
    line(t, false, "CTIDbChangeNotify::ProcessDbChangeForNumPlan Update", " DN=", c.number.c_str(), " Pkid=",
         c.pkid.c_str(), " ZQPkid=", c.server.c_str(), " DNRes=", c.allow.c_str(), "OldtkCFACSSActivationPolicy=",
         c.oldPolicy, "NewtkCFACSSActivationPolicy=", c.newPolicy, " OldIComDefDevPkID=",
         r.getOldValue("fkdevice_intercomdefault").c_str(), " NewIComDefDevPkID=",
         r.getNewValue("fkdevice_intercomdefault").c_str());
    // Attribute notices go out before the restriction and policy notices of the shared step.
    lineAttributes(r, c, oldPart, newPart, sink);
    return commonTail(c, sink, t);
}

// Reads the old image throughout. A pickup group is reported to the pickup manager alone and
// returns true; other rows go to the shared step.
bool onDelete(const CDBString& r, NumPlanSink& sink, CtiLogStream& t)
{
    Tail c;
    c.action = "D";
    c.number = r.getOldValue("dnorpattern");
    c.pkid = r.getOldValue("pkid");
    c.server = r.getOldValue("fkdorvane");
    const unsigned usage = readUInt(r.getOldValue("tkpatternusage"), t, "tkpatternusage");
    const std::string part = r.getOldValue("fkroutepartition");
    line(t, false, kHandler, " DN=", c.number.c_str(), " Pkid=", c.pkid.c_str(), " ZQPkid=", c.server.c_str());
    const std::string partName = part == kNull ? std::string() : sink.partitionName(part);
    if (usage == kPickupGroupUsage) {
        pickupGroupChanged(c.number, "", partName, "", "D", sink, false);
        line(t, false, "CTIDbChangeNotify::ProcessDbChangeForPickupGroup", " Db Change Delete for pickupGroup with DN=",
             c.number.c_str());
        return true;
    }
    // Deleting an ordinary line therefore returns false, and no notice goes out for it from here.
    c.result = false;
    return commonTail(c, sink, t);
}
}  // namespace

// An insert has no earlier state to compare attributes with, so it goes straight to the shared
// step. An unknown action is traced as an error and returns false.
bool ProcessDbChangeForNumPlan(const CDBString& record, NumPlanSink& sink, CtiLogStream& trace)
{
    const std::string action = record.getValue("action", 0);
    line(trace, false, kHandler, " Change is ", action.c_str());
    if (action == "I") {
        Tail c;
        c.action = action;
        c.number = record.getNewValue("dnorpattern");
        c.pkid = record.getNewValue("pkid");
        c.server = record.getNewValue("fkdorvane");
        c.allow = record.getNewValue("allowcticontrolflag");
        policies(record, c, trace);
        line(trace, false, kHandler, " DN=", c.number.c_str(), " Pkid=", c.pkid.c_str(), " ZQPkid=", c.server.c_str(),
             " DNRes=", c.allow.c_str());
        return commonTail(c, sink, trace);
    }
    if (action == "U") return onUpdate(record, sink, trace);
    if (action == "D") return onDelete(record, sink, trace);
    line(trace, true, kHandler, " ERROR incorrect Change Action ", action.c_str());
    return false;
}

void DbNumPlanSink::send(const SdlSignal& signal, const char* process)
{
    mDb.output(signal, SdlProcessId(process), kNormalPriority);
}

void DbNumPlanSink::requestParkNumberRead() { mDb.requestParkNumberRead(); }

std::string DbNumPlanSink::partitionName(const std::string& pkid)
{
    std::string name;
    // The outcome of the lookup is not passed on: if it leaves name untouched, the caller receives
    // an empty name.
    mProcs.RoutePartitionPkidToName(pkid, name);
    return name;
}

}  // namespace dbaccess
