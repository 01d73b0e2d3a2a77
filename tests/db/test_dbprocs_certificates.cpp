// Certificate tracking rows and the certificate login history, on both drivers.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "tests/db/ProceduresFixture.h"

using plexor::test::ProceduresTest;

namespace {

constexpr const char* kJsmith = "5a1b6f22-0025-4000-8000-000000000001";
constexpr const char* kCtiApp = "5a1b6f00-000a-4000-8000-000000000001";

struct Asn1TimeFree {
    void operator()(ASN1_TIME* t) const { ASN1_TIME_free(t); }
};
using Asn1Time = std::unique_ptr<ASN1_TIME, Asn1TimeFree>;

Asn1Time utcTime(int year, int month, int day, int hour, int minute)
{
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return Asn1Time(ASN1_TIME_set(nullptr, timegm(&t)));
}

class Certificates : public ProceduresTest {
protected:
    void SetUp() override
    {
        ProceduresTest::SetUp();
        settings.mInstanceIdRetryCount = 3;
    }
    // A map row and its dynamic row; node null for a free row.
    void addCert(bool endUser, const std::string& tag, const std::string& instance, const char* node, int state)
    {
        const std::string map = "5a1b6f22-00c" + tag + "-4000-8000-000000000001";
        const std::string dynamic = "5a1b6f22-00d" + tag + "-4000-8000-000000000001";
        if (endUser) {
            exec("INSERT INTO EndUserQLMXMap (pkid, InstanceID, fkEndUser, tkKeySize) VALUES (?, ?, ?, 3)",
                 {map, instance, kJsmith});
            exec("INSERT INTO EndUserQLMXMapDynamic (pkid, fkEndUserQLMXMap, fkProcessNode, UserState)"
                 " VALUES (?, ?, ?, ?)",
                 {dynamic, map, node ? plexor::test::Value(node) : plexor::test::Value(nullptr), state});
        } else {
            exec("INSERT INTO ApplicationUserQLMXMap (pkid, InstanceID, fkApplicationUser, tkKeySize)"
                 " VALUES (?, ?, ?, 3)",
                 {map, instance, kCtiApp});
            exec("INSERT INTO ApplicationUserQLMXMapDynamic (pkid, fkApplicationUserQLMXMap, fkProcessNode, UserState)"
                 " VALUES (?, ?, ?, ?)",
                 {dynamic, map, node ? plexor::test::Value(node) : plexor::test::Value(nullptr), state});
        }
    }
    // "node|state" of an instance's dynamic row.
    std::string heldAs(const std::string& instance, bool endUser = true)
    {
        const std::string q =
            endUser ? "SELECT d.fkProcessNode, d.UserState FROM EndUserQLMXMapDynamic d JOIN EndUserQLMXMap m"
                      " ON d.fkEndUserQLMXMap = m.pkid WHERE m.InstanceID = ?"
                    : "SELECT d.fkProcessNode, d.UserState FROM ApplicationUserQLMXMapDynamic d JOIN"
                      " ApplicationUserQLMXMap m ON d.fkApplicationUserQLMXMap = m.pkid WHERE m.InstanceID = ?";
        auto r = rows(q, {instance});
        return r.empty() ? "<none>" : r[0][0] + "|" + r[0][1];
    }
    std::string held(const char* node, int state) { return std::string(node ? node : "NULL") + "|" + std::to_string(state); }

    CtiDbVerifyUserLoginHistoryMsg login(const std::string& instance, const wchar_t* user = L"jsmith")
    {
        CtiDbVerifyUserLoginHistoryMsg msg;
        msg.mNodeId = 1;
        msg.mInstanceId = instance.c_str();
        msg.mAppLoginUserId = user;
        return msg;
    }
};

}  // namespace

TEST_P(Certificates, StartUpCleanUpReleasesOnlyThisNodesRowsAndKeepsCompromisedOnes)
{
    addCert(true, "1", "inst-held", kThisNode, 1);
    addCert(true, "2", "inst-compromised", kThisNode, 3);
    addCert(true, "3", "inst-peer", kPeerNode, 1);
    addCert(false, "4", "inst-app", kThisNode, 2);
    procs.CleanupCertTrackState();
    EXPECT_EQ(heldAs("inst-held"), held(nullptr, 0));
    EXPECT_EQ(heldAs("inst-compromised"), held(kThisNode, 3));
    EXPECT_EQ(heldAs("inst-peer"), held(kPeerNode, 1));
    EXPECT_EQ(heldAs("inst-app", false), held(nullptr, 0));
}

