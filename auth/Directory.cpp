/*
 * Runs login and certificate-revocation checks for other processes as a signal-driven state
 * machine. Credentials are checked directly in the signal handler, while OCSP checks are offered
 * to a thread pool whose threads send the answer themselves, under the directory's id and with the
 * request's tag. When the pool does not take a check, it runs in the handler instead. Some
 * requests end without any answer, for example when the sender no longer exists.
 */
#include "auth/Directory.h"

#include <mutex>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "auth/IMS.h"
#include "signals/SignalsChangeNotifyPools.h"

namespace {

using namespace DirectoryTrace;


const SdlState& waitState()
{
    static SdlState s("wait");
    return s;
}
const SdlState& readyState()
{
    static SdlState s("ready");
    return s;
}

// An answer made on a pool thread goes out in the directory's name, as the
// resolver's answers do: the router takes signals from any thread.
void sendFromPool(std::unique_ptr<SdlSignal> answer, const SdlProcessId& directory, const SdlProcessId& to,
                  const SdlSignalTag& tag)
{
    answer->mSenderPid = directory;
    answer->mDestinationPid = to;
    answer->mSdlSignalTag = tag;
    answer->mPriority = kNormalPriority;
    // The router takes ownership through release(); when there is no router, the answer is freed
    // on return.
    if (SdlRouter* router = sdlRuntime().router()) router->enqueueSignal(answer.release());
}

}  // namespace

const SdlProcessType& Directory::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Directory", sizeof(Directory));
    return t;
}

// The options are moved into mChecks, so the pool must read them from there and not from the
// emptied parameter. This relies on mChecks being declared before mOcspPool, since members are
// built in declaration order.
Directory::Directory(const SdlProcessId& parent, DirectoryOptions options)
    : SdlThreadedProcess(myType(), parent, false), mChecks(std::move(options)),
      mOcspPool(std::make_unique<OcspCheckPool>(mChecks.options().ocsp, mChecks.options().ocspThreads))
{
    // A yield after each check handed the core to the pool thread it had
    // just woken, and the next login waited for the core to come back.
    setNoThrYield(true);
    // Builds the transition table now, within the try block of create, rather than at the first
    // signal.
    FSM();
}

