#pragma once
// What the call benchmarks share: the cluster with phones for the line
// pairs, this program linked to its stand-in as a node, and two
// applications of the demo user with every phone line open.

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"
#include "bench/BenchCluster.h"
#include "bench/BenchSimNode.h"
#include "platform/dbl/Connector.h"

namespace plexor::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// "--name=value" into value; false when the argument is another option.
inline bool option(const char* arg, const char* name, int& value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = std::atoi(arg + n + 1);
    return true;
}

// Every line of every phone, in the order the stand-in's load pairs them.
inline std::vector<PhoneLine> phoneLines(const std::string& database)
{
    std::vector<PhoneLine> out;
    dbl::Connector c(dbl::SchemaLoader::ensureSqliteDatabase(database, ""), dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement(
        "SELECT d.Name, n.DNOrPattern FROM Device d JOIN DeviceNumPlanMap m ON m.fkDevice = d.pkid "
        "JOIN NumPlan n ON n.pkid = m.fkNumPlan WHERE d.tkClass = 1 ORDER BY d.Name, m.NumPlanIndex");
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    while (rs && rs->next()) out.push_back({rs->getString(1), rs->getString(2)});
    return out;
}

// Application users "benchshare<k>", k from 0, each with the demo user's
// password and CTI rights but not control of every device: user k controls
// the phones of span lines from line k * step on (in the order of lines,
// counted round its end), so that a session of it carries its share of the
// node and not the node whole. Made in the database before the server
// starts, which reads its users once; false with the reason on error.
inline std::u16string shareUser(int k)
{
    const std::string name = "benchshare" + std::to_string(k);
    return std::u16string(name.begin(), name.end());
}

inline bool seedShareUsers(const std::string& database, const std::vector<PhoneLine>& lines, int users, int step,
                           int span, std::string& reason)
{
    if (lines.empty() || users <= 0) return true;
    auto key = [](int table, long n) {
        char text[64];
        std::snprintf(text, sizeof text, "5a1b6f00-be%02d-4000-8000-%012ld", table, n);
        return std::string(text);
    };
    const std::string demo = "5a1b6f00-000a-4000-8000-000000000001";
    try {
        dbl::Connector c(dbl::SchemaLoader::ensureSqliteDatabase(database, ""), dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        auto group = c.prepareStatement("SELECT pkid FROM DirGroup WHERE Name = ?");
        group->setString(1, "Standard CTI Enabled");
        dbl::XResultSetPtr g = c.executeQuery(group);
        if (!g || !g->next()) throw std::runtime_error("no CTI group to give the share users");
        const std::string ctiGroup = g->getString(1);
        auto device = c.prepareStatement("SELECT pkid FROM Device WHERE Name = ?");
        std::vector<std::string> devicePkids;
        for (const PhoneLine& line : lines) {
            device->setString(1, line.device);
            dbl::XResultSetPtr d = c.executeQuery(device);
            devicePkids.push_back(d && d->next() ? d->getString(1) : std::string());
        }
        auto user = c.prepareStatement("INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES (?, ?, ?)");
        auto credential = c.prepareStatement(
            "INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, "
            "DoesNotExpire) SELECT ?, ?, tkCredential, Credentials, fkCredentialPolicy, DoesNotExpire FROM Credential "
            "WHERE fkApplicationUser = ?");
        auto member = c.prepareStatement(
            "INSERT INTO ApplicationUserDirGroupMap (pkid, fkApplicationUser, fkDirGroup) VALUES (?, ?, ?)");
        auto controls = c.prepareStatement(
            "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES (?, ?, ?)");
        long row = 0;
        for (int k = 0; k < users; ++k) {
            const std::string pkid = key(20, k);
            const std::u16string name16 = shareUser(k);
            user->setString(1, pkid);
            user->setString(2, std::string(name16.begin(), name16.end()));
            user->setBoolean(3, false);
            c.executeUpdate(user);
            credential->setString(1, key(21, k));
            credential->setString(2, pkid);
            credential->setString(3, demo);
            c.executeUpdate(credential);
            member->setString(1, key(22, k));
            member->setString(2, pkid);
            member->setString(3, ctiGroup);
            c.executeUpdate(member);
            // A device of two lines in the span is controlled once.
            std::set<std::string> given;
            for (int j = 0; j < std::min<int>(span, static_cast<int>(lines.size())); ++j) {
                const size_t i = (static_cast<size_t>(k) * static_cast<size_t>(step) + static_cast<size_t>(j)) % lines.size();
                const std::string& d = devicePkids[i];
                if (d.empty() || !given.insert(d).second) continue;
                controls->setString(1, key(23, ++row));
                controls->setString(2, pkid);
                controls->setString(3, d);
                c.executeUpdate(controls);
            }
        }
        c.commitTransaction();
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
    return true;
}

// "--name=A,B,..." into values; false when the argument is another option.
inline bool listOption(const char* arg, const char* name, std::vector<int>& values)
{
    int first = 0;
    if (!option(arg, name, first)) return false;
    values.clear();
    for (const char* at = std::strchr(arg, '=') + 1; *at;) {
        char* end = nullptr;
        const long v = std::strtol(at, &end, 10);
        if (end == at || v <= 0) break;
        values.push_back(static_cast<int>(v));
        if (*end != ',') break;
        at = end + 1;
    }
    return true;
}

// Users of a share of the lines each (seedShareUsers); none by default.
struct ShareUsers {
    int users = 0;
    int step = 0;
    int span = 0;
};

// The server's two cores (0 and 1 unless a bench's option names others).
inline std::vector<int>& serverCores()
{
    static std::vector<int> cores = {0, 1};
    return cores;
}

// "--name=A,B,..." into cores (0 included); false when the argument is
// another option.
inline bool coresOption(const char* arg, const char* name, std::vector<int>& cores)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    cores.clear();
    for (const char* at = arg + n + 1; *at;) {
        char* end = nullptr;
        const long c = std::strtol(at, &end, 10);
        if (end == at || c < 0 || c >= CPU_SETSIZE) break;
        cores.push_back(static_cast<int>(c));
        if (*end != ',') break;
        at = end + 1;
    }
    return true;
}

// The cores this program may run on (as it was started, for instance under
// taskset) without the given ones.
inline std::vector<int> allowedCoresBesides(const std::vector<int>& taken)
{
    std::vector<int> out;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set) && std::find(taken.begin(), taken.end(), c) == taken.end()) out.push_back(c);
    return out;
}

