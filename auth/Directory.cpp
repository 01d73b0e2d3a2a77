#include "auth/Directory.h"

#include <mutex>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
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

}  // namespace

const SdlProcessType& Directory::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Directory", sizeof(Directory));
    return t;
}

Directory::Directory(const SdlProcessId& parent, DirectoryOptions options)
    : SdlThreadedProcess(myType(), parent, false), mChecks(std::move(options))
{
    FSM();
}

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
    if (mChecks.checkLogin(req, res)) output(res, req.mSenderPid, kNormalPriority);
}

void Directory::ready_CtiDbLDAPConfigNotify(SdlSignal&)
{
    directoryTrace(kEntryExitMask, "LDAP Configuration Chages - re-reading LDAP Server Details");
    IMSImpl::instance().getAuthenticationInterface().readLDAPServerDetails();
}

void Directory::ready_CtiOCSPRevocationCheck(SdlSignal& signal)
{
    auto& req = static_cast<CtiOCSPRevocationCheckReq&>(signal);
    if (!senderExists(signal, "ready_CtiOCSPRevocationCheck") || req.mThirdPartyCert.isEmpty()) return;
    directoryTrace(kAlwaysMask, "OCSP Revocation Check - Start");
    if (mChecks.ocsp_check(req.mThirdPartyCert.get(), req.mOcsp_url, req.mIssuerName) == OcspOutcome::Failed) {
        CtiOCSPRevocationCheckRes res;
        res.mResult = static_cast<int32_t>(DirectoryResult::kRevocationFailed);
        output(res, req.mSenderPid, kNormalPriority);
    }
    directoryTrace(kAlwaysMask, "OCSP Revocation Check - End");
}
