/*
 * Adds one more phone to the database statements of ClientCluster and gives tests the steps up to
 * a connected call: openProvider, then open for each line, then connect on two open lines. The
 * first two poll, because the server and the phones come up in their own time. A step that fails
 * records a failed expectation and the test runs on, so callers check the result: false, a null
 * line or a pair of null calls.
 */
#pragma once
// The real server and stand-in for the call model's tests: the three demo
// phones, and a fourth phone SEP000000001004 with a second appearance of
// 1001 (a shared line), all controlled by the demo user.

#include "client/CallModel.h"
#include "tests/client/ClientCluster.h"

namespace clienttest {

inline constexpr const char* kPhoneD = "SEP000000001004";

class ModelCluster : public ClientCluster {
protected:
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = ClientCluster::extraStatements();
        const std::string a = e2e::kPhoneA;
        // The Device row goes first because the later statements refer to its pkid or its Name. No
        // new number is inserted: the map row points at an existing fkNumPlan, and that makes the
        // line shared. The UPDATE copies pool and template from kPhoneA, whose row must already be
        // there.
        out.insert(out.end(), {
            "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, "
            "CtiID, tkProduct, AllowHotelingFlag) VALUES ('5a1b6f00-0007-4000-8000-0000000c1004', '" +
                std::string(kPhoneD) + "', 'Second appearance of 1001', 7, 0, 1, FALSE, 4, 7, 1)",
            "INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, "
            "DisplayAscii, LabelAscii) VALUES ('5a1b6f00-0009-4000-8000-0000000c1004', "
            "'5a1b6f00-0007-4000-8000-0000000c1004', '5a1b6f00-0008-4000-8000-000000000001', 1, 'Phone 1001', "
            "'1001', 3074, 'Phone 1001', '1001')",
            "UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = '" + a +
                "'), fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = '" + a + "') WHERE Name = '" +
                kPhoneD + "'",
            "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
            "('5a1b6f00-000b-4000-8000-0000000c1004', '5a1b6f00-000a-4000-8000-000000000001', "
            "'5a1b6f00-0007-4000-8000-0000000c1004')",
            "INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES ('5a1b6f00-0d06-4000-8000-0000000c1004', "
            "'5a1b6f00-0007-4000-8000-0000000c1004', FALSE)",
        });
        return out;
    }

    // The provider logged in as the demo user once the server listens.
    bool openProvider(plexorclient::Provider& p)
    {
        const bool opened = eventually([&] {
            if (p.open(options(), {"ctiapp", mPassword})) return true;
            // True ends the polling, so only a Connect failure is tried again. Any other failure
            // stops at once, which is why isOpen() is checked as well as opened.
            return p.failure().kind != plexorclient::Failure::Kind::Connect;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(opened && p.isOpen()) << p.failure().text << output();
        return p.isOpen();
    }
    // The line opened and ready once its phone has registered.
    std::shared_ptr<plexorclient::Line> open(plexorclient::Provider& p, const char* device, const char* number)
    {
        std::shared_ptr<plexorclient::Line> line;
        eventually([&] {
            auto r = p.openLine(device, number);
            // Refused is retried, as the phone may not have registered yet; another failure ends
            // the wait with line still null.
            if (!r) return r.failure().kind != plexorclient::Failure::Kind::Refused;
            // A line that opened but did not become ready in time is closed before the next try
            // opens it afresh.
            if (!(*r)->waitReady(kWait)) {
                (*r)->close();
                return false;
            }
            line = *r;
            return true;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(line && line->ready()) << device << " " << number << output();
        return line;
    }
    // A call from one line to another, answered there: the two ends.
    std::pair<std::shared_ptr<plexorclient::Call>, std::shared_ptr<plexorclient::Call>> connect(plexorclient::Line& from,
                                                                                               plexorclient::Line& to)
    {
        auto call = from.dial(to.number());
        EXPECT_TRUE(call) << call.failure().text;
        if (!call) return {};
        auto there = to.waitForCall(kWait, CtiOfferingState);
        EXPECT_TRUE(there) << to.number() << " heard no call";
        if (!there) return {};
        const auto answered = there->answer();
        EXPECT_TRUE(answered) << answered.failure().text;
        // Each end is waited on separately. If the answer or a wait fails, both calls are still
        // returned, unlike the early exits above.
        EXPECT_TRUE((*call)->waitFor(CtiConnectedState, kWait));
        EXPECT_TRUE(there->waitFor(CtiConnectedState, kWait));
        return {*call, there};
    }
};

}  // namespace clienttest