// "0,1" for the cores.
inline std::string coreList(const std::vector<int>& cores)
{
    std::string out;
    for (int c : cores) out += (out.empty() ? "" : ",") + std::to_string(c);
    return out;
}

// The cluster with phones for the line pairs, the server on its two cores
// with its certificates, the share users, and this program linked to the
// stand-in as a node (beside the peers and settings already in o); empty
// once the pairs' lines are read, else what failed.
inline std::string startPairsCluster(ServerCluster& cluster, std::unique_ptr<SimNode>& node, int pairs,
                                     std::vector<PhoneLine>& lines, ServerCluster::Options o = {},
                                     ShareUsers shares = {})
{
    node = std::make_unique<SimNode>(platform::getProductVersion());
    o.phones = 2 * pairs;
    o.serverCores = serverCores();
    o.prepare = [&cluster, shares](const std::string& root) {
        if (!servertest::installCertificates(root)) return std::string("certificates");
        std::string reason;
        if (!seedShareUsers(cluster.database(), phoneLines(cluster.database()), shares.users, shares.step,
                            shares.span, reason))
            return "share users: " + reason;
        return std::string();
    };
    o.simPeers.push_back(node->peerEntry());
    if (std::string failed = cluster.start(o); !failed.empty()) return failed;
    if (!node->link(kClusterNode, cluster.host(), cluster.dvnPort(), kAnswerMs)) return "no link to the stand-in";
    lines = phoneLines(cluster.database());
    if (lines.size() < static_cast<size_t>(2 * pairs)) return "too few lines";
    return "";
}

// The open of a line with every event of its filter on, and the tones of
// the mask.
inline CCtiApiLineOpenRequest everyEventOpen(const PhoneLine& line, uint32_t toneMask)
{
    CCtiApiLineOpenRequest open;
    open.mDeviceName = line.device.c_str();
    open.mLineName = line.number.c_str();
#define BENCH_EVERY_EVENT(flag) open.mLineEventFilter.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(BENCH_EVERY_EVENT)
#undef BENCH_EVERY_EVENT
    open.mLineEventFilter.dwToneChanged = toneMask;
    return open;
}

struct CallSetup {
    ServerCluster cluster;
    std::unique_ptr<SimNode> node;
    EventApp apps[2];
    std::vector<PhoneLine> lines;

    // The server on cores 0 and 1; empty once both applications have every
    // line open, else what failed.
    std::string start(int pairs, const std::vector<std::string>& simOptions = {}, ShareUsers shares = {})
    {
        ServerCluster::Options o;
        o.simOptions = simOptions;
        // Room for the open-line sessions beside the two applications.
        o.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '500' WHERE ParamName = 'MaxCTIConnections' "
                        "AND tkService = 4",
                        // A large node's opens take minutes, while the other
                        // application reads nothing: a long heartbeat keeps it.
                        "UPDATE ProcessConfigDefaults SET ParamValue = '300' WHERE ParamName = "
                        "'ApplicationHeartbeatMinInterval' AND tkService = 4"};
        if (std::string failed = startPairsCluster(cluster, node, pairs, lines, o, shares); !failed.empty())
            return failed;
        for (EventApp& app : apps)
            if (!app.login(cluster, 10)) return "login failed";
        // The phones register at the stand-in as it starts; opens are asked
        // again until every line is in.
        const auto t0 = Clock::now();
        for (int k = 0; k < 2; ++k) {
            int opened = 0;
            const bool all = eventually([&] {
                opened = apps[k].openLines(lines, 1000);
                return opened == static_cast<int>(lines.size());
            }, 10 * kAnswerMs, std::chrono::milliseconds(500));
            if (!all) {
                std::printf("application %d opened %d of %zu lines (first failure 0x%x)\n", k, opened, lines.size(),
                            apps[k].firstFailure);
                return "lines did not open";
            }
        }
        std::printf("two applications opened %zu lines each in %.1f s (server and stand-in warming up)\n",
                    lines.size(), seconds(Clock::now() - t0));
        return "";
    }

    // Whether both applications have seen the calls cleared since the idle
    // counts, within the deadline; the time they had.
    std::optional<Clock::time_point> bothSaw(const uint64_t idles[2], uint64_t calls, int ms)
    {
        const bool seen = eventually([&] {
            return apps[0].idles.load() - idles[0] >= 2 * calls && apps[1].idles.load() - idles[1] >= 2 * calls;
        }, ms, std::chrono::milliseconds(2));
        if (!seen) return std::nullopt;
        return Clock::now();
    }
};

}  // namespace plexor::bench
