#pragma once
// The devices a provider session's client can see: one entry per device
// name (letter case ignored) with the four memberships that keep it there
// (control list, user logged in, controlled profile active, acquired by the
// application), and the reverse map from device key to name. Clearing the
// last membership takes the device out and releases it, through the sink
// the session gives. One session's router-thread handlers use it; no lock.
// What a device is (its type, keys, settings and user) is held once for
// every session that has the device, by reference; an entry holds only its
// session's memberships, handle and registration state beside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CtiInterface/CtiHashMap.h"
#include "signals/SessionHandlerRecords.h"

class AcquireDeviceRes;

namespace session {

// What the table asks of its session when a device leaves: the
// registration unsubscription and the release at the device/line manager,
// and its trace lines.
class DeviceTableSink {
public:
    virtual ~DeviceTableSink() = default;
    virtual void unsubscribeDevice(const CCtiApiDeviceName& name) = 0;
    virtual void deacquireDevice(const CCtiApiDeviceName& name, const CCtiApiDeviceHandle& handle) = 0;
    virtual void tableInfo(const char* method, const std::string& text) = 0;
    virtual void tableError(const char* method, const std::string& text) = 0;
    // Whether an info line would be written now: the table formats none that is not.
    virtual bool tableInfoOn() const { return true; }
};

// Bits of the control mask a client's device events carry.
constexpr uint32_t kControlInControlList = 0x1;
constexpr uint32_t kControlAppAcquired = 0x2;
constexpr uint32_t kControlUserLoggedIn = 0x4;
constexpr uint32_t kControlProfileActive = 0x8;

uint32_t getDeviceControlBitMask(const AppDeviceInfo& entry);
// The manager's feature bits in the client's form: 0x10 gives 0x1 (connected
// transfer and conference), 0x20 gives 0x2 (outbound roll-over).
uint32_t MapCtiToApiDeviceSupportsFeature(uint32_t reported);
// The group's membership flag of the entry; null for a group that names none.
bool* groupFlag(AppDeviceInfo& entry, CtiDeviceGroup group);
bool hasAnyGroup(const AppDeviceInfo& entry);
// A new entry from a successful acquire answer: no membership yet, state
// unknown, not marked just acquired.
AppDeviceInfo entryFromAcquire(const AcquireDeviceRes& answer);

// A device's own data as the sessions' tables share it: the members of
// AppDeviceInfo alike in every session's entry, each text in its own size,
// held once for all the entries that carry the same data under the same
// name. Texts are compared byte for byte: data that differs only in letter
// case is not the same data.
struct SharedDevice {
    static SharedDevice of(const AppDeviceInfo& info);
    // The data as an entry, with the per-session members at their defaults.
    AppDeviceInfo whole() const;
    bool operator==(const SharedDevice&) const = default;

    // Packed: the numbers, the key, the flags, then the texts.
    uint32_t deviceType = 0;
    uint32_t dbDeviceId = 0;
    uint32_t deviceLocale = 0;
    uint32_t protocol = 0;
    uint32_t outboundCallRollOverMode = 0;
    uint32_t dndOption = 0;
    CtiIpAddrMode deviceIpAddrMode = DeviceIpAddrMode_unknown;
    uint32_t deviceSupportsFeature = 0;
    // In place: a key is longer than a short text's room.
    CCtiApiPKID devicePkId;
    bool hotelingAllowed = false;
    bool deviceRestricted = false;
    bool bibEnabled = false;
    bool isVisitingDevice = false;
    std::string deviceTypeName;
    std::wstring loginUserId;
    std::string altScript;
};
using SharedDeviceData = std::shared_ptr<const SharedDevice>;
SharedDeviceData sharedDeviceData(const std::string& name, const AppDeviceInfo& info);
// Records of this process's device data alive now, and the device names
// the pool keeps records for (for tests).
size_t sharedDeviceRecords();
size_t sharedDeviceNames();

class ProviderDeviceTable {
public:
    explicit ProviderDeviceTable(DeviceTableSink& sink) : mSink(sink) {}

