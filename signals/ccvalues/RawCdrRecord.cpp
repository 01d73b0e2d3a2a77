#include "signals/ccvalues/RawCdrRecord.h"

#include <string.h>

namespace {
// The fixed image and the two 16-bit protocol ids.
constexpr uint32_t kCdrCountedFixed = 1516;

void wipe(DVNString& code)
{
    if (code.isEmpty()) return;
    std::string& held = const_cast<std::string&>(code.str());
    explicit_bzero(held.data(), held.size());
}
}  // namespace

RawCdrRecord::~RawCdrRecord()
{
    wipe(authorizationCodeValue);
    wipe(clientMatterCode);
}

uint32_t RawCdrRecord::dataSize() const
{
    const DVNString* texts[] = {
        &cgpn, &cgpn_uri, &mobileCgpn, &origPartition, &origPatt, &origCallTerminationOnBehalfOf, &cdpn, &cdpn_uri,
        &mobileCdpn, &destPartition, &destPatt, &destCallTerminationOnBehalfOf, &lastRedirectDn, &lastRedirectDn_uri,
        &lastRedirectPartition, &lastRedirectPatt, &lastRedirectOnBehalfOf, &oCdpn, &oCdpn_uri, &oCdpnPartition,
        &oCdpnPatt, &oCdpnRedirectOnBehalfOf, &joinOnBehalfOf, &comment, &authorizationCodeDescription,
        &clientMatterCode, &origRSVPAudioStat, &destRSVPAudioStat, &origRSVPVideoStat, &destRSVPVideoStat,
        &authorizationCodeValue, &outpulsedCallingPartyNumber, &outpulsedCalledPartyNumber, &origIpv4v6Addr,
        &destIpv4v6Addr, &origE2ECallRef.mProtocolCallRef, &destE2ECallRef.mProtocolCallRef, &huntPilotPartition,
        &huntPilotDN, &origICID, &origOioi, &origTioi, &destICID, &destOioi, &destTioi,
        &outpulsedOriginalCalledPartyNumber, &outpulsedLastRedirectingPartyNumber, &huntPilotPatt
    };
    size_t n = kCdrCountedFixed;
    for (const DVNString* t : texts) n += t->length();
    return static_cast<uint32_t>(n);
}
