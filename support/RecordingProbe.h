#pragma once
// A process under a name of the test's choosing that keeps a copy of every
// signal it is given, with its priority. The router's thread delivers to it
// while the test reads it, so every access holds its lock. What it keeps
// stays put until clear(): the pointers all() hands out stay valid till then.
// A name registered before (by the real process or another test of the
// program) keeps that registration's type, so an id made from the name
// reaches the probe.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"

namespace plexor::test {

class RecordingProbe : public SdlProcess {
public:
    explicit RecordingProbe(const char* name)
        : SdlProcess(SdlProcessControl::createProcessType(name, StartSignalNotRequired, SaveOnStop, 0), SdlProcessId())
    {
    }
    // Started as the one instance of its name, as the real process is.
    SdlProcessId start()
    {
        SdlProcessControl::setNextInstanceId(getProcessNumber(), 1);
        return startProcess();
    }
    void fireSignal(SdlSignal& s) override
    {
        std::lock_guard<std::mutex> g(mLock);
        mReceived.push_back({std::unique_ptr<SdlSignal>(s.createCopy()), s.priority(), ++arrivalCount()});
    }

    size_t count() const
    {
        std::lock_guard<std::mutex> g(mLock);
        return mReceived.size();
    }
    std::vector<std::string> names() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<std::string> out;
        for (const Kept& k : mReceived) out.emplace_back(k.signal->mSignalName);
        return out;
    }
    std::vector<const SdlSignal*> signals() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<const SdlSignal*> out;
        for (const Kept& k : mReceived) out.push_back(k.signal.get());
        return out;
    }
    std::vector<SignalPriority> priorities() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<SignalPriority> out;
        for (const Kept& k : mReceived) out.push_back(k.priority);
        return out;
    }
    // When each signal arrived, counted across every probe of the program:
    // the order of signals that reached different probes.
    std::vector<uint64_t> arrivals() const
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<uint64_t> out;
        for (const Kept& k : mReceived) out.push_back(k.arrival);
        return out;
    }
    // The signals of one class received so far, in order.
    template <class T>
    std::vector<const T*> all() const
    {
        std::vector<const T*> out;
        for (const SdlSignal* s : signals())
            if (s->mSignalId == T::myType.id) out.push_back(static_cast<const T*>(s));
        return out;
    }
    // The same as copies, for reading after a clear().
    template <class T>
    std::vector<T> copies() const
    {
        std::vector<T> out;
        for (const T* s : all<T>()) out.push_back(*s);
        return out;
    }
    template <class T>
    const T& only() const
    {
        const std::vector<const T*> found = all<T>();
        if (found.size() != 1) throw std::runtime_error(std::string("not exactly one ") + T::myType.name());
        return *found[0];
    }
    // Takes out the first signal that matches; false when there is none.
    template <class Match>
    bool takeFirst(Match match)
    {
        std::lock_guard<std::mutex> g(mLock);
        for (auto it = mReceived.begin(); it != mReceived.end(); ++it)
            if (match(*it->signal)) {
                mReceived.erase(it);
                return true;
            }
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(mLock);
        mReceived.clear();
    }

private:
    struct Kept {
        std::unique_ptr<SdlSignal> signal;
        SignalPriority priority;
        uint64_t arrival;
    };
    static std::atomic<uint64_t>& arrivalCount()
    {
        static std::atomic<uint64_t> count{0};
        return count;
    }
    mutable std::mutex mLock;
    std::vector<Kept> mReceived;
};

}  // namespace plexor::test
