/*
 * Keeps a session's devices by name with the groups each is in, and has the sink release a device
 * when its last group goes. An entry has its own flags, local handle and state, and a pointer to
 * immutable device data that a process-wide pool shares between sessions. Reads join the two into
 * an AppDeviceInfo; a change to device data edits such a copy and stores it, which finds or makes
 * another shared record. A second index finds names by PKID. Its keys read text inside the shared
 * records, so a key must move or go with the data under it.
 */
#include "server/session/ProviderDeviceTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "signals/SignalsDeviceLineMgr.h"

namespace session {
namespace {
constexpr uint32_t kReportedConnectedXferConf = 0x10;
constexpr uint32_t kReportedRollOver = 0x20;
constexpr uint32_t kApiConnectedXferConf = 0x1;
constexpr uint32_t kApiRollOver = 0x2;

std::string entryText(const char* lead, const CCtiApiDeviceName& name, int group, const AppDeviceInfo& e,
                      const char* profileLabel)
{
    char text[768];
    std::snprintf(text, sizeof text,
                  "%s deviceName=%s deviceGroup=%d deviceType=%d dbDeviceId=%d bInControlList=%d mbUserLoggedIn=%d "
                  "bHotelingAllowed=%d bAppAcquired=%d LoginUserId=%s bJustAcquired=%d %s=%d",
                  lead, name.c_str(), group, static_cast<int>(e.mDeviceType), static_cast<int>(e.mDbDeviceId),
                  e.mbInControlList ? 1 : 0, e.mbUserLoggedIn ? 1 : 0, e.mbHotelingAllowed ? 1 : 0,
                  e.mbAppAcquired ? 1 : 0, e.mLoginUserId.toUTF8(true).c_str(), e.mbJustAcquired ? 1 : 0,
                  profileLabel, e.mbControlledProfileActive ? 1 : 0);
    return text;
}
}  // namespace

uint32_t getDeviceControlBitMask(const AppDeviceInfo& e)
{
    return (e.mbInControlList ? kControlInControlList : 0) | (e.mbAppAcquired ? kControlAppAcquired : 0) |
           (e.mbUserLoggedIn ? kControlUserLoggedIn : 0) | (e.mbControlledProfileActive ? kControlProfileActive : 0);
}

// Moves two feature bits to their API positions and drops the rest: 0x30 gives 0x3, 0x20 gives
// 0x2, 0x40 gives 0.
uint32_t MapCtiToApiDeviceSupportsFeature(uint32_t reported)
{
    return (reported & kReportedConnectedXferConf ? kApiConnectedXferConf : 0) |
           (reported & kReportedRollOver ? kApiRollOver : 0);
}

// Points into e itself, so a caller can test or set the flag through it while e lives. Null means
// the group has no flag here, as with CtiDeviceGroup_None.
bool* groupFlag(AppDeviceInfo& e, CtiDeviceGroup group)
{
    switch (group) {
    case CtiDeviceGroup_Controllable: return &e.mbInControlList;
    case CtiDeviceGroup_UserLoggedIn: return &e.mbUserLoggedIn;
    case CtiDeviceGroup_ProfileLoggedIn: return &e.mbControlledProfileActive;
    case CtiDeviceGroup_AcquiredByApplication: return &e.mbAppAcquired;
    default: return nullptr;
    }
}

bool hasAnyGroup(const AppDeviceInfo& e)
{
    return e.mbInControlList || e.mbUserLoggedIn || e.mbControlledProfileActive || e.mbAppAcquired;
}

// ---------------------------------------------------------------- the shared device data

namespace {

// The length field is capped at maxSize, so a larger value in it cannot take a copy past the
// text's capacity.
template <class Text>
size_t storedLength(const Text& t)
{
    return std::min<size_t>(t.mLength, Text::maxSize());
}
// A fixed text's stored characters, as many as its length says.
template <class Text>
auto storedText(const Text& t)
{
    using Char = std::remove_cv_t<std::remove_reference_t<decltype(t.mData[0])>>;
    return std::basic_string<Char>(t.mData, storedLength(t));
}
template <class Text, class Stored>
void restoreText(Text& t, const Stored& s)
{
    t.set(s.data(), static_cast<unsigned>(s.size()));
}

// The data of each device name the sessions hold now, for them to share
// (a name has more than one record while sessions disagree on its data).
// Sessions may run on several threads: the pool takes a lock, the records
// are immutable, and their counts are the shared pointers' own.
//
// A record is freed, and its name forgotten, when its last holder lets go:
// a login's records are made among the short-lived allocations of its
// discovery, and any left behind once every session has ended would keep
// those pages from going back to the system. A record is one block with
// its count and its name; the pool holds only its address, found by name.
struct DeviceRecord final : SharedDevice, std::enable_shared_from_this<DeviceRecord> {
    DeviceRecord(std::string n, SharedDevice data) : SharedDevice(std::move(data)), name(std::move(n)) {}
    ~DeviceRecord();
    const std::string name;
};

class DeviceDataPool {
public:
    static DeviceDataPool& get()
    {
        // Never destroyed: a record held by another static may go after it.
        static DeviceDataPool* pool = new DeviceDataPool();
        return *pool;
    }
    // Looks for an equal record, makes one if there is none, then looks again under the lock that
    // also covers the insert. Two threads that both miss on the first look thus end up with one
    // record between them.
    SharedDeviceData intern(const std::string& name, SharedDevice data)
    {
        if (SharedDeviceData held = find(name, data)) return held;
        // Made outside the lock, which its end takes.
        auto made = std::make_shared<DeviceRecord>(name, std::move(data));
        // Those held here let go after the lock: a last one forgets under it.
        std::vector<SharedDeviceData> seen;
        // Declared after made and seen, so it is released before they are destroyed. The mutex is
        // not recursive: a record ending while it is held would call forget, lock again and hang.
        std::lock_guard<std::mutex> g(mLock);
        // Another session may have made the same meanwhile; if so, this one goes.
        if (SharedDeviceData held = findLocked(name, *made, seen)) {
            // This record was not put in the set. Its end still calls forget, which compares
            // addresses and so leaves the other record of the same name alone.
            seen.push_back(std::move(made));
            return held;
        }
        mRecords.insert(made.get());
        return made;
    }
    size_t alive()
    {
        std::lock_guard<std::mutex> g(mLock);
        size_t n = 0;
        for (const DeviceRecord* r : mRecords) n += !r->weak_from_this().expired();
        return n;
    }
    size_t names()
    {
        std::lock_guard<std::mutex> g(mLock);
        std::unordered_set<std::string_view> distinct;
        for (const DeviceRecord* r : mRecords) distinct.insert(r->name);
        return distinct.size();
    }
    // Called by a record's end, before its members go: it is no longer
    // found, and a search that raced with its end saw its count at 0.
    void forget(const DeviceRecord* record)
    {
        std::lock_guard<std::mutex> g(mLock);
        // Several records can carry this name with different data, so the address picks the one to
        // erase.
        auto [it, end] = mRecords.equal_range(std::string_view(record->name));
        for (; it != end; ++it)
            if (*it == record) {
                mRecords.erase(it);
                return;
            }
    }

private:
    SharedDeviceData find(const std::string& name, const SharedDevice& data)
    {
        std::vector<SharedDeviceData> seen;
        std::lock_guard<std::mutex> g(mLock);
        return findLocked(name, data, seen);
    }
    // The caller holds mLock and passes a list that outlives the lock. Each live record looked at
    // goes into it: another thread may drop its own pointer meanwhile and leave r the last holder,
    // and r ending here would run forget under the lock.
    SharedDeviceData findLocked(const std::string& name, const SharedDevice& data, std::vector<SharedDeviceData>& seen)
    {
        auto [it, end] = mRecords.equal_range(std::string_view(name));
        for (; it != end; ++it) {
            std::shared_ptr<const DeviceRecord> r = (*it)->weak_from_this().lock();
            // The last holder has let go and the record's end has yet to take it out; it cannot be
            // revived.
            if (!r) continue;
            seen.push_back(r);
            if (static_cast<const SharedDevice&>(*r) == data) return r;
        }
        return nullptr;
    }
    // Records by their name, the name read from the record: a record stays
    // whole until its end has taken it out.
    struct ByName {
        using is_transparent = void;
        size_t operator()(std::string_view n) const noexcept { return std::hash<std::string_view>()(n); }
        size_t operator()(const DeviceRecord* r) const noexcept { return (*this)(std::string_view(r->name)); }
    };
    struct SameName {
        using is_transparent = void;
        static std::string_view of(std::string_view n) { return n; }
        static std::string_view of(const DeviceRecord* r) { return r->name; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept
        {
            return of(a) == of(b);
        }
    };
    std::mutex mLock;
    std::unordered_multiset<DeviceRecord*, ByName, SameName> mRecords;
};

DeviceRecord::~DeviceRecord() { DeviceDataPool::get().forget(this); }

}  // namespace

// Takes the part of an entry that sessions can share. The group flags, just-acquired mark, local
// handle and state are left out, as they belong to one session and would make records differ. A
// field added here has to be restored in whole() too, or it reads back as its default.
SharedDevice SharedDevice::of(const AppDeviceInfo& info)
{
    SharedDevice d;
    d.deviceType = info.mDeviceType;
    d.deviceTypeName = storedText(info.mDeviceTypeName);
    d.dbDeviceId = info.mDbDeviceId;
    d.hotelingAllowed = info.mbHotelingAllowed;
    d.loginUserId = storedText(info.mLoginUserId);
    d.deviceLocale = info.mDeviceLocale;
    restoreText(d.devicePkId, std::string_view(info.mDevicePkId.c_str(), storedLength(info.mDevicePkId)));
    d.protocol = info.mProtocol;
    d.deviceRestricted = info.mbDeviceRestricted;
    d.altScript = storedText(info.mAltScript);
    d.outboundCallRollOverMode = info.mOutboundCallRollOverMode;
    d.bibEnabled = info.mbBIBEnabled;
    d.dndOption = info.mDNDOption;
    d.deviceIpAddrMode = info.mDeviceIpAddrMode;
    d.deviceSupportsFeature = info.mDeviceSupportsFeature;
    d.isVisitingDevice = info.mbIsVisitingDevice;
    return d;
}

// The reverse of of(). The session's own fields keep their defaults; ProviderDeviceTable::whole
// fills them in.
AppDeviceInfo SharedDevice::whole() const
{
    AppDeviceInfo out;
    out.mDeviceType = deviceType;
    restoreText(out.mDeviceTypeName, deviceTypeName);
    out.mDbDeviceId = dbDeviceId;
    out.mbHotelingAllowed = hotelingAllowed;
    restoreText(out.mLoginUserId, loginUserId);
    out.mDeviceLocale = deviceLocale;
    restoreText(out.mDevicePkId, std::string_view(devicePkId.c_str(), storedLength(devicePkId)));
    out.mProtocol = protocol;
    out.mbDeviceRestricted = deviceRestricted;
    restoreText(out.mAltScript, altScript);
    out.mOutboundCallRollOverMode = outboundCallRollOverMode;
    out.mbBIBEnabled = bibEnabled;
    out.mDNDOption = dndOption;
    out.mDeviceIpAddrMode = deviceIpAddrMode;
    out.mDeviceSupportsFeature = deviceSupportsFeature;
    out.mbIsVisitingDevice = isVisitingDevice;
    return out;
}

// While a record is held, the same name with equal data gives the same pointer, which lets replace
// compare pointers in place of contents.
SharedDeviceData sharedDeviceData(const std::string& name, const AppDeviceInfo& info)
{
    return DeviceDataPool::get().intern(name, SharedDevice::of(info));
}

size_t sharedDeviceRecords() { return DeviceDataPool::get().alive(); }
size_t sharedDeviceNames() { return DeviceDataPool::get().names(); }

// ---------------------------------------------------------------- the table

size_t ProviderDeviceTable::NameHash::operator()(const std::string& k) const noexcept
{
    // Folds case because NameEq ignores it: two names that compare equal have to hash alike, or a
    // lookup would miss the entry.
    return CtiValue::fold(k.c_str(), CCtiApiDeviceName::maxSize(), true);
}

bool ProviderDeviceTable::NameEq::operator()(const std::string& a, const std::string& b) const
{
    return a.size() == b.size() && CtiValue::equalIgnoringCase(a.data(), b.data(), a.size());
}

// Puts the shared data and the session's own fields together. The result is a copy: changing it
// leaves the table as it was until it is put back.
AppDeviceInfo ProviderDeviceTable::whole(const Entry& e)
{
    AppDeviceInfo out = e.data->whole();
    out.mbInControlList = e.inControlList;
    out.mbUserLoggedIn = e.userLoggedIn;
    out.mbControlledProfileActive = e.profileActive;
    out.mbAppAcquired = e.appAcquired;
    out.mbJustAcquired = e.justAcquired;
    out.mLocalDeviceHandle = e.localHandle;
    out.mDeviceState = e.state;
    return out;
}

ProviderDeviceTable::Entry ProviderDeviceTable::entryOf(const std::string& name, const AppDeviceInfo& info)
{
    Entry e;
    e.data = sharedDeviceData(name, info);
    e.inControlList = info.mbInControlList;
    e.userLoggedIn = info.mbUserLoggedIn;
    e.profileActive = info.mbControlledProfileActive;
    e.appAcquired = info.mbAppAcquired;
    e.justAcquired = info.mbJustAcquired;
    e.localHandle = info.mLocalDeviceHandle;
    e.state = info.mDeviceState;
    return e;
}

// Leaves out untouched for an unknown name; add counts on that to start from defaults.
bool ProviderDeviceTable::findValue(const CCtiApiDeviceName& name, AppDeviceInfo& out) const
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return false;
    out = whole(it->second);
    return true;
}

// stored gets the table's spelling, which may differ in case from the name asked for.
bool ProviderDeviceTable::findStored(const CCtiApiDeviceName& name, CCtiApiDeviceName& stored, AppDeviceInfo& out) const
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return false;
    stored = it->first.c_str();
    out = whole(it->second);
    return true;
}

