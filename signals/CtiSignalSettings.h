#pragma once
// The few process-wide settings that signal classes themselves read. The
// settings store of the server (MmmanService) keeps them here when it stores
// them, so the signal sets need nothing above their own layer.

class CtiSignalSettings {
public:
    // The node's unrestricted-edition flag.
    static bool getIsUnRestrictedDVNY();
    static void setIsUnRestrictedDVNY(bool unrestricted);
};
