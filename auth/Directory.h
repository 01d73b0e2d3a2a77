#pragma once
// "Directory": the threaded process that runs every blocking login and
// certificate revocation check, so the session processes never wait on a
// database, a directory server or an OCSP responder. It answers a login
// check always (but for an unknown authentication type), a revocation
// check only when it failed.

#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "auth/DirectoryChecks.h"

class Directory : public SdlThreadedProcess {
public:
    // Creates and starts the process; the null id when it cannot be made.
    static SdlProcessId create(const SdlProcessId& parent, DirectoryOptions options = {});
    static const SdlProcessType& myType();
    ~Directory() override { endThread(); }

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

    DirectoryChecks mChecks;
};