// visit gets copies. It must not add or remove entries, as that can invalidate the walk over
// mDevices.
void ProviderDeviceTable::forEach(const std::function<void(const CCtiApiDeviceName&, const AppDeviceInfo&)>& visit) const
{
    for (const auto& [name, e] : mDevices) visit(CCtiApiDeviceName(name.c_str()), whole(e));
}

bool ProviderDeviceTable::nameOfPkid(const CCtiApiPKID& pkid, CCtiApiDeviceName& out) const
{
    auto it = mPkidNames.find(std::string_view(pkid.c_str(), pkid.length()));
    if (it == mPkidNames.end()) return false;
    out = it->second.c_str();
    return true;
}

std::string_view ProviderDeviceTable::pkidText(const SharedDevice& d)
{
    return std::string_view(d.devicePkId.c_str(), storedLength(d.devicePkId));
}

// The key's text lives in the entry's shared data, which the entry keeps
// alive; a key is made again on the data of the entry that takes it.
void ProviderDeviceTable::keepPkid(Devices::iterator at, const CCtiApiDeviceName& asNamed)
{
    const std::string_view text = pkidText(*at->second.data);
    // emplace keeps a key that is already there, and that one may read from another record's text.
    // Erasing first makes the new key read from this entry's data. If two names share a PKID, the
    // one indexed last is found.
    mPkidNames.erase(text);
    mPkidNames.emplace(text, std::string(asNamed.c_str(), asNamed.length()));
}

