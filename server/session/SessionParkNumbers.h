#pragma once
// What one session keeps of call park: its park-number enumerations, the
// park numbers the park manager has sent and the client has not fetched
// yet, the park numbers by call-control node, and the park-number lines
// the client opened.

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace session {

enum class ParkQueryStatus : uint32_t {
    None = 0,         // nothing asked yet
    InProgress = 1,   // asked; more pages to come
    Completed = 2,    // the last page is in
    Incomplete = 3,
    ParkMgrTimedOut = 4,
    Aborted = 5,
};

// One open park-number enumeration.
struct ParkEnumeration {
    ParkQueryStatus status = ParkQueryStatus::None;
    uint32_t pendingSeq = 0;     // the waiting fetch; 0 when none waits
    uint32_t pendingCount = 0;   // how many numbers it asked for
    uint32_t countdown = 0;      // list-fetch time-outs still allowed
};

struct ParkNumber {
    std::string dn;
    std::string partition;
    uint32_t uniqueId = 0;
};

// A park-number line: registered once the park manager said so.
struct ParkLine {
    std::string dn;
    std::string partition;
    uint32_t node = 0;
    uint32_t openSeq = 0;
    bool registered = false;
    bool closing = false;
};

typedef std::pair<uint32_t, uint32_t> LineKey;

struct SessionParkNumbers {
    uint32_t lastHandle = 0;
    std::map<uint32_t, ParkEnumeration> enumerations;
    // Per node, the (number, partition) pairs the last fetch reported there.
    std::map<uint32_t, std::vector<std::pair<std::string, std::string>>> byNode;
    // A list, not a deque: an idle session holds no block for it.
    std::list<ParkNumber> queue;
    std::map<LineKey, ParkLine> lines;
    // Park-number lines counted as open.
    uint32_t openLines = 0;

    // The node of a park number known from a fetch: the first in node order
    // whose list holds it with the same partition.
    std::optional<uint32_t> nodeOf(const std::string& dn, const std::string& partition) const
    {
        for (const auto& [node, list] : byNode)
            for (const auto& [d, p] : list)
                if (d == dn && p == partition) return node;
        return std::nullopt;
    }
};

}  // namespace session
