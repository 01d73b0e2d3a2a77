#pragma once
// Signals: the header every message between processes and nodes shares, its
// 140-byte image, the per-class type objects and the name registry.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignalPool.h"

class SdlDumpDataBuffer;
class SdlIdGenerator;

enum SignalPriority : int32_t {
    kDeletePriority = 0,
    kHighPriority = 1,
    kNormalPriority = 2,
    kLowPriority = 3,
    kLowestPriority = 4,
    kLazyPriority = 5,
    kDbUpdatePriority = 6,
};

enum SignalType : int32_t {
    kStandardSignal = 0,
    kTimerSignal = 1,
};

class SdlSignalTagBase {
public:
    constexpr SdlSignalTagBase() : tagId(0), userInfo1(), userInfo2() {}
    constexpr explicit SdlSignalTagBase(SdlLeftUnset unset) : pid(unset) {}

    uint32_t tagId;
    SdlProcessId pid;
    char userInfo1[31];
    char userInfo2[31];

    void clear();
    void setUserInfo1(const char* s);
    void setUserInfo2(const char* s);
};

class SdlSignalTag : public SdlSignalTagBase {
public:
    SdlSignalTag() = default;
    explicit SdlSignalTag(SdlLeftUnset unset) : SdlSignalTagBase(unset) {}
};

// Marks a signal made to be handed to outputOwned at once: its sender,
// destination and tag are left for the send to write, not zeroed first.
struct SdlToSend {
    explicit constexpr SdlToSend() = default;
};
// Said for code built against runtimes both with and without it.
#define SDL_SIGNAL_TO_SEND 1

class SdlSignal;

class SdlSignalType {
public:
    SdlSignalType(const char* name, SignalType kind);
    virtual ~SdlSignalType() = default;
    SdlSignalType(const SdlSignalType&) = delete;
    SdlSignalType& operator=(const SdlSignalType&) = delete;

    // A new default instance, or null for a type that cannot be rebuilt by name.
    virtual SdlSignal* create() const = 0;

    const char* name() const { return sdlSignalName; }
    uint32_t signalId() const { return id; }
    SignalType kind() const { return signalType; }

    static SdlSignal* create(const char* name);
    static uint32_t getSignalId(const char* name);
    static const char* getSignalName(uint32_t id);
    static void getSdlSignalTypes(std::vector<const SdlSignalType*>& list);
    static const SdlSignalType* find(const char* name);
    // The same for a name that need not end in a zero (a received one).
    static const SdlSignalType* find(std::string_view name);
    static SdlIdGenerator& sdlSignalIds();

    const char* sdlSignalName;
    uint32_t id = 0;
    SignalType signalType;
};

// The usual companion type: create() builds a default S.
template <class S>
class SdlSignalTypeT : public SdlSignalType {
public:
    explicit SdlSignalTypeT(const char* name, SignalType kind = kStandardSignal) : SdlSignalType(name, kind) {}
    SdlSignal* create() const override;
};

// A type that is registered by name but cannot be rebuilt from it.
class SdlSignalTypeNoCreate : public SdlSignalType {
public:
    explicit SdlSignalTypeNoCreate(const char* name, SignalType kind = kStandardSignal) : SdlSignalType(name, kind) {}
    SdlSignal* create() const override { return nullptr; }
};

class SdlSignal {
public:
    explicit SdlSignal(const SdlSignalType& type) : mSignalName(type.sdlSignalName), mSignalId(type.id) {}
    SdlSignal(const SdlSignalType& type, SdlToSend)
        : mSignalName(type.sdlSignalName), mSignalId(type.id), mSdlSignalTag(kLeftUnset),
          mSenderPid(kLeftUnset), mDestinationPid(kLeftUnset)
    {
    }
    SdlSignal(const SdlSignal&) = default;
    SdlSignal& operator=(const SdlSignal&) = default;
    virtual ~SdlSignal() = default;

