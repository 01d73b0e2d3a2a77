#pragma once
// The test family's table of digit-analysis answers for "Da".

#include "sim/SimSignals.h"

// Tells "Da" how to answer digit analysis of one number from now on, the
// number being the dialed text (a URL as given): dial it, block it, or
// leave the request unanswered. Plan gives the number back to the
// numbering plan.
class SimDaNumberReq : public SimNamedWordsSignal<SimDaNumberReq, 1> {
public:
    enum Answer : uint32_t { Plan = 0, Dial = 1, Block = 2, Silent = 3 };
    inline static SdlSignalTypeT<SimDaNumberReq> myType{"SimDaNumberReq"};
    SimDaNumberReq() : SimNamedWordsSignal(myType) {}
    SimDaNumberReq(const std::string& number, Answer how) : SimDaNumberReq()
    {
        name = number;
        answer() = how;
    }
    uint32_t& answer() { return words[0]; }
    uint32_t answer() const { return words[0]; }
};
