/*
 * Keeps the registry of signal types by name and turns signals into bytes and back. Each
 * SdlSignalType tries to add itself to two tables when constructed, and find and create look names
 * up there. insertHeader writes fixed-width fields that extractHeader reads back in the same
 * order, so the two must change together. For a signal from another node, resolve then reworks the
 * process ids with names passed separately.
 */
#include "Sdl/runtime/SdlSignal.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlIdGenerator.h"
#include "Sdl/runtime/SdlService.h"

namespace {
std::map<std::string, const SdlSignalType*>& signalTypes()
{
    // Local to the function, so it exists even when a static type object in another source file
    // registers before this file's statics are built.
    static std::map<std::string, const SdlSignalType*> m;
    return m;
}

// The same types hashed by name, for lookups of received names: its keys
// are the map's own, which stay put.
std::unordered_map<std::string_view, const SdlSignalType*>& typesByName()
{
    static std::unordered_map<std::string_view, const SdlSignalType*> m;
    return m;
}

void copyText(char (&dst)[31], const char* s)
{
    // Keeps at most 30 characters and ends them with a zero; null becomes empty text.
    std::snprintf(dst, sizeof dst, "%s", s ? s : "");
}
}  // namespace

void SdlSignalTagBase::clear()
{
    tagId = 0;
    pid.reset();
    std::memset(userInfo1, 0, sizeof userInfo1);
    std::memset(userInfo2, 0, sizeof userInfo2);
}

void SdlSignalTagBase::setUserInfo1(const char* s) { copyText(userInfo1, s); }
void SdlSignalTagBase::setUserInfo2(const char* s) { copyText(userInfo2, s); }

SdlIdGenerator& SdlSignalType::sdlSignalIds()
{
    static SdlIdGenerator ids(500);
    return ids;
}

SdlSignalType::SdlSignalType(const char* name, SignalType kind) : sdlSignalName(name), signalType(kind)
{
    auto [entry, added] = signalTypes().try_emplace(name, nullptr);
    // A later type of the same name stays out of both tables and keeps id 0, so find goes on
    // returning the first.
    if (!added && entry->second != nullptr) return;   // the first registration of a name wins
    id = sdlSignalIds().idForName(name);
    entry->second = this;
    typesByName()[entry->first] = this;
}

const SdlSignalType* SdlSignalType::find(const char* name)
{
    return name ? find(std::string_view(name)) : nullptr;
}

const SdlSignalType* SdlSignalType::find(std::string_view name)
{
    // A link brings a few kinds of signal over and over: the last types a
    // thread found are compared by name first, in its own cache lines, not
    // the table of every type. A name's type never changes once registered.
    struct Kept {
        const SdlSignalType* type;
        size_t length;
    };
    constexpr size_t kKept = 8;
    thread_local Kept kept[kKept] = {};
    thread_local size_t nextKept = 0;
    // The length is compared first: that keeps memcmp inside both names, as the received one may
    // have no zero at its end.
    for (const Kept& k : kept)
        if (k.type && k.length == name.size() && std::memcmp(k.type->sdlSignalName, name.data(), name.size()) == 0)
            return k.type;
    auto it = typesByName().find(name);
    if (it == typesByName().end()) return nullptr;
    kept[nextKept] = Kept{it->second, name.size()};
    // Round robin: after eight different types the ninth replaces the first.
    nextKept = (nextKept + 1) % kKept;
    return it->second;
}

SdlSignal* SdlSignalType::create(const char* name)
{
    // Null for an unknown name, and also for a registered type that cannot be built, such as the
    // one of SdlVerificationTimer.
    const SdlSignalType* t = find(name);
    return t ? t->create() : nullptr;
}

uint32_t SdlSignalType::getSignalId(const char* name) { return sdlSignalIds().idForName(name); }
const char* SdlSignalType::getSignalName(uint32_t id) { return sdlSignalIds().nameForId(id); }

void SdlSignalType::getSdlSignalTypes(std::vector<const SdlSignalType*>& list)
{
    if (signalTypes().empty()) {
        list.clear();
        return;
    }
    for (const auto& e : signalTypes())
        if (e.second) list.push_back(e.second);
}


void SdlSignal::dumpData(SdlDumpDataBuffer& buffer) const
{
    std::ostringstream s;
    dumpData(s);
    buffer.addData(s.str());
}

void SdlSignal::insertHeader(SdlByteWriter& w) const
{
    // The signal's name, its id and mLinkInstance are not in the image, so a reader must get them
    // another way.
    w.put32(0);   // beginOfStream
    w.put32(mSdlSignalTag.tagId);
    mSdlSignalTag.pid.writeImage(w);
    w.putFixedText(mSdlSignalTag.userInfo1, sizeof mSdlSignalTag.userInfo1);
    w.putFixedText(mSdlSignalTag.userInfo2, sizeof mSdlSignalTag.userInfo2);
    // Pads the two 31-byte texts to 64 bytes, which brings the image to 140: 80 bytes beside three
    // process ids of 20.
    w.putZeros(2);
    mSenderPid.writeImage(w);
    mDestinationPid.writeImage(w);
    w.put32(static_cast<uint32_t>(mPriority));
    w.put32(0);   // endOfStream
}

