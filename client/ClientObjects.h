#pragma once
// What an application does with an API object it received: its members by
// name (for printing and JSON), its enumerations by name beside their
// numbers.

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

// Names of the call states ("Connected"); "" for a value without one.
inline const char* callStateName(uint32_t state) { return enumValueName(static_cast<CtiCallState>(state)); }

}  // namespace plexorclient
