/*
 * Holds the process-wide settings in one Store behind one mutex and serves them through static
 * accessors. The word settings come from the PLEXOR_MMMAN_WORDS table, which is expanded once into
 * Store's members and once into getter and setter bodies, so a new row needs no other code here.
 * Setters normalise or cut a value before it is stored, and getters return copies. The pass phrase
 * is the exception: it lives in a shared buffer that callers see by pointer until it is wiped.
 */
#include "db/MmmanService.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "SDITrace/SDIGOFSingleton.h"
#include "db/DbSettings.h"
#include "Sdl/runtime/PlexorRoot.h"

namespace {

constexpr unsigned kDefaultRouterLatencySecs = 20;
constexpr unsigned kRegUnRegIntervalMax = 10000;
constexpr unsigned kRegUnRegIntervalDefault = 800;
constexpr unsigned kRegUnRegEventsMax = 1000;
constexpr unsigned kRegUnRegEventsDefault = 300;
constexpr unsigned kPresetCipherPreference = 1;
constexpr unsigned kMinTls12 = 2;
constexpr size_t kIpv4Chars = 24, kIpv6Chars = 59, kVersionChars = 49, kPluginChars = 254, kPluginPathChars = 299;
constexpr size_t kPassPhraseBytes = 1024;
constexpr unsigned kTransactionSequenceMask = 0xFFFFFF;
constexpr int kScmNormalExit = 3, kScmShuttingDown = 4;
constexpr uint32_t kErrorTraceMask = 0x10800;

// The table's last column names one of these rules. They run only in setters, so an initial value
// bypasses them: the router latency reads 0 until it is first set, while setting it to 0 stores
// 20.
unsigned keep(unsigned v) { return v; }
bool keep(bool v) { return v; }
unsigned routerLatency(unsigned v) { return v == 0 ? kDefaultRouterLatencySecs : v; }
// An out-of-range value takes the default instead of the nearest bound: 10000 is kept, but 0 and
// 10001 both become 800.
unsigned regUnRegInterval(unsigned v)
{
    return v >= 1 && v <= kRegUnRegIntervalMax ? v : kRegUnRegIntervalDefault;
}
unsigned regUnRegEvents(unsigned v) { return v >= 1 && v <= kRegUnRegEventsMax ? v : kRegUnRegEventsDefault; }

// Indexed by the TLS cipher preference. Even entries put ECDSA suites first, odd ones RSA. Entries
// 0 and 1 also accept AES128-SHA, 2 and 3 only the GCM suites, 4 and 5 only AES256-GCM. The order
// of entries is therefore part of the setting's meaning.
const char* const kCipherLists[] = {
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
    "ECDHE-RSA-AES128-GCM-SHA256:AES128-SHA",
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:AES128-SHA",
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
    "ECDHE-RSA-AES128-GCM-SHA256:",
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:",
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:",
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384",
};

struct Store {
// Each table row becomes a member with its initial value; the rule column is ignored here.
#define PLEXOR_MMMAN_FIELD(type, name, initial, rule) type name = initial;
    PLEXOR_MMMAN_WORDS(PLEXOR_MMMAN_FIELD)
#undef PLEXOR_MMMAN_FIELD
    bool enableIpv6 = false;
    std::string myIpv4, myIpv6, zqVersion, clusterId, pluginLocation;
    std::string pluginVersions[INVALID_PLUGIN_TYPE];
    std::vector<unsigned char> dorvaneCert;
    // Negative means the platform file has not been read yet; getMinTlsVersion fills it on first
    // use.
    int minTls = -1;
    // Handles advance by 2, so the plain counters stay even and the local ones odd. A line handle
    // thus never equals a local line handle, though lines and devices count separately and can
    // share numbers.
    unsigned nextLine = 2, nextDevice = 2, nextLocalLine = 3, nextLocalDevice = 3, nextAsync = 1;
    unsigned lastTransaction = 0;
    int scmState = 0;
};

// Guards everything declared below it, not just gStore. The mutex is not recursive, so code that
// runs while it is held must not call another accessor of this class.
std::mutex gLock;
Store gStore;
char gPassPhrase[kPassPhraseBytes];
bool (*gIpv6Probe)() = nullptr;
MmmanService::PassPhraseStore gPassPhraseStore = nullptr;

// The plain auto return type drops references, so the result is a copy completed before the guard
// releases the lock.
template <class F>
auto locked(F&& f)
{
    std::lock_guard<std::mutex> g(gLock);
    return f(gStore);
}

// Null gives an empty string, and longer text is cut silently at the limit. The scan stops at the
// limit, so text that long needs no terminator within it.
std::string cut(const char* text, size_t chars) { return text ? std::string(text, strnlen(text, chars)) : std::string(); }

// The host has IPv6 when it can open an IPv6 socket.
bool hostHasIpv6()
{
    // Creating the socket is the whole test; nothing is bound or sent.
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The pass phrase lives in a file only its owner may read; anything else
// (a link, a file others can read) is refused.
int filePassPhraseStore(char* buffer, int* length)
{
    const std::string path = plexorPath("/usr/local/zq/.security/Dorvane/keys/passphrase");
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
    // that follow use the descriptor, so the file examined is the file read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // Any group or other permission bit refuses the file: mode 0600 passes, 0640 does not.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return -1;
    }
    // One byte is held back for the terminator, so a 1024-byte buffer takes at most 1023. Trailing
    // line ends are then dropped, and the length reported excludes the terminator.
    ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::max(*length - 1, 0)));
    ::close(fd);
    if (n < 0) return -1;
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) --n;
    buffer[n] = '\0';
    *length = static_cast<int>(n);
    return 0;
}