TEST_P(Certificates, ResetsReleaseHeldRowsButNeverCompromisedOnes)
{
    addCert(true, "1", "inst-held", kThisNode, 1);
    addCert(true, "2", "inst-compromised", kPeerNode, 3);
    addCert(true, "3", "inst-peer", kPeerNode, 1);
    addCert(false, "4", "inst-app-peer", kPeerNode, 1);

    struct { const char* instance; bool endUser; bool result; } byInstance[] = {
        {"inst-held", true, true},
        {"inst-compromised", true, false},
        {"no-such-instance", true, false},
        {"x' OR '1'='1", true, false},       // a value, never SQL
        {"inst-app-peer", true, false},      // looked for among end users
    };
    for (const auto& c : byInstance) {
        CtiResetNodeIDandStateMsg msg;
        msg.mInstanceId = c.instance;
        msg.mbEndUser = c.endUser;
        EXPECT_EQ(procs.ResetNodeIDandState(msg), c.result) << c.instance;
    }
    EXPECT_EQ(heldAs("inst-held"), held(nullptr, 0));
    EXPECT_EQ(heldAs("inst-peer"), held(kPeerNode, 1));

    procs.ResetNodeIDandState(2);
    EXPECT_EQ(heldAs("inst-peer"), held(nullptr, 0));
    EXPECT_EQ(heldAs("inst-app-peer", false), held(nullptr, 0));
    EXPECT_EQ(heldAs("inst-compromised"), held(kPeerNode, 3));
}

TEST_P(Certificates, InstanceIdAndCompromisedLookups)
{
    addCert(true, "1", "inst-ok", kThisNode, 1);
    addCert(true, "2", "inst-bad", kThisNode, 3);
    addCert(false, "3", "inst-app-bad", nullptr, 3);

    std::string instance;
    CCtiApiString_CaseSensitive<40u> pkid;
    pkid = "5a1b6f22-00c1-4000-8000-000000000001";
    EXPECT_TRUE(procs.ReadQLMXIntanceIdFromDB(pkid, true, instance));
    EXPECT_EQ(instance, "inst-ok");
    EXPECT_FALSE(procs.ReadQLMXIntanceIdFromDB(pkid, false, instance));
    EXPECT_EQ(traced("dBProcs::ReadQLMXIntanceIdFromDB - SQL Query \x96 SELECT instanceid FROM enduserqlmxmap WHERE "
                     "pkid = '5a1b6f22-00c1-4000-8000-000000000001'"),
              1u);

    EXPECT_FALSE(procs.CheckIfCertCompromised(login("inst-ok")));
    EXPECT_TRUE(procs.CheckIfCertCompromised(login("inst-bad")));
    EXPECT_FALSE(procs.CheckIfCertCompromised(login("no-such-instance")));
    EXPECT_TRUE(procs.CheckIfCertCompromised(login("inst-app-bad", L"ctiapp")));
    // An SQL-looking login id is an unknown application user.
    EXPECT_FALSE(procs.CheckIfCertCompromised(login("inst-bad", L"x' OR '1'='1")));
}

TEST_P(Certificates, ThirdPartyCertificateIsRegisteredWithExpiryAndKeySizeCode)
{
    Asn1Time expiry = utcTime(2030, 12, 31, 23, 30);
    struct { int bits; int code; } sizes[] = {{512, 1}, {1024, 2}, {2048, 3}, {4096, 4}};
    for (const auto& s : sizes) {
        const std::string instance = "third-party-" + std::to_string(s.bits);
        CtiDbVerifyUserLoginHistoryMsg msg = login(instance);
        msg.mIsThirdPartyCert = true;
        msg.mIsChainVerified = true;
        msg.mX509peerCert_notAfter = CtiCertTime::of(expiry.get());
        msg.mX509peerCert_PubKeyLen = s.bits;
        ASSERT_TRUE(procs.insertQLMXtableForThirdPartyCert(msg)) << s.bits;
        auto r = rows("SELECT UpgradeFinishTime, tkKeySize, fkEndUser FROM EndUserQLMXMap WHERE InstanceID = ?",
                      {instance});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], (std::vector<std::string>{"2030:12:31:23", std::to_string(s.code), kJsmith})) << s.bits;
        // Its tracking row is there, free, so the login check that follows can take it.
        EXPECT_EQ(heldAs(instance), held(nullptr, 0));
        EXPECT_TRUE(procs.VerifyUserLoginHistory(msg));
        EXPECT_EQ(heldAs(instance), held(kThisNode, 1));
    }
    EXPECT_EQ(traced("dBProcs::insertQLMXtableForThirdPartyCert - pkid,expiry date, key size, instance Id length are "
                     "respectively ,2030:12:31:23,4096,16"),
              1u);

    CtiDbVerifyUserLoginHistoryMsg app = login("third-party-app", L"ctiapp");
    app.mIsChainVerified = true;
    app.mX509peerCert_notAfter = CtiCertTime::of(expiry.get());
    app.mX509peerCert_PubKeyLen = 2048;
    ASSERT_TRUE(procs.insertQLMXtableForThirdPartyCert(app));
    EXPECT_EQ(one("SELECT fkApplicationUser FROM ApplicationUserQLMXMap WHERE InstanceID = 'third-party-app'"), kCtiApp);
    EXPECT_EQ(heldAs("third-party-app", false), held(nullptr, 0));
}

