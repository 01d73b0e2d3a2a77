#include "Sdl/SdlNetResolveSignals.h"

#include <cstdint>
#include <cstdio>

#include "Sdl/SdlDnsQuery.h"
#include "Sdl/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

namespace {
void tf(SdlDumpDataBuffer& b, bool v)
{
    b.addData(" TCP: ");
    b.addData(v ? 'T' : 'F');
}

// From serversUsed on, every number is hexadecimal; the buffer stays so.
void hexTail(SdlDumpDataBuffer& b, uint32_t serversUsed, const void* context, uint32_t contextId,
             const uint32_t* prefDnsType)
{
    b.mHex = true;
    b.addData(serversUsed);
    char ctx[16];
    std::snprintf(ctx, sizeof ctx, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(context)));
    b.addData(" context: ");
    b.addData(ctx);
    b.addData(" contextId: ");
    b.addData(contextId);
    if (prefDnsType) {
        b.addData(" prefDnsType: ");
        b.addData(*prefDnsType);
    }
}
}  // namespace

void SdlGetHostByNameReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" Hostname: ");
    b.addData(hostname.c_str());
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    b.addData(" reqType: ");
    b.addData(static_cast<int>(reqType));
    b.addData(" dnsCount: ");
    b.addData(static_cast<int>(dnsCount));
    tf(b, isTcp);
    b.addData(" questRequestor: ");
    b.addData(questRequestor);
    b.addData(" serversUsed: ");
    hexTail(b, serversUsed, context, contextId, &prefDnsType);
}

void SdlGetHostByNameRsp::insert(SdlByteWriter& out) const
{
    insertHeader(out);
    hostname.insert(out);
    out.put32(static_cast<uint32_t>(mFamily));
    out.put32(static_cast<uint32_t>(hostaddrs.size()));
    for (const SdlStringBuffer& a : hostaddrs) a.insert(out);
    out.put32(portNum);
    out.put32(appCorr);
}

bool SdlGetHostByNameRsp::extract(SdlByteReader& in)
{
    uint32_t family, count;
    if (!extractHeader(in) || !hostname.extract(in) || !in.get32(family) || !in.get32(count)) return false;
    mFamily = static_cast<int32_t>(family);
    // Each address takes at least its 4-byte length: a count past the bytes fails at once.
    if (count > in.remaining() / 4) {
        in.fail();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        SdlStringBuffer a;
        if (!a.extract(in)) return false;
        hostaddrs.push_back(a);
    }
    return in.get32(portNum) && in.get32(appCorr);
}

void SdlGetHostByNameRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" Hostname: ");
    b.addData(hostname.c_str());
    b.addData(" IP Address: ");
    if (!hostaddrs.empty()) b.addData(hostaddrs.front().c_str());
    b.addData(" Port Number: ");
    b.addData(portNum);
    b.addData(" reqType: ");
    b.addData(static_cast<int>(reqType));
    b.addData(" dnsCount: ");
    b.addData(static_cast<int>(dnsCount));
    tf(b, isTcp);
    b.addData(" questRequestor: ");
    b.addData(questRequestor);
    b.addData(" serversUsed: ");
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    hexTail(b, serversUsed, context, contextId, &prefDnsType);
}

void SdlGetHostByNameErr::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" Hostname: ");
    b.addData(hostname.c_str());
    b.addData(" UserApplInfo: ");
    b.addData(appCorr);
    b.addData(" reqType: ");
    b.addData(static_cast<int>(reqType));
    b.addData(" dnsCount: ");
    b.addData(static_cast<int>(dnsCount));
    tf(b, isTcp);
    b.addData(" questRequestor: ");
    b.addData(questRequestor);
    b.addData(" serversUsed: ");
    dumpFamily(b, mFamily);
    hexTail(b, serversUsed, context, contextId, nullptr);
}

void SdlGetHostByAddrReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" Hostaddr: ");
    b.addData(hostaddr.c_str());
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    dumpFamily(b, mFamily);
}

void SdlGetHostByAddrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" Hostname: ");
    b.addData(hostname.c_str());
    b.addData(" IP Address: ");
    b.addData(hostaddr.c_str());
    dumpFamily(b, mFamily);
}

void SdlGetHostByAddrErr::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" Hostaddr: ");
    b.addData(hostaddr.c_str());
    b.addData(" UserApplInfo: ");
    b.addData(appCorr);
    dumpFamily(b, mFamily);
}

void SdlDnsSrvRecordReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("appCorr: ");
    b.addData(appCorr);
    b.addData(" reqType: ");
    b.addData(static_cast<int>(reqType));
    b.addData(" target: ");
    b.addData(target.c_str());
    b.addData(" dnsCount: ");
    b.addData(static_cast<int>(dnsCount));
    tf(b, isTcp);
    b.addData(" questRequestor: ");
    b.addData(static_cast<int>(questRequestor));
    b.addData(" serversUsed: ");
    hexTail(b, serversUsed, context, contextId, &prefDnsType);
}

void SdlDnsSrvRecordRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("appCorr: ");
    b.addData(appCorr);
    b.addData("count=");
    b.addData(answerSet ? static_cast<unsigned>(answerSet->rr_count) : 0u);
    b.addData("retCode: ");
    b.addData(static_cast<long>(retCode));
    b.addData(" reqType: ");
    b.addData(static_cast<int>(reqType));
    b.addData(" target: ");
    b.addData(target.c_str());
    b.addData(" dnsCount: ");
    b.addData(static_cast<int>(dnsCount));
    tf(b, isTcp);
    b.addData(" questRequestor: ");
    b.addData(static_cast<int>(questRequestor));
    b.addData(" serversUsed: ");
    hexTail(b, serversUsed, context, contextId, &prefDnsType);
}