// With stream exceptions on, a file that cannot be opened, an empty file and an unknown word all
// end in the same catch, which traces and falls through to TLS 1.2. The first line must match
// exactly; even a trailing space counts as malformed.
int readMinTlsConfFile()
{
    try {
        std::ifstream in;
        in.exceptions(std::ifstream::failbit | std::ifstream::badbit);
        in.open(plexorPath("/usr/local/platform/conf/TlsMinVersion.cnf"));
        std::string line;
        std::getline(in, line);
        static const struct {
            const char* text;
            int version;
        } versions[] = {{"TLSv1.2", 2}, {"TLSv1.1", 1}, {"TLSv1.0", 0}};
        for (const auto& v : versions)
            if (line == v.text) return v.version;
        throw std::runtime_error("Format error ");
    } catch (const std::exception& e) {
        if (SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance())
            sdi->tracef(kErrorTraceMask, "CTIRepository::MmmanService::readMinTlsConfFile(LINE: %d) : Exception [%s]",
                        __LINE__, e.what());
    }
    // Without a readable setting the floor stays where the links keep it.
    return kMinTls12;
}

// Returns the value before the step, so the first line handle is 2 and the next 4. Callers hold
// the lock, which keeps two threads from drawing the same number.
unsigned nextHandle(unsigned& counter, unsigned step)
{
    unsigned v = counter;
    counter += step;
    return v;
}

}  // namespace

#define PLEXOR_MMMAN_DEFINE(type, name, initial, rule)                                    \
    type MmmanService::get##name()                                                        \
    {                                                                                     \
        return locked([](Store& s) { return s.name; });                                   \
    }                                                                                     \
    void MmmanService::set##name(type value)                                              \
    {                                                                                     \
        locked([&](Store& s) {                                                            \
            s.name = rule(value);                                                         \
            return 0;                                                                     \
        });                                                                               \
    }
PLEXOR_MMMAN_WORDS(PLEXOR_MMMAN_DEFINE)
#undef PLEXOR_MMMAN_DEFINE

bool MmmanService::getEnableIpv6()
{
    // The flag and the probe are fetched under the lock but the probe runs after its release, so
    // it may use other accessors. With the flag off the host is not probed.
    bool flag = locked([](Store& s) { return s.enableIpv6; });
    bool (*probe)() = locked([](Store&) { return gIpv6Probe; });
    return flag && (probe ? probe() : hostHasIpv6());
}
void MmmanService::setEnableIpv6(bool on) { locked([&](Store& s) { return s.enableIpv6 = on; }); }
void MmmanService::setIpv6Probe(bool (*probe)()) { locked([&](Store&) { return gIpv6Probe = probe; }); }

