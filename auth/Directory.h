#pragma once
// "Directory": the threaded process that runs every blocking login and
// certificate revocation check, so the session processes never wait on a
// database, a directory server or an OCSP responder. It answers a login
// check always (but for an unknown authentication type), a revocation
// check only when it failed. The credentials are checked on its thread one
// login at a time; the revocation checks, which wait on responders, on a
// pool of threads several at once (OcspCheckPool).

#include <functional>
#include <memory>

#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "auth/DirectoryChecks.h"
#include "auth/OcspCheckPool.h"

class Directory : public SdlThreadedProcess {
public:
    // Creates and starts the process; the null id when it cannot be made.
    static SdlProcessId create(const SdlProcessId& parent, DirectoryOptions options = {});
    static const SdlProcessType& myType();
    // The thread ends first, so nothing is given to the pool as it goes;
    // the pool's threads need nothing of the process but its id.
    ~Directory() override
    {
        endThread();
        mOcspPool.reset();
    }

    void fireSignal(SdlSignal& signal) override;

    void StartTransition(SdlSignal& signal);
    void ready_Check_login(SdlSignal& signal);
    void ready_CtiDbLDAPConfigNotify(SdlSignal& signal);
    void ready_CtiOCSPRevocationCheck(SdlSignal& signal);

private:
    Directory(const SdlProcessId& parent, DirectoryOptions options);
    static SdlStateMachine<Directory>& FSM();
    // True when the sender is a live process of this node and application.
    bool senderExists(const SdlSignal& signal, const char* operation) const;
    // The answer to a request for a revocation check's outcome; none to send when null.
    using RevocationAnswer = std::function<std::unique_ptr<SdlSignal>(OcspOutcome)>;
    // The revocation check of the certificate on the pool, answered from
    // there; checked on this thread when the pool takes none.
    void checkRevocation(const SdlSignal& request, const SdlX509Certificate& cert, const std::string& url,
                         const std::string& issuerName, RevocationAnswer answerOf);

    DirectoryChecks mChecks;
    std::unique_ptr<OcspCheckPool> mOcspPool;
};
