#pragma once
// What the whole authentication library shares: its trace line, its alarms
// (catalog "IMSAlarmCatalog"), text conversion and the escaping of values
// for LDAP filters and distinguished names. Result codes of the library:
// AuthResult below.

#include <cstdarg>
#include <memory>
#include <string>

#include "SDITrace/SDI.h"

class AlarmInterface;
class CConfigurationData;
class EventLogAlarmMonitor;

namespace AuthResult {
inline constexpr int kSuccess = 0;
inline constexpr int kNotInitialized = -1;   // no manager connection, no filter, no memory; "SQL error"
inline constexpr int kReconnectFailed = -2;
inline constexpr int kBadUserId = -2000;
inline constexpr int kBadPassword = -5000;
inline constexpr int kBadPin = -5001;
inline constexpr int kNotAccepted = -5003;
inline constexpr int kDirectoryBusy = -5004;
inline constexpr int kDirectoryError = -5005;
}  // namespace AuthResult

class authenticationUtils {
public:
    static constexpr const char* kCatalog = "IMSAlarmCatalog";
    static constexpr size_t kMaxEscapeInput = 1024;
    static constexpr int kTraceMask = 0x0FFFFFFF;
    static constexpr int kStepMask = 0x400800;

    virtual ~authenticationUtils() = default;

    // Sets up the library's own alarm interface with an event-log monitor.
    static void logInit();
    // Uses an alarm interface the process set up already (bound to the catalog).
    static void attachAlarms();
    static void logCleanup();
    // Raises the alarm with one text parameter; nothing before logInit.
    static void authlog(const char* alarmName, const char* parameterName, const std::string& parameterValue);

    static void trace(const char* format, ...) SDI_PRINTF(1, 2);
    // A normal step of a login or a credential read: at the detailed level,
    // formatted only when that level is traced.
    static void traceStep(const char* format, ...) SDI_PRINTF(1, 2);
    static void traceError(const char* format, ...) SDI_PRINTF(1, 2);

    // In place; the buffer holds twice the input and the terminator.
    static void convertLatinToUTF8(char* text);
    static void strtrim(char* text);
    // 1 on success; -1 for a value of more than kMaxEscapeInput bytes, nothing written.
    static int escapeLDAPSpecialCharsForFilter(const std::string& value, std::string& out);
    static int escapeLDAPSpecialChars(const std::string& value, std::string& out);

private:
    static void vtrace(int mask, const char* format, va_list args);
};

// Overwrites a secret's bytes before its memory goes.
void wipeSecret(std::string& secret);
void wipeSecret(void* data, size_t length);

// A text that holds a secret and is wiped when it goes.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : mText(std::move(text)) {}
    SecretText(const char* data, size_t length) : mText(data, length) {}
    ~SecretText() { wipeSecret(mText); }
    SecretText(const SecretText& other) : mText(other.mText) {}
    SecretText& operator=(const SecretText& other)
    {
        if (this != &other) {
            wipeSecret(mText);
            mText = other.mText;
        }
        return *this;
    }
    void assign(const char* data, size_t length)
    {
        wipeSecret(mText);
        mText.assign(data, length);
    }
    const std::string& str() const { return mText; }
    const char* c_str() const { return mText.c_str(); }
    size_t size() const { return mText.size(); }
    bool empty() const { return mText.empty(); }

private:
    std::string mText;
};

// The entered bytes up to the length given and the first zero byte.
SecretText enteredText(const unsigned char* data, int length);