// The text is cut and copied before the lock is taken, leaving only a move inside it.
#define PLEXOR_MMMAN_TEXT(getter, setter, field, chars)                                            \
    std::string MmmanService::getter() { return locked([](Store& s) { return s.field; }); }        \
    void MmmanService::setter(const char* text)                                                    \
    {                                                                                              \
        std::string v = cut(text, chars);                                                          \
        locked([&](Store& s) {                                                                     \
            s.field = std::move(v);                                                                \
            return 0;                                                                              \
        });                                                                                        \
    }
PLEXOR_MMMAN_TEXT(getMyIpv4Addr, setMyIpv4Addr, myIpv4, kIpv4Chars)
PLEXOR_MMMAN_TEXT(getMyIpv6Addr, setMyIpv6Addr, myIpv6, kIpv6Chars)
PLEXOR_MMMAN_TEXT(getZQVersion, setZQVersion, zqVersion, kVersionChars)
PLEXOR_MMMAN_TEXT(getClusterId, setClusterId, clusterId, std::string::npos)
#undef PLEXOR_MMMAN_TEXT

void MmmanService::setPluginLocation(const char* location)
{
    std::string v = cut(location, kPluginChars);
    locked([&](Store& s) { return s.pluginLocation = v, 0; });
}

std::string MmmanService::getPluginLocation(const PluginInfo& info)
{
    if (info.mPluginType >= INVALID_PLUGIN_TYPE) return "Unknown";
    std::string path = locked([](Store& s) { return s.pluginLocation; });
    // The file name is appended with no separator, so the stored location must already end in one.
    if (info.mPluginType == Orvex_TSP_Plugin) path += "OrvexTSP.exe";
    return path.substr(0, kPluginPathChars);
}

std::string MmmanService::getPluginVersion(PluginType type)
{
    // INVALID_PLUGIN_TYPE is also the array's size, so this check keeps the index in range.
    if (type >= INVALID_PLUGIN_TYPE) return "Unknown";
    return locked([&](Store& s) { return s.pluginVersions[type]; });
}

void MmmanService::setPluginVersion(PluginType type, const char* version)
{
    if (type >= INVALID_PLUGIN_TYPE) return;
    std::string v = cut(version, kPluginChars);
    locked([&](Store& s) { return s.pluginVersions[type] = v, 0; });
}

void MmmanService::saveDorvaneCert(const unsigned char* bytes, unsigned size)
{
    // A null pointer stores an empty certificate whatever size says. After the swap the old bytes
    // are in copy and are freed once the lock is released.
    std::vector<unsigned char> copy(bytes, bytes ? bytes + size : bytes);
    locked([&](Store& s) { return s.dorvaneCert.swap(copy), 0; });
}
std::vector<unsigned char> MmmanService::getDorvaneCert() { return locked([](Store& s) { return s.dorvaneCert; }); }

std::string MmmanService::getX509CertFilePath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane/certs/Dorvane.der");
}
std::string MmmanService::getX509ECCertFilePath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane-ECDSA/certs/Dorvane-ECDSA.der");
}
std::string MmmanService::getPrivateKeyFilePath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane/keys/Dorvane_priv.pem");
}
std::string MmmanService::getECPrivateKeyFilePath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane-ECDSA/keys/Dorvane-ECDSA_priv.pem");
}
std::string MmmanService::getOrvexRootCACRLFilePath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane/crl/OrvexCA.crl");
}
std::string MmmanService::getCertificateFolderPath()
{
    return plexorPath("/usr/local/zq/.security/Dorvane/trust-certs/");
}

// The pointer refers to the shared buffer, so another call, a wipe or restoreInitialValues changes
// what it shows. On failure the result is an empty string, not null. The store callback runs with
// gLock held and must not call back into this class.
const char* MmmanService::getPrivateKeyPhrase()
{
    std::lock_guard<std::mutex> g(gLock);
    // Clearing first keeps the tail of a longer earlier phrase from remaining behind a shorter
    // one.
    OPENSSL_cleanse(gPassPhrase, sizeof gPassPhrase);
    int length = static_cast<int>(sizeof gPassPhrase);
    PassPhraseStore store = gPassPhraseStore ? gPassPhraseStore : filePassPhraseStore;
    // A store that fails may already have written part of a phrase.
    if (store(gPassPhrase, &length) != 0) OPENSSL_cleanse(gPassPhrase, sizeof gPassPhrase);
    gPassPhrase[sizeof gPassPhrase - 1] = '\0';
    return gPassPhrase;
}

