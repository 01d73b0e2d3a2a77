#pragma once
// A cluster whose configuration the test changes in the database while the
// real server runs.

#include "E2eCluster.h"

namespace e2e {

template <class Base>
class FollowsChanges : public Base {
protected:
    // Waits until the server's change task follows the table: a change
    // committed before it subscribed is one it never hears of, as one made
    // before the server started.
    bool serverFollows(const std::string& table)
    {
        const std::string query = "SELECT client FROM PlexorChangeClient WHERE tablename = '" + table + "'";
        return eventually([&] {
            for (const std::string& client : this->rows(query))
                if (client.rfind("Plexor@", 0) == 0) return true;
            return false;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
    }
};

using ChangesCluster = FollowsChanges<Cluster>;

}  // namespace e2e
