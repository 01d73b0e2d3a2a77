#pragma once
// The server's process-wide settings store: service parameters, the node's
// own addresses, versions, certificate locations, TLS settings and the
// handle and id counters. Static accessors only. Every value is read and
// written under one lock and texts come back as copies, so a reader on
// another thread never sees half a text.

#include <cstdint>
#include <string>
#include <vector>

#include "CtiInterface/CtiInterface_Types.h"

enum PluginType : uint32_t { Orvex_TSP_Plugin = 0, Orvex_JTAPI_Plugin = 1, INVALID_PLUGIN_TYPE = 2 };

struct PluginInfo {
    CCtiPluginVersion mPluginVersion;
    PluginType mPluginType = INVALID_PLUGIN_TYPE;
    CCtiPluginName mPluginName;
};

// The word settings: type, name, initial value, the setter's rule.
// Each gives get<Name>() and set<Name>(value).
#define PLEXOR_MMMAN_WORDS(X)                                                  \
    X(unsigned, SdlMaxUnHandledExceptions, 0, keep)                            \
    X(unsigned, CtiApplicationHeartBeatMaxInterval, 0, keep)                   \
    X(unsigned, CtiApplicationHeartBeatMinInterval, 0, keep)                   \
    X(unsigned, MaxCTIConnections, 0, keep)                                    \
    X(unsigned, CTIRequestTimeout, 0, keep)                                    \
    X(unsigned, CTILoginRequestTimeout, 0, keep)                               \
    X(unsigned, CTIConnectionExpiryCheckTimeout, 0, keep)                      \
    X(bool, CTIConnectionExpiryCheckStatus, false, keep)                       \
    X(unsigned, DefaultIPAddrMode, 0, keep)                                    \
    X(unsigned, CTIMaxSimultaneousLogins, 0, keep)                             \
    X(unsigned, SdlMaxRouterLatencySecs, 0, routerLatency)                     \
    X(unsigned, DSCPForCTI2Apps, 0, keep)                                      \
    X(unsigned, DSCPForICCP, 0, keep)                                          \
    X(unsigned, CTIDatabaseQueriesPerIteration, 0, keep)                       \
    X(unsigned, CTIDatabaseQueryInterval, 0, keep)                             \
    X(unsigned, CTIDevicesToRehomePerIteration, 0, keep)                       \
    X(unsigned, CTIDeviceRehomingInterval, 0, keep)                            \
    X(unsigned, CTIDbDnQueryInterval, 0, keep)                                 \
    X(unsigned, CTISendRegUnRegInterval, 0, regUnRegInterval)                  \
    X(unsigned, CTIRegUnRegEventsPerIteration, 0, regUnRegEvents)              \
    X(unsigned, CTIMaxDevicesPerNode, 0, keep)                                 \
    X(unsigned, CTIMaxDevicesPerProvider, 0, keep)                             \
    X(unsigned, CTIConnectionUnsentLimitKB, 8192, keep)                        \
    X(unsigned, CTIListenBacklog, 0, keep)                                     \
    X(bool, AllowNonSecureCTIConnections, false, keep)                         \
    X(unsigned, ClusterSecurityMode, 0, keep)                                  \
    X(unsigned, CfaCssActivationPolicy, 0, keep)                               \
    X(unsigned, InstanceIdRetryCounterCleanupDelay, 0, keep)                   \
    X(unsigned, InstanceIdRetryCount, 0, keep)                                 \
    X(unsigned, CTIDeviceOpenRetryCount, 0, keep)                              \
    X(unsigned, CTIDeviceOpenRetryDelay, 0, keep)                              \
    X(unsigned, EPProcessConfigUserLocale, 0, keep)                            \
    X(bool, EPBIBEnabled, false, keep)                                         \
    X(bool, AutoCallPickupEnabled, false, keep)                                \
    X(unsigned, HuntCallClearDelayTimer, 0, keep)                              \
    X(unsigned, CtiSSOTokenSize, 8192, keep)                                   \
    X(unsigned, TLSHandshakeTimer, 60, keep)                                   \
    X(unsigned, TLSCipherPreference, 1, keep)                                  \
    X(bool, IsUnRestrictedDVNY, false, keep)                                   \
    X(bool, CTIFIPSMode, false, keep)                                          \
    X(bool, GlobalCallPark, false, keep)                                       \
    X(bool, RequirePublicKeyEncryption, false, keep)                           \
    X(unsigned, DSCPForZq2Dvce, 0, keep)

