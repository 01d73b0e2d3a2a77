/*
 * Two status notices share a base that carries the link id, the trace flag and the dump, and
 * differ only in their type object. The timers are stamped out by one macro, each with a type
 * class of its own. Every concrete class hands its static myType to its base constructor and
 * copies itself in createCopy, so a copy made through a base pointer keeps the concrete class.
 */
#pragma once
// The link status notices sent to subscribed processes, and the five link
// timers. None of them is marshalled: the notices go only to processes of
// this application, and timers cannot be created by name.

#include "Sdl/link/SdlLinkFields.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"

class SdlLinkStatusSignal : public SdlSignal {
public:
    explicit SdlLinkStatusSignal(const SdlSignalType& type) : SdlSignal(type) {}
    uint32_t traceFlag() const override { return 0x40000000u; }
    void dumpData(SdlDumpDataBuffer& buffer) const override { SdlFields::dumpBuffer(*this, buffer); }
    // A template, so that the deduced return type and the member it names are worked out on use,
    // when the class is complete.
    template <class S = SdlLinkStatusSignal> static constexpr auto bufferDump() { return SdlLinkFields::dump(&S::sdlLinkId); }
    SdlLinkId sdlLinkId;
};

class SdlLinkISV : public SdlLinkStatusSignal {
public:
    static SdlSignalTypeT<SdlLinkISV> myType;
    SdlLinkISV() : SdlLinkStatusSignal(myType) {}
    SdlSignal* createCopy() const override { return new SdlLinkISV(*this); }
};
typedef SdlSignalTypeT<SdlLinkISV> SdlLinkISVType;

class SdlLinkOOS : public SdlLinkStatusSignal {
public:
    static SdlSignalTypeT<SdlLinkOOS> myType;
    SdlLinkOOS() : SdlLinkStatusSignal(myType) {}
    SdlSignal* createCopy() const override { return new SdlLinkOOS(*this); }
};
typedef SdlSignalTypeT<SdlLinkOOS> SdlLinkOOSType;

// Makes two classes from one name: SdlListenTimer gives the timer and SdlListenTimerType, whose
// type name is the text "SdlListenTimer". The one-argument constructor puts its number in
// mUserDefined.
#define SDL_LINK_TIMER(Cls)                                                      \
    class Cls##Type : public SdlSignalTypeNoCreate {                             \
    public:                                                                      \
        Cls##Type() : SdlSignalTypeNoCreate(#Cls, kTimerSignal) {}               \
    };                                                                           \
    class Cls : public SdlTimer {                                                \
    public:                                                                      \
        static Cls##Type myType;                                                 \
        Cls() : SdlTimer(myType) {}                                              \
        explicit Cls(uint32_t user) : SdlTimer(myType) { mUserDefined = user; }  \
        SdlSignal* createCopy() const override { return new Cls(*this); }        \
        uint32_t traceFlag() const override { return 0x20000000u; }              \
    };

// A timer added here also needs its myType defined in one source file.
SDL_LINK_TIMER(SdlGetHostByNameTimer)
SDL_LINK_TIMER(SdlListenTimer)
SDL_LINK_TIMER(SdlReConnectTimer)
SDL_LINK_TIMER(SdlPollReqTimer)
SDL_LINK_TIMER(SdlLinkDoSTimer)
#undef SDL_LINK_TIMER
