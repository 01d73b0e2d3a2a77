#pragma once
// The devices a provider session's client can see: one entry per device
// name (letter case ignored) with the four memberships that keep it there
// (control list, user logged in, controlled profile active, acquired by the
// application), and the reverse map from device key to name. Clearing the
// last membership takes the device out and releases it, through the sink
// the session gives. One session's router-thread handlers use it; no lock.

#include <cstdint>
#include <string>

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

class ProviderDeviceTable {
public:
    using Devices = CtiHashMap<CCtiApiDeviceName, AppDeviceInfo, CCtiApiDeviceNameHash, CCtiApiDeviceNameEq>;
    using PkidNames = CtiHashMap<CCtiApiPKID, CCtiApiDeviceName, CCtiApiPkidHash, CCtiApiPkidEq>;

    explicit ProviderDeviceTable(DeviceTableSink& sink) : mSink(sink) {}

    // Copies the entry to out; false leaves out as the caller made it.
    bool findValue(const CCtiApiDeviceName& name, AppDeviceInfo& out) const { return mDevices.findValue(name, out); }
    bool contains(const CCtiApiDeviceName& name) const { return mDevices.contains(name); }
    size_t size() const { return mDevices.size(); }
    const Devices& devices() const { return mDevices; }
    // The name the key maps to; false when none.
    bool nameOfPkid(const CCtiApiPKID& pkid, CCtiApiDeviceName& out) const { return mPkidNames.findValue(pkid, out); }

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
    void store(const CCtiApiDeviceName& name, const AppDeviceInfo& info) { mDevices.insertKeyAndValue(name, info); }

    // The control mask of the device's entry; 0 for an unknown device.
    uint32_t controlBitMask(const CCtiApiDeviceName& name) const;

private:
    void keepPkid(const CCtiApiDeviceName& name, const AppDeviceInfo& entry);
    void drop(const CCtiApiDeviceName& name, const AppDeviceInfo& entry);

    DeviceTableSink& mSink;
    Devices mDevices;
    PkidNames mPkidNames;
};

}  // namespace session
