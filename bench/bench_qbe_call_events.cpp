// links: qbe
// Call-state events built per second: the full form with every text at its
// capacity, the compact form and a new call as two phones give it; beside the
// full form its peer, a minimal writer of the same fields that only checks
// bounds (no field lists, no versions).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "CtiInterface/CtiInterface_Line.h"
#include "bench/BenchQbeNewCall.h"
#include "bench/BenchSupport.h"
#include "qbe/CQBEInterface.h"

namespace {

// The c_str() pointers come from temporaries that live until the end of their statement, which is
// why each chain of assignments is a single expression. Number type and presentation flag are left
// as constructed.
void fillDn(CCtiApiPartyDnInfo& d)
{
    d.dn = d.unmodifiedDn = d.voiceMailbox = std::string(49, 'd').c_str();
    d.partition = std::string(64, 'p').c_str();
    d.url.urlType = CTI_SIP_URL;
    d.url.user = d.url.host = std::string(100, 'u').c_str();
}
void fillName(CCtiApiPartyDisplayNameInfo& n)
{
    n.displayName = std::string(99, 'n').c_str();
    n.unicodeDisplayName = std::wstring(99, L'w').c_str();
}

// Both the codec and the minimal writer are given this event, so their times compare the same
// texts. A change here shifts both sides of the ratio.
CCtiApiLineCallStateChangedEvent fullState()
{
    CCtiApiLineCallStateChangedEvent e;
    e.mApiLineHandle = CCtiApiLineHandle(1, 2);
    e.mApiCallHandle = CCtiApiCallHandle(3, 4);
    e.mCallState = static_cast<CtiCallState>(2);
    e.mRedirectionDestinationCdpn = std::string(48, '7').c_str();
    // Five parties get numbers but only four get names: the redirection destination has no display
    // name among the fields filled here.
    for (CCtiApiPartyDnInfo* d : {&e.mCallingPartyInfo, &e.mCalledPartyInfo, &e.mOriginalCalledPartyInfo,
                                  &e.mLastRedirectingPartyInfo, &e.mRedirectionDestinationPartyInfo})
        fillDn(*d);
    for (CCtiApiPartyDisplayNameInfo* n :
         {&e.mCallingPartyName, &e.mCalledPartyName, &e.mOriginalCalledPartyName, &e.mLastRedirectingDisplayName})
        fillName(*n);
    e.mCallingPartyDeviceName = e.mMediaDeviceName = e.mCalledPartyDeviceName = std::string(128, 'D').c_str();
    e.mGlobalizedCallingPartyNumber = std::string(49, 'g').c_str();
    const unsigned char v6[16] = {1};
    e.mCallingPartyIpAddrV6.set(v6, 16);
    e.mCgpnHuntMemberInfo = e.mCdpnHuntMemberInfo = {std::string(49, 'h').c_str(), std::string(64, 'q').c_str()};
    return e;
}

// The event built again and again, with the frame's size and the
// allocations an event.
void buildRepeatedly(benchmark::State& state, const CCtiApiObject& e)
{
    CQBEInterface codec;
    // One static buffer takes every build, so the size read after the loop is that of the last
    // frame built.
    static CCtiInterfaceMsgBuffer out;
    plexor::bench::AllocationsPerItem allocations(state);
    for (auto _ : state) benchmark::DoNotOptimize(codec.Build(&out, &e));
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = out.mMsgSize;
    allocations.finish(state.iterations());
}

void BM_BuildCallStateFull(benchmark::State& state)
{
    buildRepeatedly(state, fullState());
}
BENCHMARK(BM_BuildCallStateFull);

void BM_BuildCallStateCompact(benchmark::State& state)
{
    // Only the redirection party and the two hunt members are filled; everything else keeps its
    // constructed value.
    CCtiApiLineCallStateChangedEvent_V2 e;
    fillDn(e.mRedirectionDestinationPartyInfo);
    e.mCgpnHuntMemberInfo = e.mCdpnHuntMemberInfo = {std::string(49, 'h').c_str(), std::string(64, 'q').c_str()};
    CQBEInterface codec;
    static CCtiInterfaceMsgBuffer out;
    for (auto _ : state) benchmark::DoNotOptimize(codec.Build(&out, &e));
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = out.mMsgSize;
}
BENCHMARK(BM_BuildCallStateCompact);

void BM_BuildNewCallTypical(benchmark::State& state)
{
    buildRepeatedly(state, plexor::bench::typicalNewCall());
}
BENCHMARK(BM_BuildNewCallTypical);

// ---- the peer: the same fields written straight, each item checked
// against the buffer's end and nothing else.

struct MinimalWriter {
    // The frame has two areas: words at fixed offsets, and a tail that grows from pos, the next
    // free byte. A text goes to the tail, and a pair of words, its offset and size, is stored
    // where the field belongs. Offsets count from the start of the buffer.
    unsigned char* b;
    uint32_t cap, pos;
    bool ok = true;

