#include "Sdl/net/dns/SdlResolverService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <resolv.h>

#include <cstring>

#include "Sdl/net/dns/SdlDnsQuery.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/runtime/SdlIdGenerator.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlSystemLog.h"

SdlResolverService::~SdlResolverService()
{
    stop();
    for (SdlSignal* s : mThreadQueue) delete s;
}

void SdlResolverService::stop()
{
    {
        SdlConditionGuard g(mCond);
        running = false;
        mCond.broadcast();
    }
    mThreads.clear();   // joins each
}

void SdlResolverService::setNameServer(const sockaddr_in& server)
{
    mNameServer = server;
    mHaveNameServer = true;
}

bool SdlResolverService::init(int threads)
{
    running = true;
    for (int i = 0; i < threads; ++i) {
        mThreads.push_back(std::make_unique<SdlThread>());
        if (!mThreads.back()->start(resolveThreadInit, this)) return false;
    }
    return true;
}

void SdlResolverService::enqueueSignal(SdlSignal* signal)
{
    SdlConditionGuard g(mCond);
    mThreadQueue.push_back(signal);
    mCond.signal();
}

void* SdlResolverService::resolveThreadInit(void* service)
{
    static_cast<SdlResolverService*>(service)->resolveThreadReader();
    return nullptr;
}

void SdlResolverService::resolveThreadReader()
{
    SdlSystemLog::createTraceBlock();
    const SdlState started("started");
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    res_ninit(&state);
    if (mHaveNameServer) {
        state.nsaddr_list[0] = mNameServer;
        state.nscount = 1;
        state.retry = 1;
        state.retrans = 1;
    }
    while (running) {
        SdlOS::yield();
        SdlSignal* request = nullptr;
        size_t depth = 0;
        {
            SdlConditionGuard g(mCond);
            while (mThreadQueue.empty() && running) mCond.wait();
            if (!running) break;
            depth = mThreadQueue.size();
            request = mThreadQueue.front();
            mThreadQueue.pop_front();
        }
        if (sdlRuntime().trace().on && sdlRuntime().systemLog() && (request->traceFlag() & sdlRuntime().trace().typeFlags)) {
            SdlQueueCounts counts;
            counts.normal = static_cast<int32_t>(depth);
            if (request->mSenderPid.isLocal())
                sdlRuntime().systemLog()->traceSignal(started, *request, SignalThreadedNoPriorities, counts, 1);
            else
                sdlRuntime().systemLog()->traceIncomingRemoteSignal(started, *request, SignalThreadedNoPriorities,
                                                                    counts, 1);
        }
        handle(*request, state);
        delete request;
    }
    res_nclose(&state);
    SdlSystemLog::deleteTraceBlock();
}

namespace {
void send(SdlSignal* answer, const SdlSignal& request)
{
    answer->mDestinationPid = request.mSenderPid;
    answer->mSenderPid = request.mDestinationPid;
    answer->mSdlSignalTag = request.mSdlSignalTag;
    answer->mPriority = kHighPriority;
    if (sdlRuntime().router())
        sdlRuntime().router()->enqueueSignal(answer);
    else
        delete answer;
}

void byName(const SdlGetHostByNameReq& q)
{
    addrinfo hints{};
    hints.ai_family = q.mFamily == 10 ? AF_INET6 : q.mFamily == 2 ? AF_INET : AF_UNSPEC;
    hints.ai_protocol = q.mProtocol;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(q.hostname.c_str(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        if (res) freeaddrinfo(res);
        SdlGetHostByNameErr* e = new SdlGetHostByNameErr();
        e->appCorr = q.appCorr;
        e->reqType = q.reqType;
        e->hostname = q.hostname;
        e->dnsname = q.dnsname;
        e->dnsCount = q.dnsCount;
        e->portNum = q.portNum;
        e->questRequestor = q.questRequestor;
        e->serversUsed = q.serversUsed;
        e->context = q.context;
        e->contextId = q.contextId;
        e->isTcp = q.isTcp;
        e->mFamily = q.mFamily;
        send(e, q);
        return;
    }
    SdlGetHostByNameRsp* r = new SdlGetHostByNameRsp();
    for (addrinfo* a = res; a; a = a->ai_next) {
        char text[48] = {};
        if (a->ai_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
        else
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text);
        r->hostaddrs.emplace_back(text);
    }
    freeaddrinfo(res);
    r->appCorr = q.appCorr;
    r->hostname = q.hostname;
    r->dnsname = q.dnsname;
    r->mFamily = q.mFamily;
    r->mProtocol = q.mProtocol;
    r->dnsCount = q.dnsCount;
    r->portNum = q.portNum;
    r->questRequestor = q.questRequestor;
    r->serversUsed = q.serversUsed;
    r->context = q.context;
    r->contextId = q.contextId;
    r->prefDnsType = q.prefDnsType;
    send(r, q);
}

void byAddr(const SdlGetHostByAddrReq& q)
{
    sockaddr_storage ss{};
    socklen_t len;
    if (q.mFamily == 10) {
        sockaddr_in6* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        inet_pton(AF_INET6, q.hostaddr.c_str(), &a->sin6_addr);
        len = sizeof *a;
    } else {
        sockaddr_in* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        inet_pton(AF_INET, q.hostaddr.c_str(), &a->sin_addr);
        len = sizeof *a;
    }
    char host[1025] = {};
    if (getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0) {
        SdlGetHostByAddrErr* e = new SdlGetHostByAddrErr();
        e->appCorr = q.appCorr;
        e->hostaddr = q.hostaddr;
        e->mFamily = q.mFamily;
        send(e, q);
        return;
    }
    SdlGetHostByAddrRsp* r = new SdlGetHostByAddrRsp();
    r->appCorr = q.appCorr;
    r->hostname = host;
    r->hostaddr = q.hostaddr;
    r->mFamily = q.mFamily;
    send(r, q);
}

void records(const SdlDnsSrvRecordReq& q, struct __res_state& state)
{
    SdlDnsSrvRecordRsp* r = new SdlDnsSrvRecordRsp();
    r->answerSet = do_dns_query(state, q.target.c_str(), q.reqType);
    r->retCode = r->answerSet ? 0 : -1;
    r->appCorr = q.appCorr;
    r->reqType = q.reqType;
    r->target = q.target;
    r->dnsCount = q.dnsCount + 1;
    r->isTcp = q.isTcp;
    r->context = q.context;
    r->contextId = q.contextId;
    r->questRequestor = q.questRequestor;
    r->serversUsed = q.serversUsed;
    r->prefDnsType = q.prefDnsType;
    send(r, q);
}
}  // namespace

void SdlResolverService::handle(SdlSignal& s, struct __res_state& state)
{
    if (s.mSignalId == SdlGetHostByNameReq::myType.id)
        byName(static_cast<SdlGetHostByNameReq&>(s));
    else if (s.mSignalId == SdlGetHostByAddrReq::myType.id)
        byAddr(static_cast<SdlGetHostByAddrReq&>(s));
    else if (s.mSignalId == SdlDnsSrvRecordReq::myType.id)
        records(static_cast<SdlDnsSrvRecordReq&>(s), state);
}
