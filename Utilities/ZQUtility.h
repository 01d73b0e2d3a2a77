#pragma once
// Static helpers shared by every process: bounded copies of zero-terminated
// text, UTF-8 and wide-text conversion, XML escaping, redirect-reason and
// locale look-ups, and the registry of the call-control server's monitored
// table sizes with its trace dump.

#include <cstdint>
#include <functional>
#include <string>

// User locale numbers of the configuration database.
enum DBLTypeUserLocale : int32_t {
    USER_LOCALE_ENGLISH_UNITED_STATES = 1,
};

#define ZQ_MONITOR_TABLES(X) \
    X(DA_LOCALREG) X(DA_REMREG) X(DA_CCDLOCALREG) X(DA_CCDREMREG) X(DA_CCDRPLIST) \
    X(CCD_PUBUNPUBLIST) X(CCD_HOSTED_DN_INFO_PATTERNS) X(CCD_ADV_PATTERN_INFO_PATTERNS) \
    X(DM_LOCAL_DEVICE_INFO) X(DM_ALIAS_INFO) X(DM_REMOTE_DEVICE_INFO) X(DM_SUBSCRIPTION_INFO) \
    X(DM_SUBSCRIBER_SUBID) X(DM_SUBSCRIBEE_STATE) X(DM_SUBSCRIBEE_SUBID) X(DM_NON_CACHED_SUBSCRIBEE_ID) \
    X(DM_PENDING_SUBSCRIPTIONS) X(DM_REMOTE_NODE_INFO) X(DM_PENDING_RESET_REQUEST) \
    X(DM_PENDING_REQUEST_TIMER) X(DM_INSUBID_TO_OUTSUBID) X(DM_IPADDD_TO_ASSOCPCNAME) \
    X(H225_CONNPID_TO_CDPCPID) X(H225_OUTSTANDINGTRANSIT_CALLLIST) X(H225_HANDLER_SERVER_TABLE) \
    X(H225_HANDLER_SERVER_DEVICE_TABLE) X(H225_HANDLER_GK_TABLE) X(H225_CLTE164_TO_H225INFO_TABLE) \
    X(H225_CLTPORT_TO_GKINFO_TABLE) X(H225_PORT_NOT_OPENED_LIST) X(H225_TMP_CORRELATION_TAGLIST) \
    X(H225_HANDLER_PKT_CAPTURE_TABLE) X(MGCP_PRIVATE_SAVE_QUEUE) X(MGCP_PKTCAP_OPEN_DEVICE_LIST) \
    X(MGCP_GATEWAY_STAT_INDEX_LIST) X(MGCP_CHN_COLLISION_LIST) X(MGCP_QSIG_CHN_COLLISION_LIST) \
    X(MGCP_ESS_CHN_COLLISION_LIST) X(MGCP_DMS_CHN_COLLISION_LIST) X(MGCP_DMS250_CHN_COLLISION_LIST) \
    X(MGCP_EURO_CHN_COLLISION_LIST) X(MGCP_CHN_COLLISION_LIST_FACILITY) X(MGCP_BHGW_INFO) \
    X(MGCP_PID_BHGW_INFO) X(MGCP_RECENT_INCOMING_TRANS) X(MGCP_TRANSACTION_ID_TO_SIGNAL) \
    X(MGCP_DOMAINNAME_TO_PID) X(MGCP_ENDPOINTID_TO_ENDPOINTINFO_TABLE) X(MGCP_CI_TO_ROUTEPATTERN) \
    X(MGCP_HOLDINFO_ROUTEPATTERN_TO_CI) X(MGCP_ENDPOINT_ID_TO_PORTNUM) X(RAS_AGG_ALT_GK_RQUESTER_PID) \
    X(RAS_REG_ALT_GK_RQUESTER_PID) X(RAS_CLIENT) X(RAS_PENDING_CLIENT) X(RAS_GK_ACTIVE_ENDPOINT) \
    X(LOC_LOCATION) X(LOC_ENTRY) X(STN_STATION_LINE_LIST) X(STN_DEVICE_THROTTLING_LIST) \
    X(STN_REGISTRATION_QUEUE) X(STN_DEVICE_NAME_TO_PID) X(STN_DEVICE_NAME_TO_DEVICE_TYPE) \
    X(STN_PKT_CAP_STATIONS) X(CC_FEAT_ACT) X(CC_TRANS) X(CC_OPERATION_IE_ID) X(CC_CI_NODE_ID) \
    X(CC_CI_CCP) X(CC_SS_MANAGER)

enum MonitorTableType : int32_t {
#define ZQ_MONITOR_ENUM(name) name,
    ZQ_MONITOR_TABLES(ZQ_MONITOR_ENUM)
#undef ZQ_MONITOR_ENUM
    MONITOR_LAST
};

class ZQUtility {
public:
    // Bounded copy and append; sizes count elements and include the NUL.
    static int safeStrCpy(char* destination, const char* source, int size);
    static int safeStrCpy(wchar_t* destination, const wchar_t* source, int size);
    static int safeStrCat(char* destination, const char* source, int size);

    // Lenient decoder: a byte that does not start a well-formed sequence is
    // taken as Latin-1, so no text is ever rejected.
    static std::wstring convertToUCS2(const std::string& utf8);
    static void convertUTF8toUCS2(wchar_t* destination, const char* source, int size);
    static void convertUCS2toUTF8(char* destination, const wchar_t* source, int size);

    static bool isXMLEscapedSymbols(std::string text);
    static std::string escapeXMLString(const char* text);

    static bool isMobilityRelatedRedirectReason(unsigned reason);
    static int getLngGrp(DBLTypeUserLocale locale);

    static void setDVNXTableElementSize(MonitorTableType table, unsigned size);
    static void incrementDVNXTableSize(MonitorTableType table, unsigned count);
    static void decrementDVNXTableSize(MonitorTableType table, unsigned count);
    static void dumpDVNXTableList();
    static void dumpSDLProc();

    static unsigned getDVNXTableElementSize(MonitorTableType table);
    static int getDVNXTableSize(MonitorTableType table);
    static const char* getDVNXTableName(MonitorTableType table);

    // Where trace lines go: the SDL system log unless a test installs its own.
    typedef std::function<void(int mask, const std::string& line)> TraceSink;
    static void setTraceSink(TraceSink sink);
    static void trace(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Ends the process in order: stops the SDL service with the reason, flushes
// the output streams and exits at once with the status.
[[noreturn]] void ExitProc(const char* reason, int status);
