#pragma once
// The table of process-wide base SDI objects, by configuration instance.

#include <mutex>

#include "SDITrace/SDIBase.h"

enum _SDIConfigInstanceID_ {
    SDI_CIID_APP = 0,
    SDI_CIID_DBL = 1,
    SDI_CIID_DBNTFY = 2,
    SDI_CIID_DBPROC = 3,
    SDI_CIID_CALLTRACELOG = 4,
    SDI_CIID_DNTRACELOG = 5,
};

template <class T>
class SDIGOFSingleton;

template <>
class SDIGOFSingleton<SDIBase> {
public:
    static constexpr int kInstances = 6;

    // The base object of SDI_CIID_APP; a plain disabled SDIBase when none
    // was installed or the installed one was destroyed at exit.
    static SDIBase* instance();
    // The object of an instance id when one is installed and not destroyed.
    static SDIBase* live(int id);
    // The object a scope of that instance id traces through: the instance's
    // own when live, else that of SDI_CIID_APP (created when missing).
    static SDIBase* forScope(int id);
    // Creates a plain disabled SDIBase for an instance id whose slot is empty.
    static void ensure(int id);
    // Installs the object of an instance id; the table owns it from now on
    // and deletes it at exit. An object installed before is not deleted.
    static void install(_SDIConfigInstanceID_ id, SDIBase* object);
    // Exit clean-up: deletes every installed object, last id first.
    static void destroyAll();

private:
    struct Destroyer {
        SDIBase* object;
        int* destroyed;
    };
    struct AtExit {
        ~AtExit() { destroyAll(); }
    };

    static SDIBase* instances[kInstances];
    static int instDestroyed[kInstances];
    static Destroyer destroyer[kInstances];
    static std::recursive_mutex cs;
    static AtExit atExit;
};
