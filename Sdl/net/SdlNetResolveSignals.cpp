#include "Sdl/net/SdlNetResolveSignals.h"

#include <cstdint>
#include <cstdio>

#include "Sdl/net/SdlDnsRecords.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

namespace {
// dnsCount, the TCP flag, questRequestor and the serversUsed label; its
// number follows in hexTail.
template <class Requestor>
void counts(SdlDumpDataBuffer& b, const SdlResolveBookkeeping<Requestor>& k)
{
    dumpField(b, " dnsCount: ", k.dnsCount);
    dumpFlag(b, " TCP: ", k.isTcp);
    dumpField(b, " questRequestor: ", k.questRequestor);
    b.addData(" serversUsed: ");
}

// From serversUsed on, every number is hexadecimal; the buffer stays so.
template <class Requestor>
void hexTail(SdlDumpDataBuffer& b, const SdlResolveBookkeeping<Requestor>& k, const uint32_t* prefDnsType)
{
    b.mHex = true;
    b.addData(k.serversUsed);
    char ctx[16];
    std::snprintf(ctx, sizeof ctx, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(k.context)));
    b.addData(" context: ");
    b.addData(ctx);
    dumpField(b, " contextId: ", k.contextId);
    if (prefDnsType) dumpField(b, " prefDnsType: ", *prefDnsType);
}

// The text of a record question, from reqType on.
void recordQuestion(SdlDumpDataBuffer& b, const SdlDnsRecordQuestion& q)
{
    dumpField(b, " reqType: ", q.reqType);
    dumpField(b, " target: ", q.target);
    counts(b, q);
    hexTail(b, q, &q.prefDnsType);
}

// The text of an address question; the request and its error name the
// correlator differently.
void addrQuestion(SdlDumpDataBuffer& b, const SdlHostAddrQuestion& q, const char* corrLabel)
{
    dumpField(b, " Hostaddr: ", q.hostaddr);
    dumpField(b, corrLabel, q.appCorr);
    dumpFamily(b, q.mFamily);
}
}  // namespace

void SdlGetHostByNameReq::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " Hostname: ", hostname);
    dumpField(b, " AppCorr: ", appCorr);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    dumpField(b, " reqType: ", reqType);
    counts(b, *this);
    hexTail(b, *this, &prefDnsType);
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
    dumpField(b, " AppCorr: ", appCorr);
    dumpField(b, " Hostname: ", hostname);
    b.addData(" IP Address: ");
    if (!hostaddrs.empty()) b.addData(hostaddrs.front().c_str());
    dumpField(b, " Port Number: ", portNum);
    dumpField(b, " reqType: ", reqType);
    counts(b, *this);
    dumpFamily(b, mFamily);
    dumpProtocol(b, mProtocol);
    hexTail(b, *this, &prefDnsType);
}

void SdlGetHostByNameErr::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " Hostname: ", hostname);
    dumpField(b, " UserApplInfo: ", appCorr);
    dumpField(b, " reqType: ", reqType);
    counts(b, *this);
    dumpFamily(b, mFamily);
    hexTail(b, *this, nullptr);
}

void SdlGetHostByAddrReq::dumpData(SdlDumpDataBuffer& b) const { addrQuestion(b, *this, " AppCorr: "); }

void SdlGetHostByAddrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, " AppCorr: ", appCorr);
    dumpField(b, " Hostname: ", hostname);
    dumpField(b, " IP Address: ", hostaddr);
    dumpFamily(b, mFamily);
}

void SdlGetHostByAddrErr::dumpData(SdlDumpDataBuffer& b) const { addrQuestion(b, *this, " UserApplInfo: "); }

void SdlDnsSrvRecordReq::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, "appCorr: ", appCorr);
    recordQuestion(b, *this);
}

void SdlDnsSrvRecordRsp::dumpData(SdlDumpDataBuffer& b) const
{
    dumpField(b, "appCorr: ", appCorr);
    dumpField(b, "count=", answerSet ? static_cast<uint32_t>(answerSet->rr_count) : 0u);
    b.addData("retCode: ");
    b.addData(retCode);
    recordQuestion(b, *this);
}