// Creations run one at a time under the mutex. A state-machine exception is logged, if there is a
// log, and turned into a default process id, which callers must be ready for; other exceptions
// pass through.
SdlProcessId Directory::create(const SdlProcessId& parent, DirectoryOptions options)
{
    static std::mutex creation;
    std::lock_guard<std::mutex> guard(creation);
    try {
        Directory* process = new Directory(parent, std::move(options));
        return process->startProcess();
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
}

SdlStateMachine<Directory>& Directory::FSM()
{
    // Built once by the first caller and shared by all instances; it is never deleted. Only the
    // start row names a following state.
    static SdlStateMachine<Directory>* m = [] {
        typedef Directory C;
        auto* f = new SdlStateMachine<C>("Directory", myType()->sdlProcessNumber);
        waitState();
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition, readyState()},
            {readyState(), CtiLoginCheckReq::myType.id, &C::ready_Check_login},
            {readyState(), CtiDbLDAPConfigNotify::myType.id, &C::ready_CtiDbLDAPConfigNotify},
            {readyState(), CtiOCSPRevocationCheckReq::myType.id, &C::ready_CtiOCSPRevocationCheck},
            {SdlState::star, SdlProcessNE::myType.id, SdlSignalFate::discard},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void Directory::fireSignal(SdlSignal& signal) { sdlFireSignal(this, FSM(), signal); }

void Directory::StartTransition(SdlSignal&) {}

// A sender on another node counts as missing even if it is alive there, because only local
// instances can be looked up.
bool Directory::senderExists(const SdlSignal& signal, const char* operation) const
{
    const SdlProcessId& sender = signal.mSenderPid;
    if (sender.isLocal() && SdlProcessControl::getProcessInstance(sender)) return true;
    directoryTrace(kAlwaysMask, "%s(): sender (%u,%u,%u,%u) does not exist", operation, sender.mSdlNodeId,
                   sender.mSdlAppId, sender.mSdlProcessNumber, sender.mSdlProcessInstance);
    return false;
}

void Directory::ready_Check_login(SdlSignal& signal)
{
    auto& req = static_cast<CtiLoginCheckReq&>(signal);
    if (!senderExists(signal, "ready_Check_login")) return;
    CtiLoginCheckRes res;
    // False means there is nothing to send, so the request ends here without an answer.
    if (!mChecks.checkCredentials(req, res)) return;
    if (!DirectoryChecks::revocationDue(req, res)) {
        output(res, req.mSenderPid, kNormalPriority);
        return;
    }
    // res is captured by value because the check may finish after this method has returned. Only a
    // Failed outcome overwrites the result; any other one sends the credential check's result
    // unchanged.
    checkRevocation(req, req.mThirdPartyCert, req.mOcsp_url, req.mIssuerName,
                    [res](OcspOutcome outcome) -> std::unique_ptr<SdlSignal> {
                        auto sent = std::make_unique<CtiLoginCheckRes>(res);
                        if (outcome == OcspOutcome::Failed)
                            sent->mResult = DirectoryResult::kRevocationFailed;
                        return sent;
                    });
}

void Directory::checkRevocation(const SdlSignal& request, const SdlX509Certificate& cert, const std::string& url,
                                const std::string& issuerName, RevocationAnswer answerOf)
{
    directoryTrace(kAlwaysMask, "OCSP Revocation Check - Start");
    const SdlProcessId self = processId(), to = request.mSenderPid;
    const SdlSignalTag tag = request.mSdlSignalTag;
    // Copies everything it needs, since both the request and these locals may be gone when a pool
    // thread runs it. It does not use the Directory object, only its id.
    const bool queued = mOcspPool->submit(cert, url, issuerName, [=](OcspOutcome outcome) {
        directoryTrace(kAlwaysMask, "OCSP Revocation Check - End");
        if (std::unique_ptr<SdlSignal> answer = answerOf(outcome)) sendFromPool(std::move(answer), self, to, tag);
    });
    if (queued) return;
    // Not queued, so the check runs here and holds up the directory's other signals until it ends.
    // Being in the process's own handler, it can answer through output.
    const OcspOutcome outcome = mChecks.ocsp_check(cert.get(), url, issuerName);
    directoryTrace(kAlwaysMask, "OCSP Revocation Check - End");
    if (std::unique_ptr<SdlSignal> answer = answerOf(outcome)) output(*answer, to, kNormalPriority);
}

void Directory::ready_CtiDbLDAPConfigNotify(SdlSignal&)
{
    directoryTrace(kEntryExitMask, "LDAP Configuration Chages - re-reading LDAP Server Details");
    IMSImpl::instance().getAuthenticationInterface().readLDAPServerDetails();
}

// Reports bad news only: the requester hears back when the check fails, and any other outcome
// makes the callback return null, which checkRevocation takes as no answer. A request without a
// certificate is dropped silently.
void Directory::ready_CtiOCSPRevocationCheck(SdlSignal& signal)
{
    auto& req = static_cast<CtiOCSPRevocationCheckReq&>(signal);
    if (!senderExists(signal, "ready_CtiOCSPRevocationCheck") || req.mThirdPartyCert.isEmpty()) return;
    checkRevocation(req, req.mThirdPartyCert, req.mOcsp_url, req.mIssuerName,
                    [](OcspOutcome outcome) -> std::unique_ptr<SdlSignal> {
                        if (outcome != OcspOutcome::Failed) return nullptr;
                        auto res = std::make_unique<CtiOCSPRevocationCheckRes>();
                        res->mResult = static_cast<int32_t>(DirectoryResult::kRevocationFailed);
                        return res;
                    });
}
