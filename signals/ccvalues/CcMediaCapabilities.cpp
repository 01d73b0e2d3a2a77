#include "signals/ccvalues/CcMediaCapabilities.h"

#include <cstddef>

// The records keep the layout call control gives them.
static_assert(sizeof(V150MediaCapabilities) == 28 && offsetof(V150MediaCapabilities, sprtCaps) == 12 &&
              offsetof(V150MediaCapabilities, isMRPD) == 24);
static_assert(sizeof(T38MediaCapabilities) == 40 && offsetof(T38MediaCapabilities, t38FaxProfile) == 12 &&
              offsetof(T38MediaCapabilities, version) == 16 && offsetof(T38MediaCapabilities, t38FaxUdpOptions) == 24 &&
              offsetof(T38MediaCapabilities, t38FaxUdpEC) == 36);
static_assert(sizeof(LatentMediaCapabilities) == 84 && offsetof(LatentMediaCapabilities, sseCaps) == 28 &&
              offsetof(LatentMediaCapabilities, t38Caps) == 36 && offsetof(LatentMediaCapabilities, v150_dynamicPayload) == 76);

namespace {

constexpr uint32_t kVersionMask = 0x00FF0000;
constexpr uint32_t kSupportedVersion = 0x11;
constexpr unsigned kVersionShift = 16;
constexpr uint32_t kCdscMask = 0xE0000000;
constexpr uint32_t kDeclarativeMask = 0x17000000;
constexpr uint32_t kAttributesWanted = 0xE7000000;
constexpr uint32_t kAttributesEqual = 0x18000000;
constexpr uint32_t kModulationsTested = 0xF001FFFF;
constexpr uint32_t kDefaultCapAndV = 0x20110000;
constexpr uint32_t kDefaultModAnd2833 = 0xF0000005;
constexpr uint32_t kComplianceAttributes = 0x20000000;
constexpr uint32_t kComplianceModulations = 0xF0000005;
constexpr uint32_t kComplianceSse = 5;
constexpr uint32_t kDefaultSse = 13;
constexpr unsigned char kFirstDynamicPayload = 96;
constexpr unsigned char kLastDynamicPayload = 127;
constexpr unsigned char kInvalidPayload = 128;

// Each transport-channel value: its place, default and accepted range.
struct SprtRule {
    uint16_t V150LC_Complete_SPRT_Payload_Caps::*value;
    uint16_t fallback, low, high;
};
constexpr SprtRule kSprt[] = {
    {&V150LC_Complete_SPRT_Payload_Caps::chan0MaxPayload, 140, 140, 256},
    {&V150LC_Complete_SPRT_Payload_Caps::chan1MaxPayload, 132, 132, 256},
    {&V150LC_Complete_SPRT_Payload_Caps::chan2MaxPayload, 132, 132, 256},
    {&V150LC_Complete_SPRT_Payload_Caps::chan3MaxPayload, 140, 140, 256},
    {&V150LC_Complete_SPRT_Payload_Caps::chan1MaxWindow, 32, 32, 96},
    {&V150LC_Complete_SPRT_Payload_Caps::chan2MaxWindow, 8, 8, 32},
};

uint32_t replaced(uint32_t word, uint32_t mask, uint32_t from)
{
    return (word & ~mask) | (from & mask);
}

bool zeroOrDefault(uint16_t v, const SprtRule& r)
{
    return v == 0 || v == r.fallback;
}

}  // namespace

void V150MediaCapabilities::setDefaults()
{
    sprtCaps = {};
    isMRPD = false;
    isPresent = true;
    modemRelayCaps = {kDefaultCapAndV, kDefaultModAnd2833};
}

bool V150MediaCapabilities::isThisModemRelayVersionSupported(unsigned& word) const
{
    return ((word & kVersionMask) >> kVersionShift) == kSupportedVersion;
}

void V150MediaCapabilities::setToLowestVersion(V150MediaCapabilities* other)
{
    if (!other) return;
    uint32_t& mine = modemRelayCaps.capAndV;
    uint32_t& theirs = other->modemRelayCaps.capAndV;
    if ((mine & kVersionMask) > (theirs & kVersionMask)) mine = replaced(mine, kVersionMask, theirs);
    else theirs = replaced(theirs, kVersionMask, mine);
}

