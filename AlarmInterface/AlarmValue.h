#pragma once
// One typed alarm parameter, built by the raiser of an alarm and read by
// every sink. Names are at most 50 characters, the short value text 129.

#include <string>

class AlarmValue {
public:
    enum ParamType { Int = 0, UnsignedInt = 1, Long = 2, UnsignedLong = 3, String = 4, Float = 5, Ptr = 6,
                     Boolean = 7, Enum = 8 };
    static constexpr int kNameSize = 51;
    static constexpr int kValueSize = 130;

    AlarmValue(const char* name, int value, const char* displayName = nullptr);
    AlarmValue(const char* name, unsigned int value, const char* displayName = nullptr);
    AlarmValue(const char* name, long value, const char* displayName = nullptr);
    AlarmValue(const char* name, unsigned long value, const char* displayName = nullptr);
    AlarmValue(const char* name, float value, const char* displayName = nullptr);
    AlarmValue(const char* name, void* value, const char* displayName = nullptr);
    AlarmValue(const char* name, bool value, const char* displayName = nullptr);
    AlarmValue(const char* name, const char* value, const char* displayName = nullptr);
    AlarmValue(const char* name, const std::string& value, const char* displayName = nullptr);
    // A text of any length, kept whole; the third argument has no effect.
    AlarmValue(const char* name, const char* value, int unused, const char* displayName);
    AlarmValue(const AlarmValue& other);
    AlarmValue& operator=(const AlarmValue& other);

    ParamType getAlarmValueType() const { return mParamType; }
    const char* getAlarmParamName() const { return mParamName; }
    const char* getAlarmParamNameText() const { return mParamNameText; }
    // The typed field of the parameter's type; null for Enum.
    const void* getAlarmValue() const;
    const char* getAlarmValueStr() const { return mParamBig.empty() ? mParam : mParamBig.c_str(); }
    void setAlarmParamName(const char* name);
    void setAlarmParamNameText(const char* displayName);

    int mParamInt = 0;
    unsigned int mParamUInt = 0;
    long mParamLong = 0;
    unsigned long mParamULong = 0;
    float mParamFloat = 0;
    void* mParamPtr = nullptr;
    bool mParamBoolean = false;
    char mParamName[kNameSize] = {};
    ParamType mParamType = String;
    char mParamNameText[kNameSize] = {};
    char mParam[kValueSize] = {};
    std::string mParamBig;

private:
    // A typed parameter: its value kept in field and printed into the value text.
    template <typename T>
    AlarmValue(const char* name, const char* displayName, T AlarmValue::*field, T value, ParamType type);
    void setNames(const char* name, const char* displayName);
};

// One parameter definition of a catalog entry.
struct AlarmValueStaticData {
    std::string mParamNameText;
    AlarmValue::ParamType mParamType = AlarmValue::String;
};
