/*
 * Defines the one type object of each link notice and timer, which that signal's constructor
 * passes to its base.
 */
#include "Sdl/link/SdlLinkSignals.h"

SdlSignalTypeT<SdlLinkISV> SdlLinkISV::myType("SdlLinkISV");
SdlSignalTypeT<SdlLinkOOS> SdlLinkOOS::myType("SdlLinkOOS");
SdlGetHostByNameTimerType SdlGetHostByNameTimer::myType;
SdlListenTimerType SdlListenTimer::myType;
SdlReConnectTimerType SdlReConnectTimer::myType;
SdlPollReqTimerType SdlPollReqTimer::myType;
SdlLinkDoSTimerType SdlLinkDoSTimer::myType;
