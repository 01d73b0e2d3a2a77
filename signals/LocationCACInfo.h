#pragma once
// The admission-control location of one side of a call, carried both by the
// supplementary-services call information and by the station's line
// signals: the flag and traffic class as one block, then the three texts.

#include <cstdint>

#include "signals/SignalFields.h"
#include "signals/ccvalues/DVNString.h"

enum VideoCallTrafficClass : uint32_t { VIDEO_UNSPECIFIED = 0, DESKTOP = 1, DESKTOP_TCL = 2, IMMERSIVE = 3, MIXED = 4 };
typedef VideoCallTrafficClass videoCallTrafficClass;

struct LocationCACInfo {
    bool deductBW = false;
    VideoCallTrafficClass videoTrafficClass = VIDEO_UNSPECIFIED;
    DVNString locName;
    DVNString locPkid;
    DVNString fateShareId;
    template <class S = LocationCACInfo> static constexpr auto wire()
    {
        typedef S L;
        return CtiSig::form(CtiSig::raw<8>(&L::deductBW, &L::videoTrafficClass),
                            CtiSig::fields(&L::locName, &L::locPkid, &L::fateShareId));
    }
};
