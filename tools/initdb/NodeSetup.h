#pragma once
// A node's configuration database set up by its operator: the node's name,
// its call-control server, application users with passwords of the
// operator's choosing, and the demo rows (users, phones, lines and what
// hangs on them) added or removed by the seed's own keys, so that rows the
// operator made are never touched. Each step is one transaction; a failure
// throws with the reason.

#include <string>
#include <vector>

namespace initdb {

// The tables whose seeded rows are the demo's, each before the rows it
// names (removal runs in this order, an addition in the reverse one).
const std::vector<const char*>& demoTables();

// A database of the schema and the seed made at the file (replaced when
// present), to take the demo rows from.
std::string makeSeedDatabase(const std::string& file);

// How many of the seed's demo rows the database holds.
int demoRowsIn(const std::string& connection, const std::string& seedConnection);
// Removes them; the count removed.
int removeDemo(const std::string& connection, const std::string& seedConnection);
// Adds those missing; the count added.
int addDemo(const std::string& connection, const std::string& seedConnection);
// Whether the demo application user is in the database.
bool hasDemoUser(const std::string& connection);

// Renames the node the server runs as (the one with the CTI service).
void setNodeName(const std::string& connection, const std::string& name);

// The call-control server beside this node (no host), or another node's
// (its name or address, added with its node id when new); the server links
// to each. The node's own server's id is the node's id.
struct CallControl {
    std::string host;
    int id = 0;           // its node id; 0 keeps the present one
    unsigned port = 0;    // the call-control link port; 0 keeps the present one
};
void setCallControl(const std::string& connection, const CallControl& server);

// Adds the application user with CTI rights (and control of every device
// when asked), or gives an existing one the new password; sealedHex is the
// password in the credential store's form. True when it was added.
bool putApplicationUser(const std::string& connection, const std::string& name, const std::string& sealedHex,
                        bool allDevices);

// A fresh random key in the schema's form (8-4-4-4-12 hexadecimal digits).
std::string newKey();

}  // namespace initdb
