#pragma once
// Which signals may be delivered when they arrive over a link. A signal
// crosses nodes only when its name begins with a registered family prefix;
// network-service, link-control and other runtime signals never do. Later
// signal sets add their families with allowPrefix at program start.

#include <cstdint>
#include <string>
#include <vector>

class SdlSignalType;

class SdlLinkFamilies {
public:
    struct Family {
        std::string prefix;
        std::string family;
        bool exact = false;   // the one signal of this name, not a prefix
    };

    // Adds a family; a prefix given twice is kept once. Runtime names
    // ("Sdl...") are refused: they never cross.
    static bool allowPrefix(const char* prefix, const char* family);
    // Adds one signal name that crosses, where its family does not.
    static bool allowName(const char* name, const char* family);
    // True when a signal of this name may be delivered from a link.
    static bool crosses(const char* signalName);
    // The same for a registered type, without reading its name each time.
    static bool crosses(const SdlSignalType& type);
    // True for the runtime's own signals (network service, link control, timers).
    static bool isRuntimeSignal(const char* signalName);
    static std::vector<Family> families();
    // A number that changes with every change of the families, so an
    // answer kept under it is known to be stale.
    static uint64_t generation();
};
