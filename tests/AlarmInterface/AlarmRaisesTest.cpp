// Every alarm the sources raise is declared in the shipped catalogs, with the
// parameter names and types the code passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "AlarmRaiseScanner.h"
#include "support/BuildDir.h"

namespace {

using alarmscan::ScannedParam;
using alarmscan::ScannedRaise;

// Turns a scanned parameter into a real AlarmValue, so the catalog check sees the type the code
// would raise. The literal picks the constructor overload and with it the type: 0u gives
// UnsignedInt, 0L gives Long. A scan yields names and types but no run-time contents, so the
// content is just zero, false or empty.
AlarmValue valueOf(const ScannedParam& p)
{
    switch (p.type) {
    case AlarmValue::Int: return AlarmValue(p.name.c_str(), 0);
    case AlarmValue::UnsignedInt: return AlarmValue(p.name.c_str(), 0u);
    case AlarmValue::Long: return AlarmValue(p.name.c_str(), 0L);
    case AlarmValue::UnsignedLong: return AlarmValue(p.name.c_str(), 0UL);
    case AlarmValue::Float: return AlarmValue(p.name.c_str(), 0.0F);
    // The cast is needed: a bare nullptr converts to the text overload as well as to the pointer
    // one, and the call would be ambiguous.
    case AlarmValue::Ptr: return AlarmValue(p.name.c_str(), static_cast<void*>(nullptr));
    case AlarmValue::Boolean: return AlarmValue(p.name.c_str(), false);
    // String ends here, and so would a type that has no case above.
    default: return AlarmValue(p.name.c_str(), "");
    }
}

// Writes a raise as one line of text, such as "IMSAlarmCatalog/bad(Message:String)". The place of
// the raise is left out, so the expected texts below do not depend on line numbers.
std::string describe(const ScannedRaise& r)
{
    std::string s = r.catalog + "/" + r.alarm + "(";
    // The last parameter is told by its address, which works because p is a reference into the
    // vector; a copy would put a comma after the last one too. Without parameters the loop body
    // never runs, so back() is not called on an empty vector.
    for (const ScannedParam& p : r.params)
        s += p.name + ":" + alarmTypeWord(p.type) + (&p == &r.params.back() ? "" : ", ");
    return s + ")";
}

// Scans the real source tree and holds every raise found against the catalogs. Faults are gathered
// into one text before the check, so a single run lists all mismatches with their places.
TEST(AlarmRaises, EveryRaiseInTheSourcesIsDeclaredInTheShippedCatalogs)
{
    const auto result = alarmscan::scan(alarmscan::readSourceTree(plexor::test::sourceDir()));
    std::string unreadable;
    for (const std::string& u : result.unreadable) unreadable += "\n  " + u;
    // A site the scan could not read was not compared with a catalog either, so it has to fail
    // here instead of dropping out unnoticed.
    EXPECT_TRUE(result.unreadable.empty()) << "raise sites the test cannot read:" << unreadable;

    std::string faults;
    for (const ScannedRaise& r : result.raises) {
        std::vector<AlarmValue> values;
        for (const ScannedParam& p : r.params) values.push_back(valueOf(p));
        for (const std::string& f : shippedCatalogFaults(r.catalog, r.alarm, values))
            faults += "\n  " + r.where + ": " + f;
    }
    EXPECT_TRUE(faults.empty()) << "raises the shipped catalogs do not declare (add the alarm or parameter to "
                                   "AlarmInterface/catalogs/<catalog>.xml with the type the code passes):"
                                << faults;

    // The scan reaches the raises of every form the code uses.
    const auto raised = [&](const char* alarm) {
        // Guards against a scan that finds too little: with no raises at all the fault text above
        // would be empty and the check would pass.
        return std::any_of(result.raises.begin(), result.raises.end(),
                           [&](const ScannedRaise& r) { return r.alarm == alarm; });
    };
    for (const char* alarm : {"CtiProviderOpened", "ServiceStarted", "authSuccess", "authMustChange", "isLdapUser",
                              "credReadSuccess", "CtiMaxConnectionReached"})
        EXPECT_TRUE(raised(alarm)) << alarm;
}

// One source snippet with the raises expected from it, in the order the scan reports them.
struct ScanCase {
    const char* what;
    const char* source;
    std::vector<std::string> raises;  // described as in describe()
    bool unreadable;
};

// Runs the scanner on small snippets, a fresh scan for each, so functions and tables of one case
// cannot resolve names in another.
TEST(AlarmRaises, TheScannerReadsEveryFormOfRaise)
{
    // The raising function or instance decides the catalog: raiseAlarm gives PlexorAlarmCatalog,
    // authlog gives IMSAlarmCatalog. In the vector case the helper's IPAddress is expected last,
    // although the helper is called before Reason is added, because parameters added by a helper
    // are listed after the direct ones.
    const ScanCase cases[] = {
        {"inline parameters with their types",
         "void A::f()\n{\n    raiseAlarm(\"X\", {AlarmValue(\"N\", static_cast<unsigned long>(v)), "
         "AlarmValue(\"T\", s.c_str()), AlarmValue(\"B\", true)});\n}\n",
         {"PlexorAlarmCatalog/X(N:ULong, T:String, B:Bool)"},
         false},
        {"a vector filled before the raise and by a helper",
         "void A::addAddressParams(std::vector<AlarmValue>& params) const\n{\n"
         "    params.emplace_back(\"IPAddress\", ip);\n}\n"
         "void A::g()\n{\n    raiseAlarm(\"Other\");\n"
         "    std::vector<AlarmValue> params{AlarmValue(\"Id\", static_cast<long>(id))};\n"
         "    addAddressParams(params);\n    params.emplace_back(\"Reason\", static_cast<int>(r));\n"
         "    raiseAlarm(\"Y\", params);\n}\n",
         {"PlexorAlarmCatalog/Other()", "PlexorAlarmCatalog/Y(Id:Long, Reason:Int, IPAddress:String)"},
         false},
        {"a send on a known instance; the forwarding raise function is no raise",
         "void raiseAlarm(const char* name, std::vector<AlarmValue> values)\n{\n"
         "    pPlexorAlarmInstance->send(name, AlarmDefStruct::CatalogSeverity, values);\n}\n"
         "void s()\n{\n    pGenericAlarmInstance->send(\"Started\", AlarmDefStruct::CatalogSeverity,\n"
         "        AlarmValue(\"ProcessID\", static_cast<unsigned>(getpid())));\n}\n",
         {"GenericAlarmCatalog/Started(ProcessID:UInt)"},
         false},
        {"names from a table column, a ternary and a caller's literal",
         "struct Row {\n    int code;\n    const char* alarm;\n};\n"
         "constexpr Row kRows[] = {\n    {1, \"first\"},\n    {2, \"second\"},\n};\n"
         "void h(const Row& row, int rc)\n{\n    authlog(row.alarm, \"UserID\", id);\n"
         "    authlog(rc != 0 ? \"bad\" : \"good\", \"Message\", \"\");\n}\n"
         "void q(const char* operation)\n{\n    authlog(operation, \"Message\", \"failed\");\n}\n"
         "void r()\n{\n    q(\"fromCaller\");\n}\n",
         {"IMSAlarmCatalog/first(UserID:String)", "IMSAlarmCatalog/second(UserID:String)",
          "IMSAlarmCatalog/bad(Message:String)", "IMSAlarmCatalog/good(Message:String)",
          "IMSAlarmCatalog/fromCaller(Message:String)"},
         false},
        {"a name the scanner cannot follow",
         "void z()\n{\n    raiseAlarm(lookupName(), {});\n}\n", {}, true},
        {"a send on an instance of unknown catalog",
         "void z()\n{\n    someAlarms->send(\"Q\", AlarmDefStruct::CatalogSeverity);\n}\n", {}, true},
        {"comments, declarations and the signal function are no raises",
         "// raiseAlarm(\"Commented\");\nvoid raiseAlarm(const char* name);\nvoid k()\n{\n    raise(SIGTERM);\n"
         "    /* raiseAlarm(\"Block\"); */\n}\n",
         {},
         false},
    };
    for (const ScanCase& c : cases) {
        const auto result = alarmscan::scan({{"snippet.cpp", c.source}});
        std::vector<std::string> got;
        for (const ScannedRaise& r : result.raises) got.push_back(describe(r));
        // Compares whole vectors, so a missing, extra or reordered raise fails the case.
        EXPECT_EQ(got, c.raises) << c.what;
        // Checks whether something was reported as unreadable, not the wording of the report.
        EXPECT_EQ(!result.unreadable.empty(), c.unreadable) << c.what;
    }
}

// A raise with the exact fault texts expected for it; an empty list means the catalog accepts it.
struct FaultCase {
    const char* catalog;
    const char* alarm;
    std::vector<AlarmValue> params;
    std::vector<std::string> faults;
};

TEST(AlarmRaises, CatalogFaultsNameWhatIsWrong)
{
    // ProcessID passes as 1u and fails as 1L, so the integer types are not interchangeable. The
    // last case shows that checking goes on after the first bad parameter, and that leaving out
    // ServiceName adds no fault.
    const FaultCase cases[] = {
        {"GenericAlarmCatalog", "ServiceStopped",
         {AlarmValue("ServiceName", "x"), AlarmValue("ProcessID", 1u)},
         {}},
        {"NoSuchCatalog", "ServiceStopped", {}, {"UNKNOWN_CATALOG:NoSuchCatalog"}},
        {"GenericAlarmCatalog", "NoSuchAlarm", {}, {"UNKNOWN_ALARM:NoSuchAlarm (not in GenericAlarmCatalog)"}},
        {"GenericAlarmCatalog", "ServiceStopped",
         {AlarmValue("Nope", "x"), AlarmValue("ProcessID", 1L)},
         {"ServiceStopped: UNKNOWN_PARAMNAME:Nope",
          "ServiceStopped: UNKNOWN_PARAMTYPE:ProcessID is raised as Long, the catalog declares UInt"}},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(shippedCatalogFaults(c.catalog, c.alarm, c.params), c.faults) << c.catalog << "/" << c.alarm;
}

}  // namespace
