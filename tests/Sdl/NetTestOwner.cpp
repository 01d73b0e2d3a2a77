/*
 * Shares one network service and one runtime among all tests of the program, and builds the state
 * machine with which an owner process records socket signals. The runtime comes first, then the
 * service on top of it, both made at first use and put back in place on later calls. A GoogleTest
 * environment takes them down in reverse order after the last test.
 */
#include "tests/Sdl/NetTestOwner.h"

#include <gtest/gtest.h>

#include "Sdl/SdlNetResolveSignals.h"

namespace {
SdlNetworkService* gService = nullptr;
TestRuntime* gRuntime = nullptr;

// Ends the shared network service and its service process after the last test.
class NetServiceEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!gService) return;
        // Socket processes still stopping are deleted by the service's reader first.
        netTestRuntime();
        // Waits until no listener, connector or connection is left, since deleting the service
        // earlier would take away the reader that deletes them.
        eventually([] {
            return SdlTCPListener::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnector::myType()->numOfCurrentInstances == 0 &&
                   SdlTCPConnection::myType()->numOfCurrentInstances == 0;
        });
        SdlProcessId tcp = gService->tcpService();
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(tcp)) {
            // The process is reported as stopped before it is deleted, and its id was fetched
            // while the service still existed.
            SdlProcessControl::processStopped(tcp);
            delete p;
        }
        delete gService;
        gService = nullptr;
        SdlService::sdlNetworkService = nullptr;
        delete gRuntime;
        gRuntime = nullptr;
    }
};
// Registered during static initialisation. GoogleTest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new NetServiceEnvironment());
}  // namespace

TestRuntime& netTestRuntime()
{
    if (!gRuntime) {
        gRuntime = new TestRuntime();
    } else {
        // Another test may have installed its own runtime since.
        gRuntime->install();
    }
    return *gRuntime;
}

SdlNetworkService& netTestService()
{
    netTestRuntime();
    if (!gService) {
        gService = new SdlNetworkService(kMsgQueueCirc);
        // Published before init(), and set again on every call in case a test replaced the
        // pointer.
        SdlService::sdlNetworkService = gService;
        gService->init();
    }
    SdlService::sdlNetworkService = gService;
    return *gService;
}

const SdlProcessType& NetOwner::type()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("NetOwner", sizeof(NetOwner));
    return t;
}

NetOwner::NetOwner() : SdlProcess(type(), SdlProcessId()) { fsm(); }

void NetOwner::start_Start(SdlSignal&) { nextState(SdlState("ready")); }

SdlStateMachine<NetOwner>& NetOwner::fsm()
{
    // Built once and shared by all owners; it is never deleted.
    static SdlStateMachine<NetOwner>* m = [] {
        auto* f = new SdlStateMachine<NetOwner>("NetOwner", type()->sdlProcessNumber);
        f->state(SdlState::start);
        f->input(SdlStartSig::myType.id);
        f->transition(&NetOwner::start_Start);
        f->state(SdlState("ready"));
        // Keep this list equal to the SignalKeeper arguments in the header: a signal missing here
        // has no transition to record().
        const SdlSignalType* types[] = {
            &SdlListenRsp::myType,      &SdlListenErrRsp::myType,   &SdlConnectRsp::myType,
            &SdlConnectErrRsp::myType,  &SdlConnectionInd::myType,  &SdlCloseInd::myType,
            &SdlCloseRsp::myType,       &SdlReadRsp::myType,        &SdlDataInd::myType,
            &SdlSendfileRsp::myType,    &SdlSendfileErrRsp::myType, &SdlReassociateRsp::myType,
            &SdlReassociateInd::myType, &SdlDoSInd::myType,         &SdlProcessNE::myType,
            &SdlGetHostByNameRsp::myType, &SdlGetHostByNameErr::myType, &SdlGetHostByAddrRsp::myType,
            &SdlGetHostByAddrErr::myType, &SdlDnsSrvRecordRsp::myType};
        for (const SdlSignalType* t : types) {
            f->input(t->signalId());
            f->transition(&NetOwner::record);
        }
        f->definitionDone();
        return f;
    }();
    return *m;
}
