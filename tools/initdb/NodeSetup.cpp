/*
 * Edits the configuration database in separate steps, each opening its own connection and ending
 * in its own commit. The demo steps compare primary keys with a freshly seeded second database: a
 * row counts as demo data when its pkid is in the seed's table of the same name. The order of
 * demoTables() carries the foreign keys, forwards to delete and backwards to insert. The other
 * steps look a row up by name or node, then insert it under a newKey() or update the one found.
 * Missing prerequisites, such as a node with the CTI service, are thrown as runtime_error.
 */
#include "tools/initdb/NodeSetup.h"

#include <unistd.h>

#include <openssl/rand.h>

#include <cstdio>
#include <set>
#include <stdexcept>

#include "platform/dbl/Connector.h"
#include "platform/dbl/SchemaLoader.h"
#include "tools/initdb/DemoUser.h"

namespace initdb {
namespace {

// The group names must match DirGroup.Name in the database; putApplicationUser throws when one is
// not there.
constexpr const char* kCtiEnabledGroup = "Standard CTI Enabled";
constexpr const char* kAllDevicesGroup = "Standard CTI Allow Control of All Devices";
constexpr int kCtiService = 4;
constexpr int kCallControlService = 0;
constexpr int kPasswordCredential = 3;

using Rows = dbl::XResultSetPtr;

// The set of primary keys in one table. Reading them all at once lets the callers test or delete
// rows afterwards without a result set still open on that table.
std::set<std::string> keysOf(dbl::Connector& c, const char* table)
{
    std::set<std::string> keys;
    // Table names come from demoTables(), never from input.
    Rows rs = c.executeQuery(std::string("SELECT pkid FROM ") + table);
    while (rs->next()) keys.insert(rs->getString(1));
    return keys;
}

// The node the server runs as: the one its CTI service belongs to.
std::string ownNode(dbl::Connector& c)
{
    auto q = c.prepareStatement("SELECT fkProcessNode FROM ProcessNodeService WHERE tkService = ?");
    q->setInt(1, kCtiService);
    Rows rs = c.executeQuery(q);
    if (!rs->next()) throw std::runtime_error("the database names no node with the CTI service");
    return rs->getString(1);
}

// The first column of the first row, or an empty string when nothing matches. Callers take empty
// as "not there", so the query must select a column that is never empty, such as pkid. The SQL
// takes exactly one parameter.
std::string singleKey(dbl::Connector& c, const std::string& sql, const std::string& value)
{
    auto q = c.prepareStatement(sql);
    q->setString(1, value);
    Rows rs = c.executeQuery(q);
    return rs->next() ? rs->getString(1) : std::string();
}

}  // namespace

// Keep a new table ahead of those its rows point to: Credential names its user through
// fkApplicationUser, so it stands before ApplicationUser. Each table needs a pkid column, since
// the demo steps find rows by it.
const std::vector<const char*>& demoTables()
{
    static const std::vector<const char*> tables = {
        "ApplicationUserDeviceMap", "ApplicationUserDirGroupMap", "EndUserDirGroupMap", "Credential",
        "CallForwardDynamic", "DNDDynamic", "ExtensionMobilityDynamic", "RemoteDestinationDynamic",
        "RemoteDestination", "PickupGroupLineMap", "PickupGroupProcessNodeMapDynamic", "PickupGroup", "CallPark",
        "ApplicationDialRule", "CallingSearchSpaceMember", "DeviceNumPlanMap", "NumPlan", "Device",
        "VoiceMessagingProfile", "VoiceMessagingPilot", "CallingSearchSpace", "RoutePartition", "EndUser",
        "ApplicationUser",
    };
    return tables;
}

std::string makeSeedDatabase(const std::string& file)
{
    // The log and journal files go with the database: SQLite could otherwise take a leftover
    // journal for that of the new file. A file that is not there is no error, as the results are
    // not looked at.
    for (const char* left : {"", "-wal", "-shm", "-journal"}) unlink((file + left).c_str());
    return dbl::SchemaLoader::ensureSqliteDatabase(file);
}

// Counts by key alone, so a demo row that was edited since still counts. Both connections only
// read.
int demoRowsIn(const std::string& connection, const std::string& seedConnection)
{
    dbl::Connector seed(seedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    int found = 0;
    for (const char* table : demoTables()) {
        const std::set<std::string> present = keysOf(c, table);
        for (const std::string& key : keysOf(seed, table)) found += present.count(key) ? 1 : 0;
    }
    return found;
}

int removeDemo(const std::string& connection, const std::string& seedConnection)
{
    dbl::Connector seed(seedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    int removed = 0;
    for (const char* table : demoTables()) {
        // Prepared once for each table and bound again for each key. A key already gone deletes
        // nothing and adds 0 to the count, so a second run returns 0.
        auto remove = c.prepareStatement(std::string("DELETE FROM ") + table + " WHERE pkid = ?");
        for (const std::string& key : keysOf(seed, table)) {
            remove->setString(1, key);
            removed += c.executeUpdate(remove);
        }
    }
    c.commitTransaction();
    return removed;
}

// Copies each seed row whose key the database lacks. A row already present is left as it is, edits
// included, and is not counted.
int addDemo(const std::string& connection, const std::string& seedConnection)
{
    dbl::Connector seed(seedConnection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    int added = 0;
    const auto& tables = demoTables();
    // Backwards through the list, so that a row's targets are in before the row itself:
    // ApplicationUser first, its Credential later.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        const std::set<std::string> present = keysOf(c, *t);
        Rows rows = seed.executeQuery(std::string("SELECT * FROM ") + *t);
        // Built from the seed's own columns: for columns a, b and c, names is "a, b, c" and marks
        // is "?, ?, ?". Naming the columns makes their order in the target table irrelevant.
        std::string names, marks;
        for (int i = 1; i <= rows->getColumnCount(); ++i) {
            names += (i > 1 ? ", " : "") + rows->getColumnName(i);
            marks += i > 1 ? ", ?" : "?";
        }
        auto insert = c.prepareStatement(std::string("INSERT INTO ") + *t + " (" + names + ") VALUES (" + marks + ")");
        const int key = rows->findColumn("pkid");
        while (rows->next()) {
            if (present.count(rows->getString(key))) continue;
            for (int i = 1; i <= rows->getColumnCount(); ++i) {
                const std::string value = rows->getString(i);
                // wasNull() speaks of the value read last, so it must directly follow getString();
                // without it a NULL would be inserted as text.
                if (rows->wasNull())
                    insert->setNull(i);
                else
                    insert->setString(i, value);
            }
            added += c.executeUpdate(insert);
        }
    }
    c.commitTransaction();
    return added;
}

bool hasDemoUser(const std::string& connection)
{
    dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    return !singleKey(c, "SELECT pkid FROM ApplicationUser WHERE Name = ?", kDemoUser).empty();
}

void setNodeName(const std::string& connection, const std::string& name)
{
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    auto rename = c.prepareStatement("UPDATE ProcessNode SET Name = ? WHERE pkid = ?");
    rename->setString(1, name);
    // ownNode() throws when no node has the CTI service, before the update runs.
    rename->setString(2, ownNode(c));
    c.executeUpdate(rename);
    c.commitTransaction();
}

// Finds or adds the node, then its Dorvane row, then sets the port. With host "node2" and id 3,
// both unknown, it inserts a ProcessNode named node2 and a Dorvane_3 with CtiID 3 pointing to it.
// With an empty host the node is the server's own.
void setCallControl(const std::string& connection, const CallControl& server)
{
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    const std::string own = ownNode(c);
    std::string node = server.host.empty() ? own : singleKey(c, "SELECT pkid FROM ProcessNode WHERE Name = ?", server.host);
    if (node.empty()) {
        node = newKey();
        auto add = c.prepareStatement("INSERT INTO ProcessNode (pkid, Name, Description) VALUES (?, ?, ?)");
        add->setString(1, node);
        add->setString(2, server.host);
        add->setString(3, "Call-control node");
        c.executeUpdate(add);
    }
    // The node's call-control server, or another of the cluster's.
    std::string dorvane = singleKey(c, "SELECT pkid FROM Dorvane WHERE fkProcessNode = ?", node);
    if (dorvane.empty()) {
        // Only an existing row can keep its id; a new one has none to keep, so 0 is refused here.
        if (server.id <= 0) throw std::runtime_error("a call-control server of another node needs its node id");
        dorvane = newKey();
        auto add = c.prepareStatement("INSERT INTO Dorvane (pkid, Name, Description, fkProcessNode, CtiID) VALUES (?, ?, ?, ?, ?)");
        add->setString(1, dorvane);
        add->setString(2, "Dorvane_" + std::to_string(server.id));
        add->setString(3, "Call-control server");
        add->setString(4, node);
        add->setInt(5, server.id);
        c.executeUpdate(add);
    } else if (server.id > 0) {
        auto id = c.prepareStatement("UPDATE Dorvane SET CtiID = ? WHERE pkid = ?");
        id->setInt(1, server.id);
        id->setString(2, dorvane);
        c.executeUpdate(id);
    }
    // The port is not kept for each server: the update goes by parameter name and service,
    // whichever node was chosen above. It is written to the defaults table too.
    if (server.port > 0) {
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"}) {
            auto port = c.prepareStatement(std::string("UPDATE ") + table +
                                           " SET ParamValue = ? WHERE ParamName = 'SdlListeningPort' AND tkService = ?");
            port->setString(1, std::to_string(server.port));
            port->setInt(2, kCallControlService);
            c.executeUpdate(port);
        }
    }
    c.commitTransaction();
}

// The password credential is deleted and inserted anew for new and existing users alike, so one
// path serves both. Credentials of other kinds stay.
bool putApplicationUser(const std::string& connection, const std::string& name, const std::string& sealedHex,
                        bool allDevices)
{
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    std::string user = singleKey(c, "SELECT pkid FROM ApplicationUser WHERE Name = ?", name);
    const bool added = user.empty();
    if (added) {
        user = newKey();
        auto add = c.prepareStatement("INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES (?, ?, ?)");
        add->setString(1, user);
        add->setString(2, name);
        add->setBoolean(3, false);
        c.executeUpdate(add);
    }
    auto drop = c.prepareStatement("DELETE FROM Credential WHERE fkApplicationUser = ? AND tkCredential = ?");
    drop->setString(1, user);
    drop->setInt(2, kPasswordCredential);
    c.executeUpdate(drop);
    // Standard policies sort first; another is taken only when there is no standard one.
    Rows policy = c.executeQuery("SELECT pkid FROM CredentialPolicy ORDER BY IsStandard DESC");
    if (!policy->next()) throw std::runtime_error("the database holds no credential policy");
    auto credential = c.prepareStatement(
        "INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, DoesNotExpire) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    credential->setString(1, newKey());
    credential->setString(2, user);
    credential->setInt(3, kPasswordCredential);
    credential->setSecretString(4, sealedHex);
    credential->setString(5, policy->getString(1));
    credential->setBoolean(6, true);
    c.executeUpdate(credential);
    // Memberships are only added here: allDevices false leaves an existing user's earlier
    // membership in place.
    std::vector<const char*> groups{kCtiEnabledGroup};
    if (allDevices) groups.push_back(kAllDevicesGroup);
    for (const char* group : groups) {
        const std::string g = singleKey(c, "SELECT pkid FROM DirGroup WHERE Name = ?", group);
        if (g.empty()) throw std::runtime_error(std::string("the database holds no group '") + group + "'");
        auto member = c.prepareStatement(
            "SELECT pkid FROM ApplicationUserDirGroupMap WHERE fkApplicationUser = ? AND fkDirGroup = ?");
        member->setString(1, user);
        member->setString(2, g);
        // Already a member, so running this again for the same user adds no second row.
        if (c.executeQuery(member)->next()) continue;
        auto map = c.prepareStatement(
            "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) VALUES (?, ?, ?)");
        map->setString(1, newKey());
        map->setString(2, user);
        map->setString(3, g);
        c.executeUpdate(map);
    }
    c.commitTransaction();
    return added;
}

std::string newKey()
{
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random bytes");
    // The version and variant bits of a random (version 4) UUID: the third group starts with 4 and
    // the fourth with 8, 9, a or b. For example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
    // becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 digits, 4 hyphens and the closing NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace initdb