void MmmanService::wipePrivateKeyPhrase()
{
    std::lock_guard<std::mutex> g(gLock);
    OPENSSL_cleanse(gPassPhrase, sizeof gPassPhrase);
}

void MmmanService::setPassPhraseStore(PassPhraseStore store) { locked([&](Store&) { return gPassPhraseStore = store; }); }

std::string MmmanService::getEncryptionModeCipherStringforTLS_1_2_Server()
{
    unsigned preference = getTLSCipherPreference();
    // The setter accepts any number, so the range is checked here: 5 picks the last list, 6 falls
    // back to list 1.
    if (preference >= std::size(kCipherLists)) preference = kPresetCipherPreference;
    return kCipherLists[preference];
}

unsigned MmmanService::getMinTlsVersion()
{
    // The lock is held across the file read, so concurrent first callers cause one read. The
    // fallback is cached too, so a later change to the file is not noticed by a running process.
    std::lock_guard<std::mutex> g(gLock);
    if (gStore.minTls < 0) gStore.minTls = readMinTlsConfFile();
    return static_cast<unsigned>(gStore.minTls);
}

unsigned MmmanService::getNextLineHandleId() { return locked([](Store& s) { return nextHandle(s.nextLine, 2); }); }
unsigned MmmanService::getNextDeviceHandleId() { return locked([](Store& s) { return nextHandle(s.nextDevice, 2); }); }
unsigned MmmanService::getNextLocalLineHandleId()
{
    return locked([](Store& s) { return nextHandle(s.nextLocalLine, 2); });
}
unsigned MmmanService::getNextLocalDeviceHandleId()
{
    return locked([](Store& s) { return nextHandle(s.nextLocalDevice, 2); });
}
unsigned MmmanService::getNextAsyncID() { return locked([](Store& s) { return nextHandle(s.nextAsync, 1); }); }

// The low 8 bits of the tag go on top and a 24-bit sequence below: tag 5 on a fresh store gives
// 0x05000001. All tags share one sequence.
unsigned MmmanService::getAUniqTransactionId(unsigned tag)
{
    return locked([&](Store& s) {
        unsigned sequence = (s.lastTransaction + 1) & kTransactionSequenceMask;
        // Wraps before the mask value, so after 0xFFFFFE comes 1, and neither 0 nor 0xFFFFFF is
        // handed out as a sequence.
        if (sequence == kTransactionSequenceMask) sequence = 1;
        s.lastTransaction = (tag << 24) | sequence;
        return s.lastTransaction;
    });
}

void MmmanService::setScmState(int state) { locked([&](Store& s) { return s.scmState = state; }); }
bool MmmanService::getScmRestartingFlag()
{
    int state = locked([](Store& s) { return s.scmState; });
    return state == kScmNormalExit || state == kScmShuttingDown;
}

std::string MmmanService::generateUuid()
{
    uuid_t id;
    uuid_generate(id);
    // A UUID prints as 36 characters plus the terminator.
    char text[37];
    uuid_unparse(id, text);
    return text;
}

// Only the upper-case word counts as null; "null" is ordinary text.
bool MmmanService::checkIfStringIsEmptyOrNull(const std::string& text) { return text.empty() || text == "NULL"; }

bool MmmanService::PlxrstatsUpdate(unsigned variable, StatAction action, const char* instance, unsigned value)
{
    // The cast needs both StatAction enums to list their actions in the same order.
    return DbCounters::instance().statsUpdate(0, static_cast<int>(variable), static_cast<DbCounters::StatAction>(action),
                                              instance, value) == 0;
}

void MmmanService::PlxrstatsClearAll() { DbCounters::instance().statsClearAll(); }

void MmmanService::restoreInitialValues()
{
    std::lock_guard<std::mutex> g(gLock);
    // This also restarts the handle and transaction counters, so earlier numbers are issued again,
    // and makes the next getMinTlsVersion reread its file.
    gStore = Store();
    OPENSSL_cleanse(gPassPhrase, sizeof gPassPhrase);
    gIpv6Probe = nullptr;
    gPassPhraseStore = nullptr;
}
