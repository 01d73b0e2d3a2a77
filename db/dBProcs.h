#pragma once
// The server's gateway to the configuration database for everything not
// served from the caches: node identity, links, service parameters and the
// single-row procedures. One object per process.

#include <cstdint>
#include <exception>
#include <string>

#include "AlarmInterface/AlarmInterface.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "SDITrace/CtiLogStream.h"
#include "SDITrace/ITrace.h"
#include "db/DbTypes.h"
#include "platform/CDBString.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

class SDIControl;
class SDIDBConfigData;
class SdlProcess;

struct DefaultEntry {
    char load[80] = {};
    int32_t type = 0;
    std::string devicePoolId;
    std::string templateId;
};

class dBProcs {
public:
    static constexpr int kMaxDefaults = 20;
    static constexpr const char* kCtiService = "4";
    static constexpr const char* kCallControlService = "0";

    dBProcs();

    // Binds the trace to a process: from then on every line is written as a
    // line of that process.
    void InitTrace(SdlProcess* process);
    bool InitializeServiceabilityPI();
    void close();

    bool getDefaultEntry(long model, DefaultEntry& entry) const;
    void setPluginLocation(const std::string& location);
    void ReadAlarmConfig(const CDBString& changeRecord);
    bool getBridgeInfo(const CCtiApiString_CaseInSensitive<128u>& deviceName, unsigned long& value,
                       DeviceType& type);

    // The query convention: runs one procedure's work, turning any exception
    // into its trace line and a false result. The body returns the result.
    template <class Body>
    bool runProcedure(const char* qualifiedName, Body&& body);
    // The query trace line: name, " - SQL Query ", 0x96, blank, the text.
    void traceQuery(const char* qualifiedName, const std::string& statementText);
    void traceQuery(const char* qualifiedName, const odbc::PreparedStatement& statement);

    SDIControl* mSDIControl = nullptr;
    SDIDBConfigData* mSDIConfig = nullptr;
    bool mSdlInited = false;
    std::string mDorvxID;
    DefaultEntry mDefaults[kMaxDefaults];
    int32_t mDefaultCount = 0;
    uint32_t mCTISDLListeningPort = 0;
    uint32_t mDVNSDLListeningPort = 0;
    std::string mHostname;
    std::string mHostPkid;
    int32_t mNodeId = 0;
    uint32_t mEPDefaultUserLocale = 0;
    CtiHashMap<std::string, std::string> mStringProcConfig;
    CtiHashMap<std::string, int32_t> mIntProcConfig;
    CtiLogStream CtiTrace;
    CTraceImpl mPITrace;

private:
    void traceFailure(const char* qualifiedName, const char* what);
};

template <class Body>
bool dBProcs::runProcedure(const char* qualifiedName, Body&& body)
{
    try {
        return body();
    } catch (const odbc::SQLException& e) {
        traceFailure(qualifiedName, e.what());
    } catch (...) {
        traceFailure(qualifiedName, nullptr);
    }
    return false;
}

// Sets up the alarm interface, its six sinks and the two catalogs; the empty
// text on success, else what failed.
std::string InitializeAlarms();
extern AlarmInterface* pPlexorAlarmInstance;
extern AlarmInterface* pGenericAlarmInstance;

void MapDbErrorCodeToCtiError(const std::string& errorText, uint32_t& result);
// The part of a database error text after its last ']'.
std::string dbErrorTail(const std::string& text);
CtiDeviceProtocolType convertDbDeviceProtocolToCti(uint32_t protocol);
bool getBibEnabledFlag(unsigned value);
_DBLTypeDNDOption_ GetDNDOption(_DBLTypeDNDOption_ deviceOption, _DBLTypeDNDOption_ commonOption);
_DBLTypeIPAddressingMode_ GetFinalIpAddrMode(CCtiApiString_CaseSensitive<40u> commonConfigPkid,
                                              _DBLTypeIPAddressingMode_ configured);
void smartstrcpy(char* destination, const char* source, int length);
std::string GetCurrentTimeIncMS();
