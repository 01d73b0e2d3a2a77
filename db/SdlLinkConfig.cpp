// The SDL links to the other nodes of the cluster: one to each node's
// call-control server (application 100) and one to each other node's CTI
// server (application 200).

#include "db/dBProcs.h"

namespace {
constexpr unsigned kCallControlApp = 100;
constexpr unsigned kCtiApp = 200;
constexpr int kNotProvisioned = 2;
constexpr const char* kAdding = "dbProcs::configSdlLinks - Adding SdlLink to NodeId=";
constexpr const char* kAddFailed = "dbProcs::configSdlLinks - ERROR adding SdlLink to NodeId=";
}  // namespace

void dBProcs::getMySdlLinkInfo(std::string& hostName, unsigned& ctiPort, int& nodeId, unsigned& dvnPort)
{
    hostName = mHostname;
    ctiPort = mCTISDLListeningPort;
    nodeId = mNodeId;
    dvnPort = mDVNSDLListeningPort;
    traceLine(false, [&](CtiLogStream& t) {
        t << "dbProcs::getMySdlLinkInfo - Hostname=" << hostName << " CTI Port Number=" << ctiPort
          << " Nodeid=" << nodeId << " DVN Port Number=" << dvnPort;
    });
}

void dBProcs::configSdlLinks()
{
    std::string host;
    unsigned ctiPort = 0, dvnPort = 0;
    int own = 0;
    getMySdlLinkInfo(host, ctiPort, own, dvnPort);
    auto line = [&](const char* head, int node, unsigned app, const std::string& name, const char* portLabel,
                    unsigned port) {
        traceLine(false, [&](CtiLogStream& t) {
            t << head << node << " AppId=" << app << "Hostname/IP=" << name << portLabel << port;
        });
    };
    line(kAdding, own, kCallControlApp, host, " DVN Port Number=", dvnPort);
    if (own != 0 && startup().addLink(static_cast<unsigned>(own), kCallControlApp, host.c_str(),
                                      static_cast<int>(dvnPort)) != 0)
        line(kAddFailed, own, kCallControlApp, host, " DVN Port Number=", dvnPort);

    static const char* const kName = "dBProcs::configSdlLinks";
    runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        const std::string sql =
            "SELECT ProcessNode.Name AS ProcessNodeName, Dorvane.CtiID AS DorvaneCtiID FROM Dorvane "
            "JOIN ProcessNode ON Dorvane.fkProcessNode = ProcessNode.pkid";
        traceQuery(kName, sql);
        dbl::XResultSetPtr rs = c.executeQuery(sql);
        while (rs->next()) {
            const int id = rs->getInt("DorvaneCtiID");
            const std::string name = rs->getString("ProcessNodeName");
            if (id == own) continue;
            struct Peer {
                unsigned app;
                unsigned port;
                const char* label;
                const char* failedLabel;
            } peers[] = {{kCallControlApp, dvnPort, " DVN Port Number=", " DVN Port Number="},
                         {kCtiApp, ctiPort, " Port Number=", " port Number="}};
            for (const Peer& p : peers) {
                const unsigned node = static_cast<unsigned>(id);
                if (startup().linkAdminState(node, p.app) != kNotProvisioned) continue;
                const bool added = startup().addLink(node, p.app, name.c_str(), static_cast<int>(p.port)) == 0;
                line(added ? kAdding : kAddFailed, id, p.app, name, added ? p.label : p.failedLabel, p.port);
            }
        }
        return true;
    });
}

bool dBProcs::AddSdlLink(int nodeId, const std::string& nodePkid)
{
    static const char* const kName = "dBProcs::AddSdlLink";
    std::string name;
    const bool known = runProcedure(kName, [&] {
        dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = queryRows(c, kName, "SELECT Name FROM ProcessNode WHERE pkid = ?", {nodePkid});
        if (!rs->next()) return false;
        name = rs->getString("Name");
        return true;
    });
    if (!known) return false;
    const unsigned node = static_cast<unsigned>(nodeId);
    auto refused = [&](const char* head, const char* portLabel, unsigned port) {
        traceLine(true, [&](CtiLogStream& t) {
            t << head << "Hostname=" << name << " Nodeid=" << nodeId << portLabel << port;
        });
    };

    bool callControlDone = false;
    if (nodeId != 0 && mDVNSDLListeningPort != 0) {
        if (startup().addLink(node, kCallControlApp, name.c_str(), static_cast<int>(mDVNSDLListeningPort)) != 0) {
            refused("dbProcs::addSdlLink ERROR - FAILED to add link to - ", " DVN Port Number=", mDVNSDLListeningPort);
            return false;
        }
        startup().startLink(node, kCallControlApp);
        callControlDone = true;
    } else {
        refused("dbProcs::addSdlLink ERROR - ", " DVN Port Number=", mDVNSDLListeningPort);
    }

    bool ctiDone = false;
    if (nodeId != 0 && mCTISDLListeningPort != 0) {
        // A CTI link that exists already is still started.
        if (startup().addLink(node, kCtiApp, name.c_str(), static_cast<int>(mCTISDLListeningPort)) != 0) {
            traceLine(false, [&](CtiLogStream& t) {
                t << "dbProcs::AddSdlLinks - ERROR adding SdlLink to NodeId=" << name << " Nodeid=" << nodeId
                  << kCtiApp << " Port Number=" << mCTISDLListeningPort;
            });
        }
        startup().startLink(node, kCtiApp);
        ctiDone = true;
    } else {
        refused("dbProcs::addSdlLink ERROR - ", " CTI Port Number=", mCTISDLListeningPort);
    }
    return callControlDone && ctiDone;
}
