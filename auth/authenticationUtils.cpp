#include "auth/authenticationUtils.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/CConfigurationData.h"
#include "AlarmInterface/EventLogAlarmMonitor.h"
#include "SDITrace/SDIGOFSingleton.h"

namespace {

constexpr size_t kTraceLine = 2048;
constexpr const char* kAppName = "Orvex IMS";
constexpr const char* kEventLog = "Event Log";

// The library's alarm objects, owned here; set up and torn down on the
// directory thread, read under the lock by whoever raises an alarm.
struct AlarmState {
    std::mutex lock;
    std::unique_ptr<CRegistryConfigData> config;
    std::unique_ptr<EventLogAlarmMonitor> monitor;
    std::unique_ptr<AlarmInterface> alarms;
};

AlarmState& alarmState()
{
    static AlarmState state;
    return state;
}

bool isFirstSpecial(char c)
{
    return c == ' ' || c == '#' || c == ',' || c == '=' || c == '+' || c == '"' || c == '\\' || c == '<' ||
           c == '>' || c == ';';
}
bool isInnerSpecial(char c) { return c != ' ' && isFirstSpecial(c); }
bool isLastSpecial(char c) { return c != '#' && isFirstSpecial(c); }

}  // namespace

void authenticationUtils::logInit()
{
    AlarmState& s = alarmState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.alarms)
        return;
    s.config = std::make_unique<CRegistryConfigData>();
    s.config->SetMonitorInformation(kEventLog, AlarmDefStruct::Debug, "NULL", 1);
    AlarmInterface::init(kAppName, s.config.get());
    s.monitor = std::make_unique<EventLogAlarmMonitor>(kAppName, false);
    AlarmInterface::registerMonitor(s.monitor.get(), kEventLog);
    AlarmInterface::bind(kCatalog);
    s.alarms = std::make_unique<AlarmInterface>(kCatalog);
}

void authenticationUtils::attachAlarms()
{
    AlarmState& s = alarmState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.alarms = std::make_unique<AlarmInterface>(kCatalog);
}

void authenticationUtils::logCleanup()
{
    AlarmState& s = alarmState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.monitor)
        AlarmInterface::unregisterMonitor(s.monitor.get());
    s.monitor.reset();
    s.alarms.reset();
    s.config.reset();
}

void authenticationUtils::authlog(const char* alarmName, const char* parameterName, const std::string& parameterValue)
{
    AlarmState& s = alarmState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.alarms)
        return;
    s.alarms->send(alarmName, AlarmDefStruct::CatalogSeverity, AlarmValue(parameterName, parameterValue));
}

void authenticationUtils::vtrace(int mask, const char* format, va_list args)
{
    char line[kTraceLine];
    vsnprintf(line, sizeof line, format, args);
    SDIGOFSingleton<SDIBase>::instance()->tracef(mask, "%s", line);
}

void authenticationUtils::trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vtrace(kTraceMask, format, args);
    va_end(args);
}

void authenticationUtils::traceStep(const char* format, ...)
{
    if (!SDIGOFSingleton<SDIBase>::instance()->willTrace(static_cast<SDI_SystemBitType>(kStepMask)))
        return;
    va_list args;
    va_start(args, format);
    vtrace(kStepMask, format, args);
    va_end(args);
}

void authenticationUtils::traceError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vtrace(static_cast<int>(SDI_LEVEL_ERROR), format, args);
    va_end(args);
}

void authenticationUtils::convertLatinToUTF8(char* text)
{
    constexpr size_t kMaxLatin = 255;
    if (!text)
        return;
    const std::string in(text);
    if (in.size() > kMaxLatin)
        return;
    std::string out;
    for (unsigned char b : in) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
}

void authenticationUtils::strtrim(char* text)
{
    if (!text)
        return;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t length = std::strlen(text);
    size_t start = 0;
    while (start < length && blank(text[start]))
        ++start;
    while (length > start && blank(text[length - 1]))
        --length;
    std::memmove(text, text + start, length - start);
    text[length - start] = '\0';
}

int authenticationUtils::escapeLDAPSpecialCharsForFilter(const std::string& value, std::string& out)
{
    if (value.size() > kMaxEscapeInput)
        return -1;
    out.clear();
    static const char* const kHex = "0123456789abcdef";
    for (char c : value) {
        if (c == '(' || c == ')' || c == '*' || c == '\\') {
            const unsigned char b = static_cast<unsigned char>(c);
            out.push_back('\\');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    trace("\n After Escaping for LDAP special Characters for Filter = %s", out.c_str());
    return 1;
}

int authenticationUtils::escapeLDAPSpecialChars(const std::string& value, std::string& out)
{
    if (value.size() > kMaxEscapeInput)
        return -1;
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A single character is both first and last: either rule escapes it.
        const bool special = (i == 0 && isFirstSpecial(c)) || (i + 1 == value.size() && isLastSpecial(c)) ||
                             (i > 0 && i + 1 < value.size() && isInnerSpecial(c));
        if (special)
            out.push_back('\\');
        out.push_back(c);
    }
    trace("\n After Escaping for LDAP special Characters = %s", out.c_str());
    return 1;
}

void wipeSecret(void* data, size_t length)
{
    if (data && length)
        OPENSSL_cleanse(data, length);
}

void wipeSecret(std::string& secret)
{
    wipeSecret(secret.data(), secret.size());
    secret.clear();
}

SecretText enteredText(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return SecretText();
    const char* text = reinterpret_cast<const char*>(data);
    return SecretText(text, strnlen(text, static_cast<size_t>(length)));
}
