// The certificate login history: whether a login with a certificate
// instance may proceed, and the state row it writes; the message-waiting lamp.

#include <memory>

#include "db/DbSettings.h"
#include "db/QlmxTables.h"
#include "db/dBProcs.h"
#include "platform/dbl/DblUtil.h"

namespace {
constexpr const char* kVerifyName = "dBProcs::VerifyUserLoginHistory";

// The comparison is strict: with a retry count of 3, reconnects 0 to 2 give the caller's state and
// 3 gives CertCompromised. A retry count of 0 marks even the first attempt.
int stateForReconnect(uint32_t reconnects, int belowLimit)
{
    return reconnects < DbSettings::instance().getInstanceIdRetryCount() ? belowLimit : qlmx::UserState_CertCompromised;
}
}  // namespace

// Decides by who holds the certificate instance. A free instance is taken, one held by a node out
// of service is taken over, and one held by a node in service is refused. Apart from the early
// exits, the result is that of updateQLMXtables, so a login proceeds when its row was really
// changed.
bool dBProcs::VerifyUserLoginHistory(const CtiDbVerifyUserLoginHistoryMsg& msg)
{
    return runProcedure(kVerifyName, [&] {
        const std::string nodeText = std::to_string(msg.mNodeId);
        const std::string instanceId = msg.mInstanceId.c_str();
        const std::string count = std::to_string(msg.mReconnectRedirCount);
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // The kind of user selects the pair of tables. The same flag goes on to updateQLMXtables,
        // so the row that is checked and the row that is written are in the same tables.
        const bool isEndUser = userIsEndUser(c, dbl::util::toUTF8(static_cast<const wchar_t*>(msg.mAppLoginUserId)));
        const QlmxTables& t = QlmxTables::of(isEndUser);
        const std::string joined = std::string(" FROM ") + t.dynamic + " d JOIN " + t.map + " m ON d." + t.mapKey +
                                   " = m.pkid";

        // Reads the row without joining dorvane. A row whose process node is empty would vanish
        // from the second query's inner join and look like an unknown instance.
        auto held = c.prepareStatement("SELECT d.fkprocessnode AS ProcessNode, d.userstate AS UserState" + joined +
                                       " WHERE m.instanceid = ?");
        held->setString(1, instanceId);
        traceQuery(kVerifyName, *held);
        dbl::XResultSetPtr row = c.executeQuery(held);
        if (!row || !row->next()) return false;
        // Nobody holds the instance, so the login may take it while it is under the reconnect
        // limit. The final 0 means that there is no node whose rows need releasing.
        if (row->getString("ProcessNode").empty() || row->getInt("UserState") == qlmx::UserState_Free) {
            traceDetail(std::string(kVerifyName) + " -enduser- processnode empty, userstate=1 or 3Reconnect Count = " +
                        count);
            return updateQLMXtables(isEndUser, nodeText.c_str(), instanceId,
                                    stateForReconnect(msg.mReconnectRedirCount, qlmx::UserState_LoggedIn), 0);
        }

        auto holder = c.prepareStatement("SELECT d.userstate AS UserState, z.ctiid AS NodeID" + joined +
                                         " JOIN dorvane z ON z.fkprocessnode = d.fkprocessnode WHERE m.instanceid = ?");
        holder->setString(1, instanceId);
        traceQuery(kVerifyName, *holder);
        row = c.executeQuery(holder);
        if (!row || !row->next()) return false;
        const int nodeId = row->getInt("NodeID");
        // A held row in a state other than LoggedIn is refused without a write, so an instance
        // marked CertCompromised stays refused while its row names a node and is not set free.
        // Node 0 is refused as well, because updateQLMXtables reads 0 as "no node to release".
        if (nodeId == 0 || row->getInt("UserState") != qlmx::UserState_LoggedIn) return false;

        const std::string inService = std::string(kVerifyName) + " - isNodeInService( " + std::to_string(nodeId) + ")";
        // The holder's node is down, so its login no longer counts. The reconnect count is not
        // consulted here, and the node's id is passed on so that its rows are released first.
        if (!msg.mCTIList.IsNodeInService(static_cast<SdlNodeId>(nodeId))) {
            traceDetail(inService + "= false");
            return updateQLMXtables(isEndUser, nodeText.c_str(), instanceId, qlmx::UserState_LoggedIn, nodeId);
        }
        if (isEndUser) traceDetail(inService + "= trueReconnect Count = " + count);
        // The holder is alive, so both possible states are refusals: FurtherLogin below the limit
        // and CertCompromised from it on. updateQLMXtables stores either one and returns false.
        return updateQLMXtables(isEndUser, nodeText.c_str(), instanceId,
                                stateForReconnect(msg.mReconnectRedirCount, qlmx::UserState_FurtherLogin), 0);
    });
}