void ProviderDeviceTable::replace(Devices::iterator at, Entry e)
{
    // The record is the same, so a key that reads from it stays good; the flags, handle and state
    // are all that can change.
    if (at->second.data == e.data) {
        at->second = std::move(e);
        return;
    }
    // old points into a record that this entry may be the last to hold, so whatever reads it has
    // to come before the entry is overwritten.
    const std::string_view old = pkidText(*at->second.data);
    auto key = mPkidNames.find(old);
    // A key that reads from the data let go moves to the new data.
    const bool moves = key != mPkidNames.end() && key->first.data() == old.data();
    // Say the PKID goes from A1 to B2: key A1 is taken out with its device name, the entry gets
    // its new data, and B2 is put in with that name. Matching text alone is not enough, as a key
    // that reads from another record stays where it is.
    std::string named = moves ? std::move(key->second) : std::string();
    if (moves) mPkidNames.erase(key);
    at->second = std::move(e);
    if (!moves) return;
    const std::string_view now = pkidText(*at->second.data);
    mPkidNames.erase(now);
    mPkidNames.emplace(now, std::move(named));
}

// A known device keeps the spelling it was first stored under, and the pool is asked with that
// spelling. The iterator goes back so that add can index the entry's PKID.
ProviderDeviceTable::Devices::iterator ProviderDeviceTable::put(const CCtiApiDeviceName& name, const AppDeviceInfo& info)
{
    std::string k = key(name);
    auto it = mDevices.find(k);
    if (it == mDevices.end()) {
        Entry e = entryOf(k, info);
        return mDevices.emplace(std::move(k), std::move(e)).first;
    }
    replace(it, entryOf(it->first, info));
    return it;
}

