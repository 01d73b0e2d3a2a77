// This node's alert subscriptions of pickup groups. Rows are only updated:
// a node and group without a row cannot be subscribed.

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

const char* const kUpdateName = "dBProcs::updatePickupGroupSubscription - ";

// The key of a partition named without regard to case; empty when none.
std::string partitionPkid(dbl::Connector& connector, const std::string& name)
{
    auto statement = connector.prepareStatement("SELECT pkid AS pkid FROM RoutePartition WHERE my_lower(Name) = my_lower(?)");
    statement->setString(1, name);
    dbl::XResultSetPtr rows = connector.executeQuery(statement);
    return rows && rows->next() ? rows->getString("pkid") : std::string();
}

std::string describe(const DbPickupGroupUpdtMsg& message, bool withFlag)
{
    std::string text = std::string(" Partition=") + message.dnPartition.c_str() + " Pattern=" + message.dn.c_str();
    if (withFlag) text += " Subscription=" + std::to_string(message.subscription ? 1 : 0);
    return text;
}

} // namespace

bool dBProcs::clearPickupGroupSubscriptions()
{
    return guarded(*this, "dBProcs::clearPickupGroupSubscription - ERROR SQLException - ",
                   "dBProcs::clearPickupGroupSubscription - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(
            "UPDATE PickupGroupProcessNodeMapDynamic SET AlertNotificationEnabled = FALSE "
            "WHERE fkProcessNode = ? AND AlertNotificationEnabled = TRUE");
        statement->setString(1, mHostPkid);
        if (connector.executeUpdate(statement) < 1) {
            traceError("dBProcs::clearPickupGroupSubscriptions -  Update FAILED for " + mHostPkid);
            return false;
        }
        traceDetailed(*this, "dBProcs::clearPickupGroupSubscriptions -  Cleared subscription for node id " + mHostPkid);
        return true;
    });
}

bool dBProcs::UpdatePickupGroupSubscription(DbPickupGroupUpdtMsg& message)
{
    traceError(std::string(kUpdateName) + " strPartition =  " + message.dnPartition.c_str() + " strPattern = " +
                          message.dn.c_str() + " subscription = " + std::to_string(message.subscription ? 1 : 0));
    if (message.dn.isEmpty()) return clearPickupGroupSubscriptions();
    return guarded(*this, "dBProcs::updatePickupGroupSubscription - ERROR SQLException - ",
                   "dBProcs::updatePickupGroupSubscription - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const bool inPartition = !message.dnPartition.isEmpty();
        std::string partition;
        if (inPartition) {
            partition = partitionPkid(connector, message.dnPartition.c_str());
            if (partition.empty()) {
                traceError(std::string(kUpdateName) + " PickupGroup update FAILED for " + describe(message, false));
                return false;
            }
        }
        auto statement = connector.prepareStatement(
            std::string("UPDATE PickupGroupProcessNodeMapDynamic SET AlertNotificationEnabled = ? "
                        "WHERE fkProcessNode = ? AND fkPickupGroup IN (SELECT PG.pkid FROM NumPlan "
                        "LEFT OUTER JOIN PickupGroup PG ON PG.fkNumPlan_Pickup = NumPlan.pkid WHERE NumPlan.DNOrPattern = ? AND ") +
            (inPartition ? "NumPlan.fkRoutePartition = ?)" : "NumPlan.fkRoutePartition IS NULL)"));
        statement->setBoolean(1, message.subscription);
        statement->setString(2, mHostPkid);
        statement->setString(3, message.dn.c_str());
        if (inPartition) statement->setString(4, partition);
        traceStatement(*this, std::string(kUpdateName) + " Query is =  ", *statement);
        if (connector.executeUpdate(statement) < 1) {
            traceError(std::string(kUpdateName) + " PickupGroup update FAILED for " + describe(message, true));
            return false;
        }
        traceDetailed(*this, std::string(kUpdateName) + " PickupGroup updated for " + describe(message, true));
        return true;
    });
}

uint32_t dBProcs::AnswerPickupGroupUpdate(DbPickupGroupUpdtMsg& message)
{
    return UpdatePickupGroupSubscription(message) ? 0u : static_cast<uint32_t>(CTIERR_PICKUP_GROUP_UPDATE_FAILED);
}
