#pragma once
// The table that turns each decoded client request into the one internal
// request signal the session sends itself: per request object, the signal,
// its priority, where the client's sequence number goes, and how the rest is
// filled. The session and the tests read the same rows.

#include <cstdint>
#include <vector>

#include "CtiInterface/CtiApiObject.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

#include "CtiInterface/CtiInterface_Types.h"

// What a row may take from the session besides the request.
struct CtiRequestContext {
    SdlProcessId self;
    unsigned requestTimer = 0;
    uint32_t providerOpenResult = 0;   // preset for a provider open of a too-old client
    // ---- what the device opens carry of the session
    uint32_t providerId = 0;
    uint32_t zqAssignedApplicationId = 0;
    const CCtiApiLoginUserId* appLoginUserId = nullptr;   // none: empty
    bool secure = false;   // the client came in on the TLS port
};

// Where a built signal goes; the session sends it to itself. A request the
// table refuses outright is answered with a failure instead.
class CtiRequestSink {
public:
    virtual ~CtiRequestSink() = default;
    virtual void send(const SdlSignal& signal, SignalPriority priority) = 0;
    virtual void refuse(uint32_t sequence, uint32_t code, const char* text) = 0;
    // An error-level line in the session's trace.
    virtual void traceError(const char* /*method*/, const char* /*text*/) {}
};

// ---- requests passed on to the device and line manager
// A device or line handle a request names; calls are named under their line.
enum class CtiHandleKind { None, Device, Line };
struct CtiNamedHandle {
    CtiHandleKind kind = CtiHandleKind::None;
    uint32_t first = 0;   // the session's part of the handle
    uint32_t second = 0;   // the device or line within it
};

struct CtiRequestRow {
    CtiApiObjectID object;
    const char* signalName;
    uint32_t signalId;
    SignalPriority priority;
    void (*build)(const CCtiApiObject& request, const CtiRequestContext& context, CtiRequestSink& sink,
                  SignalPriority priority);
    // The client's sequence number as the built signal carries it.
    uint32_t (*sequenceOf)(const SdlSignal& signal);
    // A request the session passes on: the process it goes to (null: the
    // session serves it) and the handle of its own it must name (null: none).
    const char* destination = nullptr;
    CtiNamedHandle (*namedHandle)(const SdlSignal& signal) = nullptr;
};

class CTIHandlerRequests {
public:
    static const std::vector<CtiRequestRow>& rows();
    // Null when the object has no row (ids above the table included).
    static const CtiRequestRow* forObject(uint32_t objectId);
    static const CtiRequestRow* forSignal(uint32_t signalId);
    // False when the object has no row.
    static bool dispatch(const CCtiApiObject& request, const CtiRequestContext& context, CtiRequestSink& sink);
};