// Gives a new device no PKID key, unlike add; a key that reads from the entry's old data is
// carried along by replace.
void ProviderDeviceTable::store(const CCtiApiDeviceName& name, const AppDeviceInfo& info) { put(name, info); }

void ProviderDeviceTable::add(const CCtiApiDeviceName& name, CtiDeviceGroup group, const AppDeviceInfo& info,
                              bool newJustAcquired)
{
    AppDeviceInfo old;
    const bool known = findValue(name, old);
    // A new device takes the argument. A known one can lose the mark but not gain it: old true
    // with new true stays true, and the other pairs give false.
    const bool justAcquired = known ? (newJustAcquired && old.mbJustAcquired) : newJustAcquired;
    AppDeviceInfo entry = info;
    // For a group with a flag, memberships come from the old entry and not from info, then this
    // group is added: a device in the control list that is now acquired has both flags. For a
    // group without one, info's own flags stand.
    if (AppDeviceInfo probe; groupFlag(probe, group)) {
        entry.mbInControlList = old.mbInControlList;
        entry.mbUserLoggedIn = old.mbUserLoggedIn;
        entry.mbControlledProfileActive = old.mbControlledProfileActive;
        entry.mbAppAcquired = old.mbAppAcquired;
        *groupFlag(entry, group) = true;
        entry.mbJustAcquired = justAcquired;
    } else if (group == CtiDeviceGroup_None) {
        entry.mbJustAcquired = justAcquired;
    }
    keepPkid(put(name, entry), name);
    if (mSink.tableInfoOn())
        mSink.tableInfo("appDeviceInfoAdd", entryText("Added", name, static_cast<int>(group), entry,
                                                      "bControlledProfileActive"));
}

