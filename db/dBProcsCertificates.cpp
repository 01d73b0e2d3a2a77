// Certificate tracking rows: releasing what a node holds, the compromised
// check, and registering a third-party certificate on its first login.

#include <uuid/uuid.h>

#include <ctime>
#include <memory>

#include "db/QlmxTables.h"
#include "db/dBProcs.h"
#include "platform/dbl/DblUtil.h"

namespace {

// Prefix of the trace lines written by the registration below; its two exception texts spell the
// same name out as literals.
constexpr const char* kInsertName = "dBProcs::insertQLMXtableForThirdPartyCert";

std::string newPkid()
{
    uuid_t id;
    uuid_generate(id);
    // A uuid prints as 36 characters and uuid_unparse_lower adds the terminating zero, which is
    // why the buffer holds 37.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

// Year, month, day and hour of the expiry in UTC; empty when the time is
// absent or unreadable.
std::string expiryText(const CtiCertTime& notAfter)
{
    if (!notAfter.mPresent) return std::string();
    char text[32];
    // strftime returns 0 when the text does not fit, and that becomes the same empty string as an
    // absent time, so a caller has one test to make. 9 April 2031, 17:30 UTC gives 2031:04:09:17;
    // the minutes are dropped.
    return std::strftime(text, sizeof text, "%Y:%m:%d:%H", &notAfter.mUtc) ? std::string(text) : std::string();
}

}  // namespace

void dBProcs::CleanupCertTrackState()
{
    runProcedure("dBProcs::CleanupCertTrackState", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // End users and the other users are kept in separate tables, so the release runs once for
        // each set, binding mHostPkid both times. Rows whose fkprocessnode names another node do
        // not match and stay as they are.
        for (bool endUser : {true, false}) {
            auto stmt = c.prepareStatement(QlmxTables::of(endUser).release("fkprocessnode = ?"));
            stmt->setString(1, mHostPkid);
            c.executeUpdate(stmt);
        }
        return true;
    });
}

bool dBProcs::ResetNodeIDandState(const CtiResetNodeIDandStateMsg& msg)
{
    return runProcedure("dBProcs::ResetNodeIDandState", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(QlmxTables::of(msg.mbEndUser).release(QlmxTables::of(msg.mbEndUser).ofInstance()));
        stmt->setString(1, msg.mInstanceId.c_str());
        // Exactly one updated row counts as success: an instance id that matches no row gives
        // false, and so does one that matches several.
        return c.executeUpdate(stmt) == 1;
    });
}

void dBProcs::ResetNodeIDandState(int32_t nodeId)
{
    runProcedure("dBProcs::ResetNodeIDandState", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Both calls share this connector, and their results are dropped: the second table set is
        // attempted even when the first call returns false.
        updateNodeIdAndState(true, nodeId, c);
        updateNodeIdAndState(false, nodeId, c);
        return true;
    });
}

bool dBProcs::updateNodeIdAndState(bool endUser, int32_t nodeId, dbl::Connector& connector)
{
    return runProcedure("dBProcs::updateNodeIdAndState", [&] {
        // The rows hold a node's pkid while the caller has its numeric ctiid, so the subselect
        // translates one into the other. An id with no dorvane row yields an empty set and
        // releases nothing.
        auto stmt = connector.prepareStatement(
            QlmxTables::of(endUser).release("fkprocessnode IN (SELECT fkprocessnode FROM dorvane WHERE ctiid = ?)"));
        stmt->setInt(1, nodeId);
        connector.executeUpdate(stmt);
        return true;
    });
}

bool dBProcs::ReadQLMXIntanceIdFromDB(CCtiApiString_CaseSensitive<40u> pkid, bool endUser, std::string& instanceId)
{
    const char* const procedure = "dBProcs::ReadQLMXIntanceIdFromDB";
    return runProcedure(procedure, [&] {
        return readOneText(procedure, std::string("SELECT instanceid FROM ") + QlmxTables::of(endUser).map +
                                          " WHERE pkid = ?",
                           pkid.c_str(), "instanceid", instanceId);
    });
}

// Decides which table set a login belongs to. False means no more than that the id is absent from
// enduser, so an id unknown everywhere is also sent to the other set, where the later queries find
// no row for it.
bool dBProcs::userIsEndUser(dbl::Connector& connector, const std::string& userIdUtf8)
{
    auto stmt = connector.prepareStatement("SELECT userid FROM enduser WHERE userid = ?");
    stmt->setString(1, userIdUtf8);
    dbl::XResultSetPtr rs = connector.executeQuery(stmt);
    return rs && rs->next();
}