bool V150MediaCapabilities::areTheseModemRelayAttributesSet(unsigned& wanted) const
{
    const uint32_t own = modemRelayCaps.capAndV;
    const uint32_t need = wanted & kAttributesWanted;
    return (own & need) == need && (wanted & kAttributesEqual) == (own & kAttributesEqual);
}

void V150MediaCapabilities::getModemRelayCdscSettings(unsigned& word) const
{
    word = replaced(word, kCdscMask, modemRelayCaps.capAndV);
}

void V150MediaCapabilities::setModemRelayCdscSettings(unsigned& word)
{
    modemRelayCaps.capAndV = replaced(modemRelayCaps.capAndV, kCdscMask, word);
}

void V150MediaCapabilities::setModemRelayDeclarativeParams(const unsigned& word)
{
    modemRelayCaps.capAndV = replaced(modemRelayCaps.capAndV, kDeclarativeMask, word);
}

void V150MediaCapabilities::negotiateCdscModes(V150MediaCapabilities* other)
{
    if (!other) return;
    const uint32_t both = modemRelayCaps.capAndV & other->modemRelayCaps.capAndV;
    modemRelayCaps.capAndV = replaced(modemRelayCaps.capAndV, kCdscMask, both);
    other->modemRelayCaps.capAndV = replaced(other->modemRelayCaps.capAndV, kCdscMask, both);
}

void V150MediaCapabilities::negotiateModemRelayModAnd2833Settings(V150MediaCapabilities* other)
{
    if (!other) return;
    const uint32_t both = modemRelayCaps.modAnd2833 & other->modemRelayCaps.modAnd2833;
    modemRelayCaps.modAnd2833 = other->modemRelayCaps.modAnd2833 = both;
}

bool V150MediaCapabilities::areTheseModemRelayModAndToneEventsSet(unsigned& wanted) const
{
    const uint32_t need = wanted & kModulationsTested;
    return (modemRelayCaps.modAnd2833 & need) == need;
}

void V150MediaCapabilities::setSprtPayloadDefaults()
{
    for (const SprtRule& r : kSprt) sprtCaps.*r.value = r.fallback;
}

void V150MediaCapabilities::removeZeroSprtCaps()
{
    for (const SprtRule& r : kSprt)
        if (sprtCaps.*r.value == 0) sprtCaps.*r.value = r.fallback;
}

void V150MediaCapabilities::getSprtCaps(V150LC_SPRT_Payload& out) const
{
    out = {sprtCaps.chan0MaxPayload, sprtCaps.chan2MaxPayload, sprtCaps.chan3MaxPayload, sprtCaps.chan2MaxWindow};
}

bool V150MediaCapabilities::nonZeroSprtValuesPresent() const
{
    for (const SprtRule& r : kSprt)
        if (sprtCaps.*r.value != 0) return true;
    return false;
}

bool V150MediaCapabilities::nonDefaultSprtValuesPresent() const
{
    for (const SprtRule& r : kSprt)
        if (!zeroOrDefault(sprtCaps.*r.value, r)) return true;
    return false;
}

bool V150MediaCapabilities::checkSprtCapsAgainstRanges() const
{
    for (const SprtRule& r : kSprt) {
        const uint16_t v = sprtCaps.*r.value;
        if (v != 0 && (v < r.low || v > r.high)) return false;
    }
    return true;
}

bool V150MediaCapabilities::areSprtCapsEqual(const V150LC_Complete_SPRT_Payload_Caps& other) const
{
    for (const SprtRule& r : kSprt) {
        const uint16_t a = sprtCaps.*r.value, b = other.*r.value;
        if (a != b && !(zeroOrDefault(a, r) && zeroOrDefault(b, r))) return false;
    }
    return true;
}

void V150MediaCapabilities::negotiateSprtPayloadCaps(V150LC_Complete_SPRT_Payload_Caps& other)
{
    for (const SprtRule& r : kSprt) {
        uint16_t& a = sprtCaps.*r.value;
        uint16_t& b = other.*r.value;
        if (a == b || (zeroOrDefault(a, r) && zeroOrDefault(b, r))) continue;
        if (a < b) b = a == 0 ? r.fallback : a;
        else a = b == 0 ? r.fallback : b;
    }
    const V150LC_Complete_SPRT_Payload_Caps mine = sprtCaps;
    sprtCaps = other;
    other = mine;
}

void V150MediaCapabilities::setLowestNormalizedSprtCaps(V150LC_SPRT_Payload& in)
{
    sprtCaps = {in.chan0MaxPayload, 0, in.chan2MaxPayload, in.chan3MaxPayload, 0, in.chan2MaxWindow};
    if (nonDefaultSprtValuesPresent()) removeZeroSprtCaps();
    else resetSprtPayloads();
}

