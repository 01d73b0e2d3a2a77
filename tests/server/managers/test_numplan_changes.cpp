// The numbering plan's change records as a table: the record in, the
// notices out at their receivers (in order), the re-read mark of the park
// numbers and the handler's result.

#include <gtest/gtest.h>

#include <map>

#include "dbaccess/changes/NumPlanChanges.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsZQStation.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {

typedef std::map<std::string, std::string> Image;

CDBString record(const std::string& action, const Image& oldImage, const Image& newImage)
{
    std::string r = "<table>numplan</table><action>" + action + "</action><time>1</time>";
    auto image = [&](const char* marker, const Image& columns) {
        if (columns.empty()) return;
        r += marker;
        for (const auto& [c, v] : columns) r += "<" + c + ">" + v + "</" + c + ">";
    };
    image("<old>", oldImage);
    image("<new>", newImage);
    return CDBString(r);
}

class Sink : public dbaccess::NumPlanSink {
public:
    void send(const SdlSignal& s, const char* process) override
    {
        std::string t = std::string(process) + ":" + describe(s);
        out.push_back(t);
    }
    void requestParkNumberRead() override { out.push_back("reread"); }
    std::string partitionName(const std::string& pkid) override { return pkid == "P2" ? "Sales" : ""; }
    static std::string describe(const SdlSignal& s)
    {
        const std::string name = s.mSignalName;
        if (name == "CtiDbChangeNotify") {
            const auto& n = static_cast<const CtiDbChangeNotify&>(s);
            return "Change(" + std::to_string(n.mChangeNotifyType) + "," + std::string(static_cast<const char*>(n.szPkid)) +
                   "," + (n.dnRestrict ? "restricted" : "free") + ")";
        }
        if (name == "CtiDbLineInfoChangedNotify") {
            const auto& n = static_cast<const CtiDbLineInfoChangedNotify&>(s);
            const auto& f = n.mLineInfoChangedFlags;
            std::string what = f.mbIComDefDevChanged ? "Icom(" + std::string(static_cast<const char*>(n.mOldIComDefDevPkid)) +
                                                           ">" + static_cast<const char*>(n.mNewIComDefDevPkid) + ")"
                               : f.mbLineAssociatedInfoChanged
                                   ? "Vm(" + std::string(static_cast<const char*>(n.mVMProfilePkid)) + ")"
                               : f.mbPartitionChanged ? "Part(" + std::string(static_cast<const char*>(n.mPartitionPkid)) +
                                                            "," + static_cast<const char*>(n.mPartitionName) + ")"
                               : f.mbActivationPolicyChanged ? "Policy(" + std::to_string(n.mtkCFACSSActivationPolicy) + ")"
                                                             : "?";
            return "Line(" + std::string(static_cast<const char*>(n.mLinePkid)) + ")" + what;
        }
        if (name == "CtiPickupGroupUpdatedFromDbNotify") {
            const auto& n = static_cast<const CtiPickupGroupUpdatedFromDbNotify&>(s);
            return "Pickup(" + std::string(static_cast<const char*>(n.mOldDNorPath)) + "/" +
                   static_cast<const char*>(n.mOldPartition) + ">" + static_cast<const char*>(n.mNewDNorPath) + "/" +
                   static_cast<const char*>(n.mNewPartition) + "," + n.mActionType + ")";
        }
        return name;
    }
    std::vector<std::string> out;
};

struct Case {
    const char* name;
    CDBString rec;
    bool result;
    std::vector<std::string> out;
};

Image line(Image extra = {})
{
    Image i{{"dnorpattern", "1000"}, {"pkid", "L1"}, {"fkdorvane", ""}, {"tkpatternusage", "2"},
            {"fkroutepartition", "NULL"}, {"fkdevice_intercomdefault", "NULL"}, {"fkvoicemessagingprofile", "V1"},
            {"iscallable", "t"}, {"tkcfacssactivationpolicy", "0"}};
    for (const auto& [c, v] : extra) i[c] = v;
    return i;
}

