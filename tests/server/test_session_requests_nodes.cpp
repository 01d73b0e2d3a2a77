// The session a manager makes starts from the manager's view of the
// call-control nodes: the nodes whose links are in service when the client's
// provider init arrives.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetNumbers.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/net/SdlTCP.h"
#include "db/MmmanService.h"
#include "server/manager/CtiHandlerFactory.h"
#include "server/manager/Plexor.h"
#include "signals/SignalsDbCache.h"
#include "support/Eventually.h"
#include "support/qbe/QbeTestClient.h"
#include "tests/support/net/NetTestService.h"
#include "tests/support/net/SignalKeeper.h"

namespace {

constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kNodeUp = 3, kNodeDown = 4;
constexpr uint32_t kPduInit = 310, kNewest = 0x100000;

// The arguments of the one session the manager asked for; none is made.
struct Made {
    std::mutex lock;
    std::optional<CtiHandlerCreateArgs> args;
};
Made& made()
{
    static Made m;
    return m;
}
SdlProcessId keepArgs(const CtiHandlerCreateArgs& args)
{
    std::lock_guard<std::mutex> g(made().lock);
    made().args = args;
    return SdlProcessId();
}

// Stands for the cache completion's sender and for the connection's socket.
class NodePeer : public SignalKeeper<NodePeer, "SessionNodesPeer", SdlConnectionAck, SdlWriteReq, SdlCloseReq> {};

SdlLinkISV linkUp(uint32_t node)
{
    SdlLinkISV s;
    s.sdlLinkId = SdlLinkId{node, kCallControlApp};
    return s;
}

}  // namespace

TEST(SessionNodes, TheManagersInServiceNodesGoToTheSessionItMakes)
{
    netTestService();
    static const bool scheduled = netTestRuntime().router.startScheduler();
    ASSERT_TRUE(scheduled);
    MmmanService::restoreInitialValues();
    MmmanService::setMaxCTIConnections(1);
    registerProcessCreator(kCtiHandlerTypeName, &keepArgs);
    auto* peer = new NodePeer();
    peer->startProcess();

    PlexorSetup setup;
    setup.tcpPort = 0;
    setup.tlsPort = 0;
    setup.bindAddress = "127.0.0.1";
    setup.bindFamily = kSdlFamilyIPv4;
    const SdlProcessId managerId = Plexor::create(SdlProcessId(), setup);
    auto* manager = dynamic_cast<Plexor*>(SdlProcessControl::getProcessInstance(managerId));
    ASSERT_NE(manager, nullptr);
    peer->output(CtiDbAccessInitComplete(), managerId);
    ASSERT_TRUE(eventually([&] { return manager->tcpPort() != 0; }));

    peer->output(linkUp(kNodeUp), managerId);
    peer->output(linkUp(kNodeDown), managerId);
    SdlLinkOOS down;
    down.sdlLinkId = SdlLinkId{kNodeDown, kCallControlApp};
    peer->output(down, managerId);
    SdlConnectionInd ind;
    ind.peerIPAddress = "127.0.0.1";
    ind.peerPort = 40000;
    ind.listenPort = manager->tcpPort();
    ind.mFamily = kSdlFamilyIPv4;
    ind.listenAppCorr = Plexor::kTcpListenerCorr;
    peer->output(ind, managerId);
    ASSERT_TRUE(eventually([&] { return peer->count<SdlConnectionAck>() == 1; }));
    const std::string init = qbetest::frame(kPduInit, kNewest, qbetest::fixedPart(40, 1));
    SdlDataInd data;
    data.sdlDataBuffer.setBuffer(init.data(), static_cast<int32_t>(init.size()));
    peer->output(data, managerId);

    ASSERT_TRUE(eventually([] {
        std::lock_guard<std::mutex> g(made().lock);
        return made().args.has_value();
    }));
    {
        std::lock_guard<std::mutex> g(made().lock);
        const CtiZqList& nodes = made().args->zqList;
        EXPECT_TRUE(nodes.IsNodeInService(kNodeUp));
        EXPECT_FALSE(nodes.IsNodeInService(kNodeDown));
        EXPECT_TRUE(nodes.CheckNodeInService(kNodeDown));
    }

    for (const SdlProcessId& l : manager->listeners()) manager->output(SdlCloseReq(), l);
    EXPECT_TRUE(eventually([] { return SdlTCPListener::myType()->numOfCurrentInstances == 0; }));
    manager->stopProcess();
    peer->stopProcess();
    registerProcessCreator(kCtiHandlerTypeName, nullptr);
    MmmanService::restoreInitialValues();
}
