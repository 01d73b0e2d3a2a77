#pragma once
// An enumeration of the interface is declared once, as a list of
// X(enumerator, value) entries: CTI_ENUM makes the enum (a 32-bit type, as
// on the wire) and the table of its enumerators' names from the same list.

#include <cstdint>

struct CtiEnumEntry {
    uint32_t value;
    const char* name;
};

// Specialised by CTI_ENUM for each enumeration: `entries`, in list order.
template <class E>
struct CtiEnumNames;

template <class E>
concept CtiNamedEnum = requires { CtiEnumNames<E>::entries; };

#define CTI_ENUM_ENUMERATOR(name, value) name = value,
#define CTI_ENUM_ENTRY(name, value) CtiEnumEntry{static_cast<uint32_t>(value), #name},
#define CTI_ENUM(Enum, VALUES)                                     \
    enum Enum : uint32_t { VALUES(CTI_ENUM_ENUMERATOR) };          \
    template <>                                                    \
    struct CtiEnumNames<Enum> {                                    \
        static constexpr CtiEnumEntry entries[] = {VALUES(CTI_ENUM_ENTRY)}; \
    };

// The enumerator that names the value (the first listed with it); "" for a
// value the enumeration does not list.
template <CtiNamedEnum E>
constexpr const char* ctiEnumName(E value)
{
    for (const CtiEnumEntry& e : CtiEnumNames<E>::entries)
        if (e.value == static_cast<uint32_t>(value)) return e.name;
    return "";
}