    // No bounds check here: callers pass offsets inside the fixed part or inside a block that
    // reserve() has granted.
    void word(uint32_t off, uint32_t v) { Qbe::store32(b + off, v); }
    void ref(uint32_t off, uint32_t at, uint32_t size)
    {
        word(off, at);
        word(off + 4, size);
    }
    // A refusal sticks: once ok is false the size is no longer looked at, so a later, smaller item
    // is refused too. Since pos only grows after a granted request, it never passes cap and the
    // subtraction cannot wrap.
    bool room(uint32_t n) { return ok = ok && n <= cap - pos; }
    // The stored size counts the closing zero: 49 characters take 50 bytes and are recorded as 50.
    // An empty text still takes one byte.
    void text(uint32_t off, const char* s, uint32_t len)
    {
        if (!room(len + 1)) return;
        std::memcpy(b + pos, s, len);
        b[pos + len] = 0;
        ref(off, pos, len + 1);
        pos += len + 1;
    }
    template <class S>
    void text(uint32_t off, const S& s)
    {
        text(off, s.c_str(), s.length());
    }
    // Each character becomes two bytes, low byte first, and bits above the sixteenth are dropped.
    // With 99 characters the tail grows by 200 bytes, and the field holds offset, 200, 100 and 2:
    // the bytes, the characters with the closing zero, and the bytes per character.
    void wide(uint32_t off, const CCtiApiUnicodeLineDirName& s)
    {
        const uint32_t n = s.length();
        if (!room(2 * (n + 1))) return;
        const wchar_t* w = s;
        for (uint32_t i = 0; i < n; ++i) {
            b[pos + 2 * i] = static_cast<unsigned char>(w[i]);
            b[pos + 2 * i + 1] = static_cast<unsigned char>(static_cast<uint32_t>(w[i]) >> 8);
        }
        b[pos + 2 * n] = b[pos + 2 * n + 1] = 0;
        ref(off, pos, 2 * (n + 1));
        word(off + 8, n + 1);
        word(off + 12, 2);
        pos += 2 * (n + 1);
    }
    // Grants a zeroed block in the tail, so a reference whose text later finds no room stays zero.
    // On refusal it returns 0, and callers test ok instead of the returned offset.
    uint32_t reserve(uint32_t n)
    {
        if (!room(n)) return 0;
        std::memset(b + pos, 0, n);
        const uint32_t at = pos;
        pos += n;
        return at;
    }
    // A 28-byte head is followed by its two texts. The reference covers the whole, the third word
    // the head alone: with 100 characters each for user and host, the size is 28 + 101 + 101 = 230
    // and the third word 28.
    void url(uint32_t off, const CCtiApiURL& u)
    {
        const uint32_t at = reserve(28);
        if (!ok) return;
        word(at + 16, u.port);
        word(at + 20, u.transport);
        word(at + 24, u.urlType);
        text(at, u.user);
        text(at + 8, u.host);
        // Must follow the two texts, since the size is what pos has advanced by since the block
        // began.
        ref(off, at, pos - at);
        word(off + 8, 28);
    }
    // Nests like url(): a 44-byte head, then the same URL written twice, the partition and the
    // voice mailbox. With the texts of fillDn that is 44 + 230 + 230 + 65 + 50 = 619 bytes.
    void partyDn(uint32_t off, const CCtiApiPartyDnInfo& d)
    {
        const uint32_t at = reserve(44);
        if (!ok) return;
        url(at, d.url);
        url(at + 12, d.url);
        text(at + 24, d.partition);
        text(at + 32, d.voiceMailbox);
        word(at + 40, d.numberType);
        ref(off, at, pos - at);
        word(off + 8, 44);
    }
};

// A true flag is written as a word with all bits set, not as 1.
uint32_t flagWord(bool v) { return v ? 0xFFFFFFFFu : 0u; }

void minimalState(CCtiInterfaceMsgBuffer& out, const CCtiApiLineCallStateChangedEvent& e)
{
    // The tail begins at 464, right behind the fixed part. That part is cleared first, because the
    // static buffer still holds the previous frame and not every word below is written.
    MinimalWriter w{out.mBuffer, Qbe::kOutputBufferSize, 464};
    std::memset(out.mBuffer, 0, 464);
    w.word(16, 85);
    w.word(20, 32);
    w.word(24, 432);
    w.word(32, e.mApiLineHandle.mCtiHandlerId);
    w.word(36, e.mApiLineHandle.mApiLineId);
    w.word(40, e.mApiCallHandle.mDorvaneId);
    w.word(44, e.mApiCallHandle.mCallLegId);
    w.word(48, e.mCallState);
    w.word(52, e.mStateChangeCause);
    w.word(56, flagWord(e.mbFarEndpointSpecified));
    w.word(60, e.mFarEndpointDorvaneId);
    w.word(64, e.mEndpointType);
    w.word(76, e.mCallReason);
    w.word(160, e.mMediaResourceId.mResourceID);
    w.word(164, flagWord(e.mbRemoteInUse));
    w.word(168, flagWord(e.mbPrivacy));
    w.word(172, e.mCallSelectStatus);
    // Both arrays must keep the same party order, since one index picks a party's number and its
    // name. Party 2, the original called one, has its flags at 224 and 228 and its locale at 312.
    const CCtiApiPartyDnInfo* dns[] = {&e.mCallingPartyInfo, &e.mCalledPartyInfo, &e.mOriginalCalledPartyInfo,
                                       &e.mLastRedirectingPartyInfo};
    const CCtiApiPartyDisplayNameInfo* names[] = {&e.mCallingPartyName, &e.mCalledPartyName,
                                                  &e.mOriginalCalledPartyName, &e.mLastRedirectingDisplayName};
    for (uint32_t i = 0; i < 4; ++i) {
        w.word(208 + 8 * i, flagWord(dns[i]->pi));
        w.word(212 + 8 * i, flagWord(names[i]->pi));
        w.word(304 + 4 * i, names[i]->userLocale);
    }
    w.word(380, e.mCallingPartyIpAddr);
    w.word(384, e.mOverallCallSecurityStatus);
    w.word(404, e.mIpAddrMode);
    w.word(408, flagWord(e.mbIsConsultSetupByRollover));
    w.word(412, flagWord(e.mHuntCallClearedAtMember != 0));
    // Only path values 1 to 4 pass; anything else is written as 0.
    w.word(448, e.mCgpnPath >= 1 && e.mCgpnPath <= 4 ? e.mCgpnPath : 0);
    w.word(452, e.mCdpnPath >= 1 && e.mCdpnPath <= 4 ? e.mCdpnPath : 0);
    const uint32_t digits = e.mRedirectionDestinationCdpn.length();
    // With no digits the field gets a reference of size 0 and the tail does not grow, unlike the
    // other texts, which store a lone closing zero with size 1.
    if (digits)
        w.text(68, e.mRedirectionDestinationCdpn, digits);
    else
        w.ref(68, w.pos, 0);
    for (uint32_t i = 0; i < 4; ++i) {
        w.text(80 + 16 * i, dns[i]->dn);
        w.text(88 + 16 * i, names[i]->displayName);
    }
    w.text(144, e.mCallingPartyDeviceName);
    w.text(152, e.mMediaDeviceName);
    for (uint32_t i = 0; i < 4; ++i) w.text(176 + 8 * i, dns[i]->unmodifiedDn);
    for (uint32_t i = 0; i < 4; ++i) w.wide(240 + 16 * i, names[i]->unicodeDisplayName);
    for (uint32_t i = 0; i < 4; ++i) w.partyDn(320 + 12 * i, *dns[i]);
    w.partyDn(368, e.mRedirectionDestinationPartyInfo);
    w.text(388, e.mGlobalizedCallingPartyNumber);
    // The address is raw bytes with no closing zero, so 16 bytes are recorded as 16.
    const uint32_t v6 = e.mCallingPartyIpAddrV6.length();
    if (w.room(v6)) {
        std::memcpy(out.mBuffer + w.pos, e.mCallingPartyIpAddrV6.get(), v6);
        w.ref(396, w.pos, v6);
        w.pos += v6;
    }
    w.text(416, e.mCgpnHuntMemberInfo.mDn);
    w.text(424, e.mCgpnHuntMemberInfo.mPartition);
    w.text(432, e.mCdpnHuntMemberInfo.mDn);
    w.text(440, e.mCdpnHuntMemberInfo.mPartition);
    w.text(456, e.mCalledPartyDeviceName);
    // The lengths come last because they depend on where the tail ended: one counts the bytes
    // after the fixed part, the other the whole frame less its first 8 bytes.
    w.word(28, w.pos - 464);
    w.word(0, w.pos - 8);
    out.mMsgSize = w.pos;
}

void BM_MinimalCallStateFull(benchmark::State& state)
{
    const CCtiApiLineCallStateChangedEvent e = fullState();
    static CCtiInterfaceMsgBuffer out;
    for (auto _ : state) {
        minimalState(out, e);
        // minimalState returns nothing, so this barrier keeps the compiler from dropping its
        // writes to the buffer.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = out.mMsgSize;
}
BENCHMARK(BM_MinimalCallStateFull);

}  // namespace

int main(int argc, char** argv)
{
    // The codec's time is set against the minimal writer's; the compact and new-call builds have
    // no peer.
    return plexor::bench::runWithRatios(argc, argv, {{"BM_BuildCallStateFull", "BM_MinimalCallStateFull"}});
}
