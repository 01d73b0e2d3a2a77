#include "AlarmInterface/AlarmValue.h"

#include <cstdio>

#include "AlarmInterface/AlarmUtility.h"

namespace {

template <typename T>
void printValue(char* out, const char* format, T value)
{
    std::snprintf(out, AlarmValue::kValueSize, format, value);
}

} // namespace

void AlarmValue::setNames(const char* name, const char* displayName)
{
    AlarmUtility::safeStrCpy(mParamName, (name && *name) ? name : "Unknown", kNameSize);
    AlarmUtility::safeStrCpy(mParamNameText, (displayName && *displayName) ? displayName : mParamName, kNameSize);
}

AlarmValue::AlarmValue(const char* name, int value, const char* displayName)
    : mParamInt(value), mParamType(Int)
{
    printValue(mParam, "%d", value);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, unsigned int value, const char* displayName)
    : mParamUInt(value), mParamType(UnsignedInt)
{
    printValue(mParam, "%u", value);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, long value, const char* displayName)
    : mParamLong(value), mParamType(Long)
{
    printValue(mParam, "%ld", value);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, unsigned long value, const char* displayName)
    : mParamULong(value), mParamType(UnsignedLong)
{
    printValue(mParam, "%lu", value);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, float value, const char* displayName)
    : mParamFloat(value), mParamType(Float)
{
    printValue(mParam, "%f", static_cast<double>(value));
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, void* value, const char* displayName)
    : mParamPtr(value), mParamType(Ptr)
{
    printValue(mParam, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)));
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, bool value, const char* displayName)
    : mParamBoolean(value), mParamType(Boolean)
{
    mParam[0] = value ? '1' : '0';
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, const char* value, const char* displayName) : mParamType(String)
{
    if (value != nullptr)
        AlarmUtility::safeStrCpy(mParam, value, kValueSize);
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const char* name, const std::string& value, const char* displayName)
    : AlarmValue(name, value.c_str(), displayName)
{
}

AlarmValue::AlarmValue(const char* name, const char* value, int, const char* displayName) : mParamType(String)
{
    if (value != nullptr)
        mParamBig = value;
    setNames(name, displayName);
}

AlarmValue::AlarmValue(const AlarmValue& other) { *this = other; }

AlarmValue& AlarmValue::operator=(const AlarmValue& other)
{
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