// True needs a row: an instance id with no tracking row gives false, the same answer as a row in
// another state.
bool dBProcs::CheckIfCertCompromised(const CtiDbVerifyUserLoginHistoryMsg& msg)
{
    return runProcedure("dBProcs::CheckIfCertCompromised", [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const QlmxTables& t =
            QlmxTables::of(userIsEndUser(c, dbl::util::toUTF8(static_cast<const wchar_t*>(msg.mAppLoginUserId))));
        // The state sits in the dynamic table and the instance id in the map table, so the two are
        // joined through mapKey.
        auto stmt = c.prepareStatement(std::string("SELECT d.userstate AS UserState FROM ") + t.dynamic + " d JOIN " +
                                       t.map + " m ON d." + t.mapKey + " = m.pkid WHERE m.instanceid = ?");
        stmt->setString(1, msg.mInstanceId.c_str());
        traceQuery("dBProcs::CheckIfCertCompromised", *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        return rs && rs->next() && rs->getInt("UserState") == qlmx::UserState_CertCompromised;
    });
}

// Checks that the instance id is registered and belongs to the user logging in; both must match on
// the same row. An id registered to another user is reported like an unknown one.
bool dBProcs::CheckValidityOfCertificate(const CtiDbVerifyUserLoginHistoryMsg& msg)
{
    const char* const name = "dBProcs::CheckValidityOfCertificate";
    // The empty callback is the failure hook: this procedure only reads, so it has nothing to roll
    // back.
    return runProcedureWith("dBProcs::CheckValidityOfCertificate - ERROR SQLException - ",
                            "dBProcs::CheckValidityOfCertificate - Unknown Exception", [] {}, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const std::string userId = dbl::util::toUTF8(static_cast<const wchar_t*>(msg.mAppLoginUserId));
        const QlmxTables& t = QlmxTables::of(userIsEndUser(c, userId));
        auto stmt = c.prepareStatement(std::string("SELECT m.pkid AS PKID FROM ") + t.map + " m JOIN " + t.userTable +
                                       " u ON m." + t.userKey + " = u.pkid WHERE m.instanceid = ? AND u." +
                                       t.userIdColumn + " = ?");
        stmt->setString(1, msg.mInstanceId.c_str());
        stmt->setString(2, userId);
        traceQuery(name, *stmt);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        if (rs && rs->next()) return true;
        traceError(std::string(name) +
                   " - Invalid InstanceID or QLMX profile doesn't exist for provided InstanceID and User");
        return false;
    });
}

bool dBProcs::insertQLMXtableForThirdPartyCert(const CtiDbVerifyUserLoginHistoryMsg& msg)
{
    if (!msg.mIsChainVerified) {
        traceError(std::string(kInsertName) + " - certificate chain not verified, nothing registered");
        return false;
    }
    // Declared outside the two callbacks because both need it: the work opens the connection and
    // the failure callback rolls back on it. It is still null when opening the connection is what
    // failed, hence the test there.
    std::unique_ptr<dbl::ConnectorPub> pub;
    return runProcedureWith(
        "dBProcs::insertQLMXtableForThirdPartyCert - SQL Exception",
        "dBProcs::insertQLMXtableForThirdPartyCert - Unknown Exception",
        [&] {
            if (pub) DbRollback(*pub);
        },
        [&] {
            pub = std::make_unique<dbl::ConnectorPub>(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            const std::string pkid = newPkid();
            const std::string expiry = expiryText(msg.mX509peerCert_notAfter);
            const int bits = msg.mX509peerCert_PubKeyLen;
            const std::string userId = dbl::util::toUTF8(static_cast<const wchar_t*>(msg.mAppLoginUserId));
            traceDetail(std::string(kInsertName) +
                        " - pkid,expiry date, key size, instance Id length are respectively ," + expiry + "," +
                        std::to_string(bits) + "," + std::to_string(msg.mInstanceId.length()));
            if (msg.mInstanceId.isEmpty()) {
                traceError(std::string(kInsertName) + " - Instance id is empty");
                return false;
            }
            if (expiry.empty()) {
                traceError(std::string(kInsertName) + " - expiry date unreadable, nothing registered");
                return false;
            }

            // The code of the key size comes from its type table: a size the
            // table does not know is not recorded under another size's code.
            auto keySize = pub->prepareStatement("SELECT enum AS KeySizeCode FROM typekeysize WHERE bits = ?");
            keySize->setInt(1, bits);
            dbl::XResultSetPtr sizes = pub->executeQuery(keySize);
            if (!sizes || !sizes->next()) {
                traceError(std::string(kInsertName) + " - no key size type for " + std::to_string(bits) +
                           " bits, nothing registered");
                return false;
            }
            const int keySizeCode = sizes->getInt("KeySizeCode");

            const bool endUser = userIsEndUser(*pub, userId);
            const QlmxTables& t = QlmxTables::of(endUser);
            // The map row needs the owner's pkid, while the message carries only the login id.
            auto owner = pub->prepareStatement(std::string("SELECT pkid AS PKID FROM ") + t.userTable + " WHERE " +
                                               t.userIdColumn + " = ?");
            owner->setString(1, userId);
            dbl::XResultSetPtr owners = pub->executeQuery(owner);
            if (!owners || !owners->next()) {
                traceError(std::string(kInsertName) + " - no user for the login id, nothing registered");
                return false;
            }
            const std::string ownerPkid = owners->getString("PKID");
            if (!endUser)
                traceDetail(std::string(kInsertName) + " - pkid,expiry date, key size are respectively " + ownerPkid +
                            "," + expiry + "," + std::to_string(bits));

            // All lookups and refusals come before this point, so the early returns leave no
            // transaction begun. From here the two inserts are committed together, and a failure
            // between them must not leave a map row without its tracking row.
            pub->beginTransaction();
            auto map = pub->prepareStatement(std::string("INSERT INTO ") + t.map + " (instanceid, pkid, " + t.userKey +
                                             ", upgradefinishtime, tkkeysize) VALUES (?, ?, ?, ?, ?)");
            map->setString(1, msg.mInstanceId.c_str());
            map->setString(2, pkid);
            map->setString(3, ownerPkid);
            map->setString(4, expiry);
            map->setInt(5, keySizeCode);
            pub->executeUpdate(map);
            // The tracking row the login check that follows reads: free, no node.
            auto dynamic = pub->prepareStatement(std::string("INSERT INTO ") + t.dynamic + " (pkid, " + t.mapKey +
                                                 ", fkprocessnode, userstate) VALUES (?, ?, NULL, ?)");
            // The tracking row gets a fresh key of its own; the link to the map row is the map's
            // pkid bound next, in the column CheckIfCertCompromised joins on.
            dynamic->setString(1, newPkid());
            dynamic->setString(2, pkid);
            dynamic->setInt(3, qlmx::UserState_Free);
            pub->executeUpdate(dynamic);
            pub->commitTransaction();
            return true;
        });
}
