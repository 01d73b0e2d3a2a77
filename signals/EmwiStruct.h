#pragma once
// Message-waiting counts: four flags, then new and old voice, voice
// priority, fax and fax priority counts; carried raw in 36 bytes.

#include <cstdint>

#include "signals/SignalFields.h"

struct EmwiStruct {
    bool voiceMsgC = false, voicePriC = false, faxMsgC = false, faxPriC = false;
    uint32_t numberOfVoiceMsgNew = 0, numberOfVoiceMsgOld = 0, numberOfVoicePriNew = 0, numberOfVoicePriOld = 0;
    uint32_t numberOfFaxMsgNew = 0, numberOfFaxMsgOld = 0, numberOfFaxPriNew = 0, numberOfFaxPriOld = 0;
    template <class S = EmwiStruct> static constexpr auto wire()
    {
        typedef S E;
        return CtiSig::raw<36>(&E::voiceMsgC, &E::voicePriC, &E::faxMsgC, &E::faxPriC, &E::numberOfVoiceMsgNew,
                               &E::numberOfVoiceMsgOld, &E::numberOfVoicePriNew, &E::numberOfVoicePriOld, &E::numberOfFaxMsgNew,
                               &E::numberOfFaxMsgOld, &E::numberOfFaxPriNew, &E::numberOfFaxPriOld);
    }
};