void T38MediaCapabilities::setV0Defaults()
{
    constexpr uint32_t kRate = 144;
    constexpr int32_t kBuffer = 100;
    isPresent = true, maxBitRate = kRate, t38FaxProtocol = 14, t38FaxProfile = 0xE0;
    fillBitRemoval = transcodingJBIG = transcodingMMR = false;
    version = 0, t38FaxRateManagement = 2, t38FaxUdpOptions = 0xC0;
    t38FaxMaxBuffer = kBuffer, t38FaxMaxDatagram = 320, t38FaxUdpEC = 2;
}

void T38MediaCapabilities::setV3Defaults()
{
    constexpr uint32_t kRate = 336;
    constexpr int32_t kBuffer = 200;
    constexpr uint16_t kVersion = 3;
    setV0Defaults();
    maxBitRate = kRate, version = kVersion, t38FaxMaxBuffer = kBuffer;
}

void T38MediaCapabilities::setToLowestVersion(T38MediaCapabilities* other)
{
    if (!other) return;
    if (version > other->version) version = other->version;
    else other->version = version;
}

void LatentMediaCapabilities::setDefaults()
{
    v150Caps.setDefaults();
    sseCaps = {kDefaultSse, 0};
    t38Caps.setV3Defaults();
    setDefaultV150DynamicPayload();
}

bool LatentMediaCapabilities::areTheseSseCapsSet(V150LC_SSE& wanted) const
{
    return (sseCaps.standard & wanted.standard) == wanted.standard && (sseCaps.vendor & wanted.vendor) == wanted.vendor;
}

void LatentMediaCapabilities::negotiateSseCaps(LatentMediaCapabilities* other)
{
    if (!other) return;
    const V150LC_SSE both{sseCaps.standard & other->sseCaps.standard, sseCaps.vendor & other->sseCaps.vendor};
    sseCaps = other->sseCaps = both;
}

int LatentMediaCapabilities::validateV150CapsForMERCompliance() const
{
    unsigned version = v150Caps.modemRelayCaps.capAndV;
    if (!v150Caps.isThisModemRelayVersionSupported(version)) return kV150WrongVersion;
    unsigned attributes = kComplianceAttributes;
    if (!v150Caps.areTheseModemRelayAttributesSet(attributes)) return kV150WrongAttributes;
    unsigned modulations = kComplianceModulations;
    if (!v150Caps.areTheseModemRelayModAndToneEventsSet(modulations)) return kV150MissingModulations;
    if (!v150Caps.checkSprtCapsAgainstRanges()) return kV150SprtOutOfRange;
    V150LC_SSE sse{kComplianceSse, 0};
    if (!areTheseSseCapsSet(sse)) return kV150MissingSse;
    return kV150Compliant;
}

void LatentMediaCapabilities::prepareLatentCapsForAnswer(const LatentMediaCapabilities* offer,
                                                         const LatentMediaCapabilities* source)
{
    if (source && source != this) *this = *source;
    if (offer && (offer->v150Caps.isPresent || offer->t38Caps.isPresent))
        v150Caps.setModemRelayDeclarativeParams(offer->v150Caps.modemRelayCaps.capAndV);
}

bool LatentMediaCapabilities::validateV150DynamicPayload(unsigned char type)
{
    return type >= kFirstDynamicPayload && type <= kLastDynamicPayload;
}

bool LatentMediaCapabilities::setPayload(uint8_t& slot, unsigned char v)
{
    if (!validateV150DynamicPayload(v)) return false;
    slot = v;
    return true;
}

void LatentMediaCapabilities::setDefaultV150DynamicPayload()
{
    resetV150DynamicPayload();
    v150_dynamicPayload.nse = 100, v150_dynamicPayload.rfc2833 = 101, v150_dynamicPayload.sse = 118;
    v150_dynamicPayload.v150sprt = 120, v150_dynamicPayload.noaudio = 126;
}

void LatentMediaCapabilities::invalidateV150DynamicPayload_NSE()
{
    v150_dynamicPayload.nse = kInvalidPayload;
}

void LatentMediaCapabilities::setDefaultValueV150DynamicPayload_NSE()
{
    constexpr unsigned char kDefaultNse = 100;
    v150_dynamicPayload.nse = kDefaultNse;
}