class MmmanService {
public:
    MmmanService() = delete;

#define PLEXOR_MMMAN_ACCESSORS(type, name, initial, rule) \
    static type get##name();                              \
    static void set##name(type value);
    PLEXOR_MMMAN_WORDS(PLEXOR_MMMAN_ACCESSORS)
#undef PLEXOR_MMMAN_ACCESSORS

    // True only when the host has IPv6 and the flag is set.
    static bool getEnableIpv6();
    static void setEnableIpv6(bool on);
    // Whether the host has IPv6; tests replace the probe.
    static void setIpv6Probe(bool (*probe)());

    static std::string getMyIpv4Addr();
    static void setMyIpv4Addr(const char* address);   // at most 24 characters
    static std::string getMyIpv6Addr();
    static void setMyIpv6Addr(const char* address);   // at most 59 characters
    static std::string getZQVersion();
    static void setZQVersion(const char* version);    // at most 49 characters
    static std::string getClusterId();
    static void setClusterId(const char* id);
    static void setPluginLocation(const char* location);   // at most 254 characters
    // The location, with "OrvexTSP.exe" appended for the TSP plug-in,
    // within 299 characters; "Unknown" for an invalid type.
    static std::string getPluginLocation(const PluginInfo& info);
    static std::string getPluginVersion(PluginType type);   // "Unknown" for an invalid type
    static void setPluginVersion(PluginType type, const char* version);   // at most 254 characters

    static void saveDorvaneCert(const unsigned char* bytes, unsigned size);
    static std::vector<unsigned char> getDorvaneCert();

    static std::string getX509CertFilePath();
    static std::string getX509ECCertFilePath();
    static std::string getPrivateKeyFilePath();
    static std::string getECPrivateKeyFilePath();
    static const char* getOrvexRootCACertPath() { return nullptr; }
    static std::string getOrvexRootCACRLFilePath();
    static std::string getCertificateFolderPath();

    // The key pass phrase, read from the local store into the store's own
    // buffer; it stays there until wipePrivateKeyPhrase, which the caller
    // runs as soon as the keys are loaded.
    static const char* getPrivateKeyPhrase();
    static void wipePrivateKeyPhrase();
    // The local store: fills at most *length bytes and sets *length; 0 on
    // success. Tests replace it; null restores the file-backed store.
    typedef int (*PassPhraseStore)(char* buffer, int* length);
    static void setPassPhraseStore(PassPhraseStore store);

    // The TLS 1.2 server cipher list of the stored preference; a preference
    // without a list is treated as the preset one.
    static std::string getEncryptionModeCipherStringforTLS_1_2_Server();
    // 0 TLS 1.0, 1 TLS 1.1, 2 TLS 1.2; read once from the platform file. A
    // missing or malformed file gives TLS 1.2.
    static unsigned getMinTlsVersion();

    static unsigned getNextLineHandleId();
    static unsigned getNextDeviceHandleId();
    static unsigned getNextLocalLineHandleId();
    static unsigned getNextLocalDeviceHandleId();
    static unsigned getNextAsyncID();
    static unsigned getAUniqTransactionId(unsigned tag);

    // The watchdog's run state word; 3 (normal exit) and 4 (shutting down)
    // mean the service is going away.
    static void setScmState(int state);
    static bool getScmRestartingFlag();

    static std::string generateUuid();
    static bool checkIfStringIsEmptyOrNull(const std::string& text);

    enum StatAction { CREATE_INSTANCE = 0, DELETE_INSTANCE, INCREMENT, DECREMENT, SET_VALUE, CLEAR };
    static bool PlxrstatsUpdate(unsigned variable, StatAction action, const char* instance, unsigned value);
    static void PlxrstatsClearAll();

    // Every value back to its initial one (tests; a process starts so).
    static void restoreInitialValues();
};
