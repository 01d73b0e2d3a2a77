#pragma once
// A "Directory" process on a runtime of the test's own, with a probe in the
// session's role that sends it requests and keeps every answer; and the
// client's half of the protected login form.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "auth/DVNSessionEncryption.h"
#include "auth/Directory.h"
#include "support/runtime/SdlTestRuntime.h"

namespace authtest {

// Keeps a copy of every signal it receives, on the router thread.
class SessionProbe : public SdlProcess {
public:
    SessionProbe() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) {}
    void any(SdlSignal& s)
    {
        std::lock_guard<std::mutex> g(mLock);
        mReceived.emplace_back(s.createCopy());
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(mLock);
        return mReceived.size();
    }
    // A copy of the n-th signal received (0 first); null when none yet or
    // when it is of another type.
    template <class S>
    std::unique_ptr<S> at(size_t n)
    {
        std::lock_guard<std::mutex> g(mLock);
        if (n >= mReceived.size()) return nullptr;
        std::unique_ptr<SdlSignal> copy(mReceived[n]->createCopy());
        if (!dynamic_cast<S*>(copy.get())) return nullptr;
        return std::unique_ptr<S>(static_cast<S*>(copy.release()));
    }
    std::vector<std::string> names()
    {
        std::lock_guard<std::mutex> g(mLock);
        std::vector<std::string> out;
        for (const auto& s : mReceived) out.emplace_back(s->mSignalName);
        return out;
    }

private:
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("DirectoryTestSession", sizeof(SessionProbe));
        return t;
    }
    static SdlStateMachine<SessionProbe>& fsm()
    {
        static SdlStateMachine<SessionProbe>* m = [] {
            auto* f = new SdlStateMachine<SessionProbe>("DirectoryTestSession", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &SessionProbe::start_Start},
                {SdlState::start, kAllSignals, &SessionProbe::any},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
    std::mutex mLock;
    std::vector<std::unique_ptr<SdlSignal>> mReceived;
};

// The runtime, the directory and the probe, for one test.
class DirectoryRig {
public:
    explicit DirectoryRig(DirectoryOptions options = {})
    {
        probe = new SessionProbe();
        probePid = probe->startProcess();
        directory = Directory::create(SdlProcessId(), std::move(options));
        started = rt.router.startScheduler() && !directory.isNull();
    }
    ~DirectoryRig()
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(directory)) p->stopProcess();
        eventually([] { return Directory::myType()->numOfCurrentInstances.load() == 0; });
        rt.router.stop();
        probe->stopProcess();
        rt.drain();
    }
    void send(const SdlSignal& s) { probe->output(s, directory); }
    // Waits for the n-th answer (1 first).
    bool answers(size_t n) { return eventually([&] { return probe->count() >= n; }); }

    TestRuntime rt;
    SessionProbe* probe = nullptr;
    SdlProcessId probePid;
    SdlProcessId directory;
    bool started = false;
};

// The client's protected form: the key part and the nonce, under the
// certificate's RSA key; the password under the key.
struct ProtectedLogin {
    std::vector<unsigned char> keyData;
    std::vector<unsigned char> password;
};

inline ProtectedLogin protect(const std::string& certDer, const std::string& keyPart, const std::string& nonce,
                              const std::string& password, const std::string& aesKey)
{
    ProtectedLogin out;
    const std::string blob = keyPart + nonce;
    DVNAsymmetricEncryption().AsymmetricEncryptText(reinterpret_cast<const unsigned char*>(blob.data()), blob.size(),
                                                    out.keyData, certDer.c_str(), DVNENCRYPTION_PATH);
    DVNSymmetricEncryption().SymmetricEncryptWithKey(reinterpret_cast<const unsigned char*>(password.data()),
                                                     password.size(), out.password,
                                                     reinterpret_cast<const unsigned char*>(aesKey.data()));
    return out;
}

}  // namespace authtest
