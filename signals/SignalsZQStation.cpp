/*
 * Joins the signal lists of seven parts into one table and derives from it the names that may
 * cross between nodes. stationFamilyTypes() is the root: stationSignalNames() filters it,
 * stationFamilyCrossesLinks() passes it to StationParts::crosses(), and each of the three keeps
 * its result in a function-local static built on first use. Beside them stand helpers that turn
 * addresses into text and work out data lengths.
 */
#include "signals/SignalsZQStation.h"

#include <arpa/inet.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"
#include "signals/SignalsZQStationParts.h"

namespace CtiSig {

// Addresses are kept in network order, as the peer sends them.
std::string ipv4Text(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    // inet_ntop returns null on failure, and a std::string must not be built from null, hence the
    // empty text.
    return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "";
}

std::string ipv6Text(const unsigned char (&address)[16])
{
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, address, text, sizeof text) ? text : "";
}

}  // namespace CtiSig

uint32_t passThroughTextLength(const CCtiApiDeviceDataPassThrough& area)
{
    constexpr uint32_t kRoom = 2000;
    // At most 2000 bytes count. For the five bytes a, b, 0, c, d the result is 2; for 2500 bytes
    // without a zero it is 1999, one short of the room.
    const uint32_t declared = std::min<uint32_t>(area.length(), kRoom);
    if (declared == 0) return 0;
    const void* zero = std::memchr(area.get(), 0, declared);
    if (zero) return static_cast<uint32_t>(static_cast<const unsigned char*>(zero) - area.get());
    return declared < kRoom ? declared : declared - 1;
}

uint32_t CtiMultiMediaStreamsInfoEventSigs::countedSize(const CTIVideoInfo& v)
{
    constexpr uint32_t kFixed = 93 + 16;
    const CtiApiMultiMediaEncryptionKeyInfo& k = v.mMultiMediaEncryptionKeyInfo;
    // With 16-byte keys and 14-byte salts in both directions: 109 + 32 + 28 = 169.
    return kFixed + k.mKeyDataTx.length() + k.mKeyDataRx.length() + k.mSaltDataTx.length() + k.mSaltDataRx.length();
}

uint32_t CtiMultiMediaStreamsInfoNotify::statedDataSize() const
{
    constexpr uint32_t kHandlesAndCount = 20;
    const CtiMultiMediaStreamsInfoEventSigs& e = mmultiMediaStreamsInfoEvent;
    uint32_t n = kHeaderSize + kHandlesAndCount;
    const uint32_t sent = CtiSig::Field<CtiMultiMediaStreamsInfoEventSigs>::sent(e);
    // Only the entries that are sent count, each with its own key lengths.
    for (uint32_t k = 0; k < sent; ++k) n += CtiMultiMediaStreamsInfoEventSigs::countedSize(e.videoStreamInfo[k]);
    return n;
}
// Every part is reached from here, so a program that calls this links them all.
void SignalsZQStationInit() { (void)stationFamilyTypes(); }

const std::vector<StationFamilyEntry>& stationFamilyTypes()
{
    static const std::vector<StationFamilyEntry> table = [] {
        std::vector<StationFamilyEntry> out;
        using Part = const std::vector<StationFamilyEntry>& (*)();
        // The order of this array is the order of the table.
        const Part parts[] = {StationParts::deviceRequests, StationParts::deviceNotices, StationParts::lines,
                              StationParts::calls,          StationParts::callEvents,    StationParts::park,
                              StationParts::deviceLines};
        for (Part part : parts) {
            const std::vector<StationFamilyEntry>& entries = part();
            out.insert(out.end(), entries.begin(), entries.end());
        }
        return out;
    }();
    return table;
}

const std::vector<const char*>& stationSignalNames()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const StationFamilyEntry& e : stationFamilyTypes())
            if (e.reach == StationFamilyEntry::kNodes) out.push_back(e.type->name());
        return out;
    }();
    return names;
}

// Each crossing name exactly, so a longer name of a peer never rides on it.
bool StationParts::crosses(const std::vector<StationFamilyEntry>& part)
{
    bool ok = true;
    // allowName stands to the left of &&, so a name refused early does not keep the later ones
    // from being offered.
    for (const StationFamilyEntry& e : part)
        if (e.reach == StationFamilyEntry::kNodes) ok = SdlLinkFamilies::allowName(e.type->name(), "call control station") && ok;
    return ok;
}

bool stationFamilyCrossesLinks()
{
    // The names are offered once; a failure is remembered and not tried again.
    static const bool done = StationParts::crosses(stationFamilyTypes());
    return done;
}