bool ProviderDeviceTable::addToGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group)
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) {
        char text[256];
        std::snprintf(text, sizeof text, "*** Unknown device *** : deviceName=%s deviceGroup=%d", name.c_str(),
                      static_cast<int>(group));
        mSink.tableError("appDeviceInfoAddToGroup", text);
        return false;
    }
    AppDeviceInfo entry = whole(it->second);
    bool* flag = groupFlag(entry, group);
    if (flag) {
        *flag = true;
        // Flags are the session's own, so they are written straight to the entry with no new
        // shared record.
        it->second.inControlList = entry.mbInControlList;
        it->second.userLoggedIn = entry.mbUserLoggedIn;
        it->second.profileActive = entry.mbControlledProfileActive;
        it->second.appAcquired = entry.mbAppAcquired;
        keepPkid(it, name);
    }
    if (mSink.tableInfoOn()) {
        // The line starts with the name, as the other lines of the table do.
        std::string text = entryText("", name, static_cast<int>(group), entry, "bControlledProfileActive");
        mSink.tableInfo("appDeviceInfoAddToGroup", text.substr(1));
    }
    return flag != nullptr;
}

// info gets the entry with the group's flag cleared, even when the entry is dropped; the result
// tells whether the device was in the group. A device held by acquire alone is dropped and gives
// true; one also in the control list stays and gives true as well.
bool ProviderDeviceTable::removeFromGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group, AppDeviceInfo& info)
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return false;
    info = whole(it->second);
    bool* flag = groupFlag(info, group);
    const bool was = flag && *flag;
    if (flag) *flag = false;
    if (hasAnyGroup(info)) {
        it->second.inControlList = info.mbInControlList;
        it->second.userLoggedIn = info.mbUserLoggedIn;
        it->second.profileActive = info.mbControlledProfileActive;
        it->second.appAcquired = info.mbAppAcquired;
        if (mSink.tableInfoOn()) {
            std::string text = entryText("Removed from", name, static_cast<int>(group), info, "mbControlledProfileActive");
            mSink.tableInfo("appDeviceInfoRemoveFromGroup", text);
        }
        return was;
    }
    // Reached too for a group without a flag, if the entry is in no group at all; was is false
    // then.
    drop(it, info);
    if (mSink.tableInfoOn())
        mSink.tableInfo("appDeviceInfoRemoveFromGroup",
                        entryText("Device entry removed -- last", name, static_cast<int>(group), info,
                                  "mbControlledProfileActive"));
    return was;
}