    // From the signal pool: the sized delete gets the size of the object's own class.
    static void* operator new(std::size_t size) { return SdlSignalPool::allocate(size); }
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void* p, std::size_t size) noexcept { SdlSignalPool::release(p, size); }

    virtual SdlSignal* createCopy() const = 0;
    virtual uint32_t traceFlag() const { return 0x80000000u; }
    virtual void dumpData(std::ostream& out) const {}
    virtual void dumpData(SdlDumpDataBuffer& buffer) const;
    virtual uint32_t dataSize() const { return kHeaderSize; }
    virtual void insert(SdlByteWriter& out) const;
    virtual bool extract(SdlByteReader& in);

    // Gives the ids of a signal read from another node their local meaning.
    static void resolve(SdlSignal& signal, std::string_view destinationName, std::string_view senderName);

    // Field encodings of the byte form.
    static void insert(SdlByteWriter& w, const SdlProcessId& v) { v.writeImage(w); }
    static void insert(SdlByteWriter& w, uint32_t v) { w.put32(v); }
    static void insert(SdlByteWriter& w, int32_t v) { w.put32(static_cast<uint32_t>(v)); }
    static void insert(SdlByteWriter& w, uint16_t v) { w.put16(v); }
    static void insert(SdlByteWriter& w, int16_t v) { w.put16(static_cast<uint16_t>(v)); }
    static void insert(SdlByteWriter& w, uint8_t v) { w.put8(v); }
    static void insert(SdlByteWriter& w, int8_t v) { w.put8(static_cast<uint8_t>(v)); }
    static void insert(SdlByteWriter& w, char v) { w.put8(static_cast<uint8_t>(v)); }
    static void insert(SdlByteWriter& w, bool v) { w.put8(v ? 1 : 0); }
    static void insert(SdlByteWriter& w, const std::string& v);
    static void insert(SdlByteWriter& w, const std::map<std::string, std::string>& v);
    static void insertBytes(SdlByteWriter& w, const void* p, size_t n) { w.putBytes(p, n); }

    static bool extract(SdlByteReader& r, SdlProcessId& v) { return v.readImage(r); }
    static bool extract(SdlByteReader& r, uint32_t& v) { return r.get32(v); }
    static bool extract(SdlByteReader& r, int32_t& v);
    static bool extract(SdlByteReader& r, uint16_t& v) { return r.get16(v); }
    static bool extract(SdlByteReader& r, int16_t& v);
    static bool extract(SdlByteReader& r, uint8_t& v) { return r.get8(v); }
    static bool extract(SdlByteReader& r, int8_t& v);
    static bool extract(SdlByteReader& r, char& v);
    static bool extract(SdlByteReader& r, bool& v);
    // A length past the bytes left fails the reader; the text is unchanged.
    static bool extract(SdlByteReader& r, std::string& v);
    static bool extract(SdlByteReader& r, std::map<std::string, std::string>& v);
    static bool extractBytes(SdlByteReader& r, void* p, size_t n) { return r.getBytes(p, n); }

    // The 140-byte header image alone.
    void insertHeader(SdlByteWriter& out) const;
    bool extractHeader(SdlByteReader& in);

    const char* signalName() const { return mSignalName; }
    uint32_t signalId() const { return mSignalId; }
    const SdlProcessId& sender() const { return mSenderPid; }
    const SdlProcessId& destination() const { return mDestinationPid; }
    SignalPriority priority() const { return mPriority; }

    static constexpr uint32_t kHeaderSize = 140;

    const char* mSignalName;
    uint32_t mSignalId;
    uint32_t mLinkInstance = 0;
    int32_t beginOfStream = 0;
    SdlSignalTag mSdlSignalTag;
    SdlProcessId mSenderPid;
    SdlProcessId mDestinationPid;
    SignalPriority mPriority = kNormalPriority;
    int32_t endOfStream = 0;
};

template <class S>
SdlSignal* SdlSignalTypeT<S>::create() const
{
    return new S();
}

class SdlTimer : public SdlSignal {
public:
    explicit SdlTimer(const SdlSignalType& type) : SdlSignal(type) { mPriority = kHighPriority; }
    SdlTimer(const SdlSignalType& type, SdlToSend toSend) : SdlSignal(type, toSend) { mPriority = kHighPriority; }
    uint32_t mUserDefined = 0;
};

// Inside a signal class whose constructors set every member (each has an
// initialiser or is set by every constructor): its blocks are not
// zero-filled first. A class derived from it says so again for itself.
#define SDL_SETS_ITS_MEMBERS(Cls) \
public:                           \
    using SetsItsMembers = Cls;

// A block for a signal of class S: zero-filled unless S itself sets every
// member (a derived class of another size, or one that did not say so, is
// filled).
template <class S>
inline void* sdlSignalBlock(std::size_t size)
{
    if constexpr (requires { typename S::SetsItsMembers; }) {
        if constexpr (std::is_same_v<typename S::SetsItsMembers, S>) {
            if (size == sizeof(S)) return SdlSignalPool::allocateUnfilled(size);
        }
    }
    return SdlSignalPool::allocate(size);
}

// The allocation of a signal class from the pool, by what the class says
// of its members.
#define SDL_SIGNAL_ALLOCATION(Cls)                                                    \
    static void* operator new(std::size_t size) { return sdlSignalBlock<Cls>(size); } \
    static void* operator new(std::size_t, void* at) noexcept { return at; }

// Declares the static type object, the default constructor, the one for a
// signal made to be sent (SdlToSend) and createCopy of a signal class whose
// name is registered as given in its .cpp.
#define SDL_SIGNAL_CLASS(Cls, Base)                               \
public:                                                           \
    static SdlSignalTypeT<Cls> myType;                            \
    Cls() : Base(myType) {}                                       \
    explicit Cls(SdlToSend toSend) : Base(myType, toSend) {}      \
    SDL_SIGNAL_ALLOCATION(Cls)                                    \
    SdlSignal* createCopy() const override { return new Cls(*this); }

class SdlStartSig : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlStartSig, SdlSignal)
    SDL_SETS_ITS_MEMBERS(SdlStartSig)
    uint32_t traceFlag() const override { return 0x01000000u; }
};
typedef SdlSignalTypeT<SdlStartSig> SdlStartSigType;

class SdlVerificationSignal : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlVerificationSignal, SdlSignal)
    uint32_t traceFlag() const override { return 0x400u; }
};
typedef SdlSignalTypeT<SdlVerificationSignal> SdlVerificationSignalType;

struct SdlTimeValue {
    int64_t sec = 0;
    int64_t usec = 0;
};

class SdlVerificationTimerType : public SdlSignalTypeNoCreate {
public:
    SdlVerificationTimerType() : SdlSignalTypeNoCreate("SdlVerificationTimer", kTimerSignal) {}
};

class SdlVerificationTimer : public SdlTimer {
public:
    static SdlVerificationTimerType myType;
    SdlVerificationTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlVerificationTimer(*this); }
    uint32_t traceFlag() const override { return 0x400u; }
    SdlTimeValue expectedTime;   // copied, never written into the byte form
};