bool SdlSignal::extractHeader(SdlByteReader& r)
{
    // One check for the whole header lets the reads below go without their own; a short input
    // leaves the signal unchanged.
    if (r.remaining() < kHeaderSize) {
        r.fail();
        return false;
    }
    uint32_t marker = 0, priority = 0;
    r.get32(marker);
    r.get32(mSdlSignalTag.tagId);
    mSdlSignalTag.pid.readImage(r);
    r.getFixedText(mSdlSignalTag.userInfo1, sizeof mSdlSignalTag.userInfo1);
    r.getFixedText(mSdlSignalTag.userInfo2, sizeof mSdlSignalTag.userInfo2);
    r.skip(2);
    mSenderPid.readImage(r);
    mDestinationPid.readImage(r);
    r.get32(priority);
    r.get32(marker);
    mPriority = static_cast<SignalPriority>(static_cast<int32_t>(priority));
    return true;
}

void SdlSignal::insert(SdlByteWriter& out) const { insertHeader(out); }
bool SdlSignal::extract(SdlByteReader& in) { return extractHeader(in); }

void SdlSignal::resolve(SdlSignal& s, std::string_view destinationName, std::string_view senderName)
{
    SdlProcessId& d = s.mDestinationPid;
    // A number other than 0 identifies the destination and the name is ignored; with 0 the name is
    // passed on instead.
    if (d.mSdlProcessNumber != 0)
        d.setProcessId(d.mSdlNodeId, d.mSdlAppId, d.mSdlProcessNumber, d.mSdlProcessInstance);
    else
        d.setProcessId(d.mSdlNodeId, d.mSdlAppId, destinationName, 0, d.mSdlProcessInstance);

    SdlProcessId& f = s.mSenderPid;
    // A sender with this runtime's own application id goes by number alone; for another, the
    // received name goes along with the number.
    if (f.mSdlAppId == sdlRuntime().appId())
        f.setProcessId(f.mSdlNodeId, f.mSdlAppId, f.mSdlProcessNumber, f.mSdlProcessInstance);
    else
        f.setProcessId(f.mSdlNodeId, f.mSdlAppId, senderName, f.mSdlProcessNumber, f.mSdlProcessInstance);
}

void SdlSignal::insert(SdlByteWriter& w, const std::string& v)
{
    w.put32(static_cast<uint32_t>(v.size()));
    w.putBytes(v.data(), v.size());
}

void SdlSignal::insert(SdlByteWriter& w, const std::map<std::string, std::string>& v)
{
    w.put32(static_cast<uint32_t>(v.size()));
    for (const auto& e : v) {
        insert(w, e.first);
        insert(w, e.second);
    }
}

bool SdlSignal::extract(SdlByteReader& r, int32_t& v)
{
    uint32_t u;
    if (!r.get32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, int16_t& v)
{
    uint16_t u;
    if (!r.get16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, int8_t& v)
{
    uint8_t u;
    if (!r.get8(u)) return false;
    v = static_cast<int8_t>(u);
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, char& v)
{
    uint8_t u;
    if (!r.get8(u)) return false;
    v = static_cast<char>(u);
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, bool& v)
{
    uint8_t u;
    if (!r.get8(u)) return false;
    v = u != 0;
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, std::string& v)
{
    uint32_t len;
    if (!r.get32(len)) return false;
    // Checked before the string is made, so a bogus length cannot cause a huge allocation.
    if (len > r.remaining()) {
        r.fail();
        return false;
    }
    std::string raw(len, '\0');
    // Takes all len bytes, so the next field starts in the right place even when the text is cut
    // at a zero.
    r.getBytes(raw.data(), len);
    v.assign(raw.c_str());   // ends at the first zero byte
    return true;
}

bool SdlSignal::extract(SdlByteReader& r, std::map<std::string, std::string>& v)
{
    uint32_t count;
    if (!r.get32(count)) return false;
    // Each entry takes at least eight bytes: a count beyond that is bogus.
    if (count > r.remaining() / 8) {
        r.fail();
        return false;
    }
    // From here v is overwritten: a failure in a later entry leaves the ones already read.
    v.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!extract(r, key) || !extract(r, value)) return false;
        // A repeated key keeps its last value.
        v[key] = value;
    }
    return true;
}

// Constructing these objects registers their names; SdlStartSig is found as Start, not by its
// class name.
SdlSignalTypeT<SdlStartSig> SdlStartSig::myType("Start");
SdlSignalTypeT<SdlVerificationSignal> SdlVerificationSignal::myType("SdlVerificationSignal");
SdlVerificationTimerType SdlVerificationTimer::myType;
