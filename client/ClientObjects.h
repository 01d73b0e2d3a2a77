#pragma once
// What an application does with an API object it received: its members by
// name (for printing and JSON), its enumerations by name beside their
// numbers.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiEnum.h"

namespace plexorclient {

// What visitFields hands over, member by member (the base's first). The
// entries of a list come between beginList and endList with the name "".
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void number(const char* name, int64_t value) = 0;
    virtual void flag(const char* name, bool value) = 0;
    virtual void text(const char* name, const std::string& utf8) = 0;
    // valueName "" when the enumeration has no name for the value.
    virtual void enumeration(const char* name, uint32_t value, const char* valueName) = 0;
    virtual void handle(const char* name, uint32_t first, uint32_t second) = 0;
    virtual void beginRecord(const char* name) = 0;
    virtual void endRecord() = 0;
    // A list's entries up to its last one in use.
    virtual void beginList(const char* name) = 0;
    virtual void endList() = 0;
};
void visitFields(const CCtiApiObject& object, FieldVisitor& visitor);

// Events whose class carries its line or device handle in a member of its
// own (mLineHandle, mDeviceHandle) get it in the base's handle too, so every
// line event names its line the same way.
void adoptCarriedHandles(CCtiApiObject& object);

// The object as one JSON object on one line: "event" (or "response",
// "request") its name, then its members by name; an enumeration's name beside it as
// "<member>Name".
std::string toJson(const CCtiApiObject& object);

// The stable names of the JSON that plexorctl and the gateway write for an
// event: keys that stay whatever the wire's member names become, written
// before the members under their wire names. One row each (the README lists
// them). A row with a member takes its value from that top-level member of
// the event, an enumeration by its value's name and a handle as
// "FIRST:SECOND"; the others come from the session (EventContext).
struct StableKey {
    const char* key;
    const char* member;   // "" when the session gives it
    const char* meaning;
};
inline constexpr StableKey kStableKeys[] = {
    {"event", "", "the event's name, as LineCallStateChangedEvent_V2"},
    {"seq", "", "the event's number in the session, 1 for the first, in arrival order"},
    {"time", "", "when the event arrived, ISO 8601 in UTC with microseconds"},
    {"line", "", "the line's number, on line and call events"},
    {"device", "", "the device's name, on events that name a device"},
    {"repeat", "", "true on a registration of a device already registered"},
    {"call", "mApiCallHandle", "the call's handle, DORVANEID:LEGID"},
    {"call", "mCallHandle", "the call's handle, on a new call"},
    {"state", "mCallState", "the call's state by name (Connected, Onhold, ...)"},
    {"state", "mState", "the call's state by name, on a new call"},
    {"cause", "mStateChangeCause", "why the call's state changed, by name (UnallocatedNumber, ...)"},
    {"reason", "mCallReason", "why the call is there, by name (DirectCall, Transfer, ...)"},
};

// What the session knows of an event beyond its members.
struct EventContext {
    uint64_t seq = 0;
    std::chrono::system_clock::time_point time;
    std::string line;     // "" when not a line's
    std::string device;   // "" when it names none
    bool repeat = false;
};
// The event as one JSON object on one line: the stable keys first, then its
// members under their wire names as toJson writes them.
std::string eventJson(const CCtiApiObject& event, const EventContext& context);
// ISO 8601 in UTC with microseconds: 2026-12-28T15:04:05.123456Z.
std::string isoTime(std::chrono::system_clock::time_point time);
// The device an event names (its device name member, or its device
// information's); "" for none.
std::string deviceNameOf(const CCtiApiObject& event);

// The state an event gives a call on a line: a state change (either form),
// a new call or an existing one reported at a line's open. None for others.
struct CallState {
    CCtiApiLineHandle line;
    CCtiApiCallHandle call;
    uint32_t state = 0;
};
std::optional<CallState> callStateOf(const CCtiApiObject& event);

// The names of one enumeration's values, short: each enumerator without
// the prefix and suffix the enumeration's enumerators share at a word's
// edge (CtiRingbackState is "Ringback", CtiEndpointType_In_Cluster
// "In_Cluster").
class EnumValueNames {
public:
    EnumValueNames(const CtiEnumEntry* entries, size_t count);
    // "" for a value the enumeration does not list.
    const char* operator()(uint32_t value) const;

private:
    std::vector<std::pair<uint32_t, std::string>> mNames;
};

template <CtiNamedEnum E>
const char* enumValueName(E value)
{
    static const EnumValueNames names(std::data(CtiEnumNames<E>::entries), std::size(CtiEnumNames<E>::entries));
    return names(static_cast<uint32_t>(value));
}

// The keypad codes DTMF digits travel as: 0-9, A-D as 10-13, * as 14, # as
// 15 and + as 16. dtmfCode gives none for a character that is no key.
inline constexpr char kDtmfKeys[] = "0123456789ABCD*#+";
inline std::optional<uint8_t> dtmfCode(char key)
{
    for (uint8_t code = 0; kDtmfKeys[code]; ++code)
        if (kDtmfKeys[code] == key) return code;
    return std::nullopt;
}

// Names of the call states ("Connected"); "" for a value without one.
inline const char* callStateName(uint32_t state) { return enumValueName(static_cast<CtiCallState>(state)); }

}  // namespace plexorclient
