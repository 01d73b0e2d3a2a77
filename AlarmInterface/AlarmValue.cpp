/*
 * Builds one alarm parameter that carries both its typed value and a text form for display. The
 * numeric, pointer and bool constructors delegate to one template, which sets the field, prints it
 * into mParam and stores the names; the text constructors fill mParam or mParamBig instead.
 * Readers take the text from getAlarmValueStr, or the typed field from getAlarmValue, which
 * chooses by mParamType.
 */
#include "AlarmInterface/AlarmValue.h"

#include <cstdio>

#include "AlarmInterface/AlarmUtility.h"

namespace {

// The value text of each typed parameter.
void printValue(char* out, int v) { std::snprintf(out, AlarmValue::kValueSize, "%d", v); }
void printValue(char* out, unsigned int v) { std::snprintf(out, AlarmValue::kValueSize, "%u", v); }
void printValue(char* out, long v) { std::snprintf(out, AlarmValue::kValueSize, "%ld", v); }
void printValue(char* out, unsigned long v) { std::snprintf(out, AlarmValue::kValueSize, "%lu", v); }
void printValue(char* out, float v) { std::snprintf(out, AlarmValue::kValueSize, "%f", static_cast<double>(v)); }
void printValue(char* out, void* v)
{
    // Prints hex digits without a prefix: address 0x1f40 reads "1f40".
    std::snprintf(out, AlarmValue::kValueSize, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v)));
}
// Writes one character; the terminator comes from the zero initializer of mParam.
void printValue(char* out, bool v) { out[0] = v ? '1' : '0'; }

} // namespace

void AlarmValue::setNames(const char* name, const char* displayName)
{
    AlarmUtility::safeStrCpy(mParamName, (name && *name) ? name : "Unknown", kNameSize);
    // Must follow the copy above, because the display name falls back to mParamName. With neither
    // name given, both read "Unknown".
    AlarmUtility::safeStrCpy(mParamNameText, (displayName && *displayName) ? displayName : mParamName, kNameSize);
}

// The member pointer lets one body serve each typed field. The type passed must be the one
// getAlarmValue maps to that same field, or readers get a different, unset field.
template <typename T>
AlarmValue::AlarmValue(const char* name, const char* displayName, T AlarmValue::*field, T value, ParamType type)
    : mParamType(type)
{
    this->*field = value;
    printValue(mParam, value);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, int value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamInt, value, Int) {}
AlarmValue::AlarmValue(const char* name, unsigned int value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamUInt, value, UnsignedInt) {}
AlarmValue::AlarmValue(const char* name, long value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamLong, value, Long) {}
AlarmValue::AlarmValue(const char* name, unsigned long value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamULong, value, UnsignedLong) {}
AlarmValue::AlarmValue(const char* name, float value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamFloat, value, Float) {}
AlarmValue::AlarmValue(const char* name, void* value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamPtr, value, Ptr) {}
AlarmValue::AlarmValue(const char* name, bool value, const char* displayName)
    : AlarmValue(name, displayName, &AlarmValue::mParamBoolean, value, Boolean) {}

AlarmValue::AlarmValue(const char* name, const char* value, const char* displayName) : mParamType(String)
{
    if (value != nullptr)
        AlarmUtility::safeStrCpy(mParam, value, kValueSize);
    setNames(name, displayName);
}

// Going through c_str() ends the text at an embedded NUL, and the 129-character cut applies as
// well.
AlarmValue::AlarmValue(const char* name, const std::string& value, const char* displayName)
    : AlarmValue(name, value.c_str(), displayName)
{
}

// The text goes to mParamBig and mParam stays empty, so read it through getAlarmValueStr.
AlarmValue::AlarmValue(const char* name, const char* value, int, const char* displayName) : mParamType(String)
{
    if (value != nullptr)
        mParamBig = value;
    setNames(name, displayName);
}

// The member initializers run first, so the assignment works on a fully initialized object.
AlarmValue::AlarmValue(const AlarmValue& other) { *this = other; }

AlarmValue& AlarmValue::operator=(const AlarmValue& other)
{
    // Without this, safeStrCpy would memcpy a buffer onto itself, which is undefined for
    // overlapping ranges.
    if (this == &other)
        return *this;
    mParamInt = other.mParamInt;
    mParamUInt = other.mParamUInt;
    mParamLong = other.mParamLong;
    mParamULong = other.mParamULong;
    mParamFloat = other.mParamFloat;
    mParamPtr = other.mParamPtr;
    mParamBoolean = other.mParamBoolean;
    mParamType = other.mParamType;
    AlarmUtility::safeStrCpy(mParam, other.mParam, kValueSize);
    mParamBig = other.mParamBig;
    setNames(other.mParamName, other.mParamNameText);
    return *this;
}

// The result points into this object and is valid only while it lives. The caller casts it by
// getAlarmValueType(); for Ptr it is the address of the stored pointer, not the pointer itself.
const void* AlarmValue::getAlarmValue() const
{
    switch (mParamType) {
    case Int: return &mParamInt;
    case UnsignedInt: return &mParamUInt;
    case Long: return &mParamLong;
    case UnsignedLong: return &mParamULong;
    case Float: return &mParamFloat;
    case Ptr: return &mParamPtr;
    case Boolean: return &mParamBoolean;
    case String: return mParam;
    case Enum: break;
    }
    return nullptr;
}

// Null or empty keeps the present name. The display name does not follow a rename, even where it
// was first taken from the name.
void AlarmValue::setAlarmParamName(const char* name)
{
    if (name && *name)
        AlarmUtility::safeStrCpy(mParamName, name, kNameSize);
}

void AlarmValue::setAlarmParamNameText(const char* displayName)
{
    if (displayName && *displayName)
        AlarmUtility::safeStrCpy(mParamNameText, displayName, kNameSize);
}
