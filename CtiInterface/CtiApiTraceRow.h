#pragma once
// One trace row per API object id: the kind functions that list it and its
// text as printer items (CtiApiTracePrinters.h). An id without a row is not
// listed by any kind function and gets that kind's fallback text; a row that
// writes something takes effect once its id has a class in the tables.

#include <cstdint>

#include "CtiInterface/CtiApiTracePrinters.h"

namespace CtiTrace {

// The kind functions of the dispatch, as bits of a row's kind set.
enum Kind : uint32_t {
    kBaseRequest,
    kBaseResponse,
    kProviderRequest,
    kProviderResponse,
    kProviderEvent,
    kProviderSpecial,
    kDeviceRequest,
    kDeviceResponse,
    kDeviceEvent,
    kLineRequest,
    kLineResponse,
    kLineEvent,
    kCallResponse,
    kLineCallRequest,
    kLineCallResponse,
    kLineCallEvent,
    kKindCount,
};
constexpr uint32_t bit(Kind k) { return 1u << k; }

template <CtiApiObjectID Id>
struct Row {
    static constexpr bool kTraced = false;
};

}  // namespace CtiTrace

// A row: the kinds that list the id and its text. F names the object's own
// members (CTI_API_FIELDS).
#define CTI_API_TRACE(message, kinds, ...)                                  \
    template <>                                                             \
    struct Row<CtiApiObjectID_##message> {                                  \
        using F = CtiApiFields<CtiApiObjectID_##message>;                   \
        static constexpr bool kTraced = true;                               \
        static constexpr uint32_t kKinds = kinds;                           \
        static constexpr uint32_t kUnrecognisedKinds = 0;                   \
        static constexpr bool kWritesNothing = false;                       \
        static constexpr auto text() { return CtiTrace::text(__VA_ARGS__); } \
    };

// A listed id that writes nothing; the kinds in zeroKinds still report it
// as not recognised.
#define CTI_API_TRACE_NOTHING(message, kinds, zeroKinds)   \
    template <>                                            \
    struct Row<CtiApiObjectID_##message> {                 \
        static constexpr bool kTraced = true;              \
        static constexpr uint32_t kKinds = kinds;          \
        static constexpr uint32_t kUnrecognisedKinds = zeroKinds; \
        static constexpr bool kWritesNothing = true;       \
        static constexpr auto text() { return CtiTrace::text(); } \
    };
