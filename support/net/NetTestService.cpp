#include "support/net/NetTestService.h"

#include <gtest/gtest.h>

#include "Sdl/net/SdlTCP.h"
#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"
#include "Sdl/SdlNetServiceFactories.h"
#include "support/InstalledRuntime.h"

namespace {
SdlNetworkService* gService = nullptr;
TestRuntime* gRuntime = nullptr;

class NetServiceEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (gService) {
            // Socket processes still stopping are deleted by the service's reader first.
            netTestRuntime();
            // TLS sockets too: a TLS listener still closing when the service
            // goes would never be deleted.
            eventually([] {
                return SdlTCPListener::myType()->numOfCurrentInstances == 0 &&
                       SdlTCPConnector::myType()->numOfCurrentInstances == 0 &&
                       SdlTCPConnection::myType()->numOfCurrentInstances == 0 &&
                       SdlSSLTCPListener::myType()->numOfCurrentInstances == 0 &&
                       SdlSSLTCPConnector::myType()->numOfCurrentInstances == 0 &&
                       SdlSSLTCPConnection::myType()->numOfCurrentInstances == 0;
            });
            // The service deletes its own service processes once its threads are joined.
            delete gService;
            gService = nullptr;
            plexor::test::useService(&SdlRuntimeServices::networkService, nullptr);
        }
        delete gRuntime;
        gRuntime = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new NetServiceEnvironment());
}  // namespace

TestRuntime& netTestRuntime()
{
    if (!gRuntime)
        gRuntime = new TestRuntime();
    else
        gRuntime->install();
    return *gRuntime;
}

SdlNetworkService& netTestService()
{
    netTestRuntime();
    if (!gService) {
        SdlNetServiceFactories::plugInSocketLayers();
        gService = new SdlNetworkService(kMsgQueueCirc);
        plexor::test::useService(&SdlRuntimeServices::networkService, gService);
        gService->init();
    }
    plexor::test::useService(&SdlRuntimeServices::networkService, gService);
    return *gService;
}