// Writes the node and state for one instance, after releasing the rows of a dead node if an id
// other than 0 is given. True needs exactly one changed row and a state that is not a refusal.
bool dBProcs::updateQLMXtables(bool isEndUser, const char* nodeCtiId, const std::string& instanceId, int userState,
                               int outOfServiceNodeId)
{
    // Declared outside both lambdas so that the error handler can reach the connection. It is
    // still null if opening the connection threw, hence the test before the rollback.
    std::unique_ptr<dbl::Connector> c;
    return runProcedureWith(
        "dBProcs::updateQLMXtables - ERROR SQLException - ", "dBProcs::updateQLMXtables - Unknown Exception",
        [&] {
            if (c) DbRollback(*c);
        },
        [&] {
            const QlmxTables& t = QlmxTables::of(isEndUser);
            c = std::make_unique<dbl::Connector>(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            // The last condition skips a row that is already in the wanted state. If another login
            // has set LoggedIn in the meantime, no row changes and this call returns false. In a
            // takeover the row was LoggedIn when it was checked, so the release has to change it
            // before this statement runs.
            auto stmt = c->prepareStatement(std::string("UPDATE ") + t.dynamic +
                                            " SET fkprocessnode = (SELECT fkprocessnode FROM dorvane WHERE ctiid = ?),"
                                            " userstate = ? WHERE " + t.ofInstance() + " AND userstate <> ?");
            stmt->setNumber(1, nodeCtiId ? nodeCtiId : "");
            stmt->setInt(2, userState);
            stmt->setString(3, instanceId);
            stmt->setInt(4, userState);

            // The dead node's rows are released and this row taken in one
            // transaction: both stay or neither.
            c->beginTransaction();
            if (outOfServiceNodeId != 0) {
                traceDetail("dBProcs::VerifyUserLoginHistory - oosNodeId=" + std::to_string(outOfServiceNodeId));
                if (!updateNodeIdAndState(isEndUser, outOfServiceNodeId, *c)) {
                    // Returning false throws nothing, so the error handler above does not run and
                    // the rollback has to be made here.
                    DbRollback(*c);
                    return false;
                }
            }
            const int changed = c->executeUpdate(stmt);
            // A refused login's state (a further login, or compromised) is
            // written all the same: it is committed, never rolled back.
            c->commitTransaction();
            const bool result =
                changed == 1 && userState != qlmx::UserState_FurtherLogin && userState != qlmx::UserState_CertCompromised;
            traceDetail("dBProcs::updateQLMXTables - count=( " + std::to_string(changed) + ") finalResult=" +
                        std::to_string(result) + " sql = " + stmt->traceText());
            return result;
        });
}

// Sets the lamp state of one line. An empty partition name addresses the line that has no
// partition, not the number in every partition.
bool dBProcs::UpdateMWRecord(DVNString partition, DVNString pattern, int lampBlinkRate)
{
    const std::string where = std::string(" Partition=") + partition.c_str() + " Pattern=" + pattern.c_str();
    const std::string failed = "dBProcs::UpdateMWRecord -  MWI update FAILED for " + where;
    return runProcedure("dBProcs::dBProcs::updateMWRecord", [&] {
        std::string partitionPkid;
        // A name that cannot be resolved ends the call before a connection for the update is
        // opened; otherwise the statement would be bound with an empty key.
        if (!partition.isEmpty() && !RoutePartitionNameToPkid(partition.c_str(), partitionPkid)) {
            traceError(failed);
            return false;
        }
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Both texts take the lamp state and the pattern as markers 1 and 2. The third marker
        // exists just in the partition form, so its binding below repeats the same test.
        auto stmt = c.prepareStatement(partition.isEmpty()
                                           ? "UPDATE numplan SET tklampblinkrate_messagewaiting = ? "
                                             "WHERE dnorpattern = ? AND fkroutepartition IS NULL"
                                           : "UPDATE numplan SET tklampblinkrate_messagewaiting = ? "
                                             "WHERE dnorpattern = ? AND fkroutepartition = ?");
        stmt->setInt(1, lampBlinkRate);
        stmt->setString(2, pattern.c_str());
        if (!partition.isEmpty()) stmt->setString(3, partitionPkid);
        traceDetail("dBProcs::UpdateMWRecord - QueryString = " + stmt->traceText());
        // No changed row means that no line has this pattern in this partition, which is reported
        // as a failure.
        if (c.executeUpdate(stmt) > 0) {
            traceDetail("dBProcs::UpdateMWRecord -  MWI updated for " + where + " to " + std::to_string(lampBlinkRate));
            return true;
        }
        traceError(failed);
        return false;
    });
}