std::vector<Case> cases()
{
    return {
        {"VoiceMailProfileOnly", record("U", line(), line({{"fkvoicemessagingprofile", "V2"}, {"allowcticontrolflag", "t"}})),
         true, {"CTIDbAccess:Line(L1)Vm(V2)", "CTIDeviceLineMgr:Change(2,L1,free)", "CTIDbAccess:Change(2,L1,free)"}},
        {"IntercomNullToEmptyIsNoChange", record("U", line(), line({{"fkdevice_intercomdefault", ""}})), true, {}},
        {"IntercomChanged", record("U", line(), line({{"fkdevice_intercomdefault", "D9"}})), true,
         {"CTIDbAccess:Line(L1)Icom(>D9)"}},
        {"PartitionOfAnUncallableNumber",
         record("U", line(), line({{"fkroutepartition", "P2"}, {"iscallable", "f"}})), true, {}},
        {"PartitionOfACallableNumber", record("U", line(), line({{"fkroutepartition", "P2"}})), true,
         {"CTIDbAccess:Line(L1)Part(P2,Sales)"}},
        {"PickupGroupPartitionFromNull",
         record("U", line({{"tkpatternusage", "4"}}),
                line({{"tkpatternusage", "4"}, {"fkroutepartition", "P2"}, {"allowcticontrolflag", "f"},
                      {"tkcfacssactivationpolicy", "2"}})),
         true, {"CTIPickupMgr:Pickup(1000/>1000/Sales,U)", "CTIDbAccess:Pickup(1000/>1000/Sales,U)"}},
        {"PickupGroupUnchangedIsALine",
         record("U", line({{"tkpatternusage", "4"}}),
                line({{"tkpatternusage", "4"}, {"fkvoicemessagingprofile", "V3"}})),
         true, {"CTIDbAccess:Line(L1)Vm(V3)"}},
        {"PickupGroupDeleted", record("D", line({{"tkpatternusage", "4"}, {"fkroutepartition", "P2"}}), {}), true,
         {"CTIPickupMgr:Pickup(1000/Sales>/,D)"}},
        {"PickupGroupInsertedIsAnyInsert", record("I", {}, line({{"tkpatternusage", "4"}})), true, {}},
        {"RestrictedInsertWithPolicy",
         record("I", {}, line({{"allowcticontrolflag", "f"}, {"tkcfacssactivationpolicy", "1"}})), true,
         {"CTIDeviceLineMgr:Change(2,L1,restricted)", "CTIDbAccess:Change(2,L1,restricted)", "CTIDbAccess:Line(L1)Policy(1)"}},
        {"ParkNumberInserted", record("I", {}, line({{"fkdorvane", "CC1"}, {"allowcticontrolflag", "t"}})), true,
         {"Plexor:Change(2,L1,free)", "reread", "CTICallParkManager:Change(0,,free)"}},
        {"ParkNumberUpdated",
         record("U", line({{"fkdorvane", "CC1"}}),
                line({{"fkdorvane", "CC1"}, {"dnorpattern", "80X"}, {"fkvoicemessagingprofile", "V9"}})),
         true, {"CTIDbAccess:Line(L1)Vm(V9)", "reread", "CTICallParkManager:Change(0,,free)"}},
        {"ParkNumberDeleted", record("D", line({{"fkdorvane", "CC1"}}), {}), true,
         {"reread", "CTICallParkManager:Change(0,,free)"}},
        {"OrdinaryNumberDeleted", record("D", line(), {}), false, {}},
        {"UnknownAction", record("X", line(), line()), false, {}},
        {"UpdateOrder",
         record("U", line({{"tkcfacssactivationpolicy", "0"}}),
                line({{"fkdevice_intercomdefault", "D1"}, {"fkvoicemessagingprofile", "V2"}, {"fkroutepartition", "P2"},
                      {"allowcticontrolflag", "t"}, {"tkcfacssactivationpolicy", "2"}})),
         true,
         {"CTIDbAccess:Line(L1)Icom(>D1)", "CTIDbAccess:Line(L1)Vm(V2)", "CTIDbAccess:Line(L1)Part(P2,Sales)",
          "CTIDeviceLineMgr:Change(2,L1,free)", "CTIDbAccess:Change(2,L1,free)", "CTIDbAccess:Line(L1)Policy(2)"}},
    };
}

class NumPlan : public testing::TestWithParam<Case> {
protected:
    TestRuntime rt;
    CtiLogStream trace;
};

TEST_P(NumPlan, RecordsToNotices)
{
    Sink sink;
    EXPECT_EQ(dbaccess::ProcessDbChangeForNumPlan(GetParam().rec, sink, trace), GetParam().result);
    EXPECT_EQ(sink.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, NumPlan, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