// entry must be a copy, as its handle is read after the erase; the name is copied too, since its
// source is the erased key. The sink is told to unsubscribe while the device is still in the
// table, and to release it once it is gone.
void ProviderDeviceTable::drop(Devices::iterator at, const AppDeviceInfo& entry)
{
    // The manager finds the device's router by the name in the release.
    const CCtiApiDeviceName stored(at->first.c_str());
    mSink.unsubscribeDevice(stored);
    // The PKID key goes before the entry, since it may read from data the entry is the last to
    // hold.
    mPkidNames.erase(std::string_view(entry.mDevicePkId.c_str(), entry.mDevicePkId.length()));
    mDevices.erase(at);
    mSink.deacquireDevice(stored, entry.mLocalDeviceHandle);
}

bool ProviderDeviceTable::remove(const CCtiApiDeviceName& name, AppDeviceInfo& info)
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return false;
    info = whole(it->second);
    drop(it, info);
    if (mSink.tableInfoOn())
        mSink.tableInfo("appDeviceInfoRemove", entryText("Device entry removed --", name, 0, info,
                                                         "mbControlledProfileActive"));
    return true;
}

void ProviderDeviceTable::updateHotelingData(const CCtiApiDeviceName& name, const AppDeviceInfo& info)
{
    AppDeviceInfo entry;
    auto it = mDevices.find(key(name));
    if (it != mDevices.end()) {
        entry = whole(it->second);
        entry.mbHotelingAllowed = info.mbHotelingAllowed;
        entry.mLoginUserId = info.mLoginUserId;
        entry.mbJustAcquired = false;
        keepPkid(put(name, entry), name);
    }
    if (!mSink.tableInfoOn()) return;
    char text[512];
    std::snprintf(text, sizeof text,
                  "deviceName=%s deviceType=%d dbDeviceId=%d bInControlList=%d mbUserLoggedIn=%d bHotelingAllowed=%d "
                  "LoginUserId=%s bJustAcquired=%d",
                  name.c_str(), static_cast<int>(entry.mDeviceType), static_cast<int>(entry.mDbDeviceId),
                  entry.mbInControlList ? 1 : 0, entry.mbUserLoggedIn ? 1 : 0, entry.mbHotelingAllowed ? 1 : 0,
                  entry.mLoginUserId.toUTF8(true).c_str(), entry.mbJustAcquired ? 1 : 0);
    mSink.tableInfo("appDeviceInfoUpdateHotelingData", text);
}