TEST_P(Certificates, ThirdPartyCertificateIsRefusedWithoutChainOrWithUnknownData)
{
    Asn1Time expiry = utcTime(2030, 12, 31, 23, 30);
    struct Case {
        const char* name;
        const char* instance;
        const wchar_t* user;
        bool chainVerified;
        bool withExpiry;
        int bits;
        const char* trace;
    } cases[] = {
        {"chain not verified", "tp-1", L"jsmith", false, true, 2048, "certificate chain not verified"},
        {"empty instance id", "", L"jsmith", true, true, 2048, "Instance id is empty"},
        {"no expiry", "tp-2", L"jsmith", true, false, 2048, "expiry date unreadable"},
        {"key size without a type", "tp-3", L"jsmith", true, true, 1000, "no key size type for 1000 bits"},
        {"unknown user", "tp-4", L"nobody' OR '1'='1", true, true, 2048, "no user for the login id"},
    };
    for (const Case& c : cases) {
        CtiDbVerifyUserLoginHistoryMsg msg = login(c.instance, c.user);
        msg.mIsThirdPartyCert = true;
        msg.mIsChainVerified = c.chainVerified;
        msg.mX509peerCert_notAfter = CtiCertTime::of(c.withExpiry ? expiry.get() : nullptr);
        msg.mX509peerCert_PubKeyLen = c.bits;
        EXPECT_FALSE(procs.insertQLMXtableForThirdPartyCert(msg)) << c.name;
        EXPECT_EQ(traced(std::string("dBProcs::insertQLMXtableForThirdPartyCert - ") + c.trace), 1u) << c.name;
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM EndUserQLMXMap"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM ApplicationUserQLMXMap"), "0");
}

TEST_P(Certificates, FailedRegistrationLeavesNothingHalfWritten)
{
    exec("DROP TABLE EndUserQLMXMapDynamic");
    Asn1Time expiry = utcTime(2030, 12, 31, 23, 30);
    CtiDbVerifyUserLoginHistoryMsg msg = login("tp-broken");
    msg.mIsChainVerified = true;
    msg.mX509peerCert_notAfter = CtiCertTime::of(expiry.get());
    msg.mX509peerCert_PubKeyLen = 2048;
    EXPECT_FALSE(procs.insertQLMXtableForThirdPartyCert(msg));
    EXPECT_EQ(traced("dBProcs::dbRollback - Rollback successful"), 1u);
    EXPECT_EQ(traced("dBProcs::insertQLMXtableForThirdPartyCert - SQL Exception"), 1u);
    EXPECT_EQ(one("SELECT COUNT(*) FROM EndUserQLMXMap"), "0");

    EXPECT_FALSE(procs.CheckIfCertCompromised(login("tp-broken")));
    EXPECT_EQ(traced("dBProcs::CheckIfCertCompromised - ERROR SQLException - "), 1u);
}