    // Copies the entry to out; false leaves out as the caller made it.
    bool findValue(const CCtiApiDeviceName& name, AppDeviceInfo& out) const;
    // The entry and the name it is stored under; false when none.
    bool findStored(const CCtiApiDeviceName& name, CCtiApiDeviceName& stored, AppDeviceInfo& out) const;
    bool contains(const CCtiApiDeviceName& name) const { return mDevices.count(key(name)) != 0; }
    size_t size() const { return mDevices.size(); }
    // Every entry under its stored name.
    void forEach(const std::function<void(const CCtiApiDeviceName&, const AppDeviceInfo&)>& visit) const;
    // The name the key maps to; false when none.
    bool nameOfPkid(const CCtiApiPKID& pkid, CCtiApiDeviceName& out) const;

    // Inserts or replaces the entry, merging the memberships: groups 1, 9,
    // 10 and 11 set their flag beside the ones the old entry had; group 0
    // keeps the info's flags; other groups store the info as it is.
    void add(const CCtiApiDeviceName& name, CtiDeviceGroup group, const AppDeviceInfo& info, bool newJustAcquired);
    // Sets the group's flag of a known device; false for an unknown device
    // or a group that names no flag.
    bool addToGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group);
    // Clears the group's flag and returns its previous value; a device left
    // with no membership is unsubscribed, erased and released. info gets the
    // entry as changed.
    bool removeFromGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group, AppDeviceInfo& info);

    // Takes the device out whatever its memberships: unsubscribed, erased
    // with its key and released under the name it was stored with. False
    // for an unknown device; info gets the entry as it was.
    bool remove(const CCtiApiDeviceName& name, AppDeviceInfo& info);

    void updateHotelingData(const CCtiApiDeviceName& name, const AppDeviceInfo& info);
    void updateDeviceState(const CCtiApiDeviceName& name, CtiDeviceRegistrationState state);
    void updateDNDOption(const CCtiApiDeviceName& name, uint32_t option);
    void updateLocaleData(const CCtiApiDeviceName& name, uint32_t locale, const CCtiApiAltScript& altScript);
    // Stores an entry looked up and changed by the caller.
    void store(const CCtiApiDeviceName& name, const AppDeviceInfo& info);

    // The control mask of the device's entry; 0 for an unknown device.
    uint32_t controlBitMask(const CCtiApiDeviceName& name) const;

private:
    // What the session itself holds of a device.
    // Packed to 32 bytes, the flags a bit each: a node a device in every session.
    struct Entry {
        SharedDeviceData data;
        CCtiApiDeviceHandle localHandle;
        CtiDeviceRegistrationState state = DeviceState_Unknown;
        bool inControlList : 1 = false;
        bool userLoggedIn : 1 = false;
        bool profileActive : 1 = false;
        bool appAcquired : 1 = false;
        bool justAcquired : 1 = false;
    };
    // Device names without regard to letter case, as the session's keys.
    // Never throws: the tables keep no hash beside each entry, a rehash
    // reads the names again.
    struct NameHash {
        size_t operator()(const std::string& k) const noexcept;
    };
    struct NameEq {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Devices = std::unordered_map<std::string, Entry, NameHash, NameEq>;
    // Device keys (their text in the shared data) to the name the device was last added under.
    struct ViewHash {
        size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>()(k); }
    };
    using PkidNames = std::unordered_map<std::string_view, std::string, ViewHash>;

    static std::string key(const CCtiApiDeviceName& name) { return std::string(name.c_str(), name.length()); }
    static AppDeviceInfo whole(const Entry& e);
    static std::string_view pkidText(const SharedDevice& d);
    // The entry of the info, its data shared.
    static Entry entryOf(const std::string& name, const AppDeviceInfo& info);
    // Stores the info under the name, or under the stored one when known.
    Devices::iterator put(const CCtiApiDeviceName& name, const AppDeviceInfo& info);
    void replace(Devices::iterator at, Entry e);
    void keepPkid(Devices::iterator at, const CCtiApiDeviceName& asNamed);
    void drop(Devices::iterator at, const AppDeviceInfo& entry);

    DeviceTableSink& mSink;
    Devices mDevices;
    PkidNames mPkidNames;
};

}  // namespace session