void ProviderDeviceTable::updateDeviceState(const CCtiApiDeviceName& name, CtiDeviceRegistrationState state)
{
    AppDeviceInfo entry;
    auto it = mDevices.find(key(name));
    // State is the session's own, so no shared record is replaced. entry serves the trace alone,
    // which shows the default state when the device is unknown.
    if (it != mDevices.end()) it->second.state = entry.mDeviceState = state;
    if (!mSink.tableInfoOn()) return;
    char text[256];
    std::snprintf(text, sizeof text, "deviceName=%s state=%d", name.c_str(), static_cast<int>(entry.mDeviceState));
    mSink.tableInfo("appDeviceInfoUpdateDeviceState", text);
}

void ProviderDeviceTable::updateDNDOption(const CCtiApiDeviceName& name, uint32_t option)
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return;
    AppDeviceInfo entry = whole(it->second);
    // The option is shared data and records are immutable. store moves this session to a record
    // with the new value, while another session that shared the old one keeps it until its own
    // update.
    entry.mDNDOption = option;
    store(name, entry);
}

void ProviderDeviceTable::updateLocaleData(const CCtiApiDeviceName& name, uint32_t locale,
                                           const CCtiApiAltScript& altScript)
{
    auto it = mDevices.find(key(name));
    if (it == mDevices.end()) return;
    AppDeviceInfo entry = whole(it->second);
    entry.mDeviceLocale = locale;
    entry.mAltScript = altScript;
    store(name, entry);
}

uint32_t ProviderDeviceTable::controlBitMask(const CCtiApiDeviceName& name) const
{
    auto it = mDevices.find(key(name));
    // 0 stands for an unknown device as well as for one in no group.
    return it == mDevices.end() ? 0 : getDeviceControlBitMask(whole(it->second));
}

// Turns an acquire answer into an entry for the table. The group flags, just-acquired mark and
// state keep their defaults here; add settles the membership and the mark.
AppDeviceInfo entryFromAcquire(const AcquireDeviceRes& answer)
{
    AppDeviceInfo entry;
    entry.mDeviceType = answer.mDeviceType;
    entry.mDeviceTypeName = answer.mDeviceTypeName.c_str();
    entry.mDbDeviceId = answer.mDbDeviceId;
    entry.mbHotelingAllowed = answer.mHotelingFlag;
    entry.mLocalDeviceHandle = answer.mLocalHandle;
    entry.mLoginUserId = answer.mLoginUserId;
    entry.mDeviceLocale = answer.mDeviceLocale;
    entry.mDevicePkId = answer.mDevicePkId;
    entry.mProtocol = answer.mProtocol;
    entry.mbDeviceRestricted = answer.mbDeviceRestricted;
    entry.mAltScript = answer.mAltScript;
    entry.mOutboundCallRollOverMode = answer.mOutboundCallRollOverMode;
    entry.mbBIBEnabled = answer.mbBIBEnabled;
    entry.mDNDOption = answer.mDNDOption;
    entry.mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(answer.mIpAddrMode);
    entry.mbIsVisitingDevice = answer.mbIsVisitingDevice;
    entry.mDeviceSupportsFeature = MapCtiToApiDeviceSupportsFeature(answer.mCtiDeviceSupportsFeature);
    return entry;
}

}  // namespace session