// The states of a login with a certificate instance: whether it may
// proceed, and what the instance's row holds afterwards. The requesting
// node is node 1 (this node); node 2 is the peer.
TEST_P(Certificates, LoginHistoryStates)
{
    struct Case {
        const char* name;
        const char* node;        // holder of the row before
        int state;
        uint32_t reconnects;     // retry limit 3
        bool peerInService;
        bool allowed;
        const char* nodeAfter;
        int stateAfter;
    } cases[] = {
        {"free row: first login takes it", nullptr, 0, 0, true, true, kThisNode, 1},
        {"free row at the reconnect limit: compromised", nullptr, 0, 3, true, false, kThisNode, 3},
        {"state 1 without a node: nothing changes", nullptr, 1, 0, true, false, nullptr, 1},
        {"held by a node out of service: released and taken", kPeerNode, 1, 0, false, true, kThisNode, 1},
        {"held by a node in service: a further login", kPeerNode, 1, 0, true, false, kThisNode, 2},
        {"held by a node in service at the limit: compromised", kPeerNode, 1, 3, true, false, kThisNode, 3},
        {"held by a node without a call-control server: no write", kBareNode, 1, 0, true, false, kBareNode, 1},
        {"compromised row held by a peer: no write", kPeerNode, 3, 0, false, false, kPeerNode, 3},
    };
    int tag = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string instance = "login-" + std::to_string(++tag);
        addCert(true, std::to_string(tag), instance, c.node, c.state);
        // Another row the peer holds: released only when the peer is found dead.
        addCert(true, "e", instance + "-other", kPeerNode, 1);
        CtiDbVerifyUserLoginHistoryMsg msg = login(instance);
        msg.mReconnectRedirCount = c.reconnects;
        msg.mCTIList.NodeInSvc(1);
        if (c.peerInService) msg.mCTIList.NodeInSvc(2);
        EXPECT_EQ(procs.VerifyUserLoginHistory(msg), c.allowed);
        EXPECT_EQ(heldAs(instance), held(c.nodeAfter, c.stateAfter));
        const bool peerReleased = c.node == kPeerNode && c.state == 1 && !c.peerInService;
        EXPECT_EQ(heldAs(instance + "-other"), peerReleased ? held(nullptr, 0) : held(kPeerNode, 1));
        procs.ResetNodeIDandState(2);   // the next case starts with no peer rows held
        exec("DELETE FROM EndUserQLMXMapDynamic");
        exec("DELETE FROM EndUserQLMXMap");
    }
    EXPECT_GE(traced("dBProcs::updateQLMXTables - count=( 1) finalResult=0 sql = UPDATE enduserqlmxmapdynamic"), 1u);
    EXPECT_EQ(traced("dBProcs::VerifyUserLoginHistory - oosNodeId=2"), 1u);
}

TEST_P(Certificates, ApplicationUserLoginAndUnknownInstances)
{
    addCert(false, "1", "app-inst", nullptr, 0);
    EXPECT_TRUE(procs.VerifyUserLoginHistory(login("app-inst", L"ctiapp")));
    EXPECT_EQ(heldAs("app-inst", false), held(kThisNode, 1));
    EXPECT_FALSE(procs.VerifyUserLoginHistory(login("no-such-instance")));
    EXPECT_FALSE(procs.VerifyUserLoginHistory(login("x' OR '1'='1")));
    EXPECT_EQ(one("SELECT COUNT(*) FROM EndUserQLMXMapDynamic WHERE fkProcessNode IS NOT NULL"), "0");
}

TEST_P(Certificates, ReleaseOfADeadNodeAndTheRowUpdateCommitTogether)
{
    addCert(true, "1", "inst-mine", nullptr, 0);
    addCert(true, "2", "inst-peer", kPeerNode, 1);
    // A state the table refuses makes the row update fail after the release ran.
    EXPECT_FALSE(procs.updateQLMXtables(true, "1", "inst-mine", 9, 2));
    EXPECT_EQ(traced("dBProcs::updateQLMXtables - ERROR SQLException - "), 1u);
    EXPECT_EQ(traced("dBProcs::dbRollback - Rollback successful"), 1u);
    EXPECT_EQ(heldAs("inst-peer"), held(kPeerNode, 1));
    EXPECT_EQ(heldAs("inst-mine"), held(nullptr, 0));

    // A node id that is not a number is refused before anything runs.
    EXPECT_FALSE(procs.updateQLMXtables(true, "1 OR 1=1", "inst-mine", 1, 2));
    EXPECT_EQ(heldAs("inst-peer"), held(kPeerNode, 1));

    EXPECT_TRUE(procs.updateQLMXtables(true, "1", "inst-mine", 1, 2));
    EXPECT_EQ(heldAs("inst-peer"), held(nullptr, 0));
    EXPECT_EQ(heldAs("inst-mine"), held(kThisNode, 1));
    // The same write again changes nothing and counts as no success.
    EXPECT_FALSE(procs.updateQLMXtables(true, "1", "inst-mine", 1, 0));
}

PLEXOR_INSTANTIATE_BACKENDS(Certificates);
