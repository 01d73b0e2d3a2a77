#include "server/StandIns.h"

#include <iterator>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace server {
namespace {

struct StandInEntry {
    StandIn which;
    const char* name;
};

constexpr StandInEntry kStandIns[] = {
    {StandIn::DbAccess, "CTIDbAccess"},
    {StandIn::Db, "Db"},
    {StandIn::Directory, "Directory"},
    {StandIn::Manager, "Plexor"},
    {StandIn::DeviceLineMgr, "CTIDeviceLineMgr"},
    {StandIn::PickupMgr, "CTIPickupMgr"},
    {StandIn::DeviceRegManager, "CTIDeviceRegManager"},
    {StandIn::CallParkManager, "CTICallParkManager"},
};

constexpr const StandInEntry& entryOf(StandIn which)
{
    for (const StandInEntry& e : kStandIns)
        if (e.which == which) return e;
    return kStandIns[0];
}

const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

template <StandIn Which>
class StandInProcess : public SdlProcess {
public:
    StandInProcess() : SdlProcess(myType(), SdlProcessId()) { FSM(); }

    static const SdlProcessType& myType()
    {
        static SdlProcessType t =
            SdlProcessControl::createProcessType(entryOf(Which).name, sizeof(StandInProcess));
        return t;
    }

    static SdlProcessId create()
    {
        StandInProcess* p = nullptr;
        try {
            p = new StandInProcess();
        } catch (const SdlExceptionStateMachine& e) {
            if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
            return SdlProcessId();
        }
        return p->startProcess();
    }

    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, FSM(), s); }

    void StartTransition(SdlSignal&) { nextState(ready()); }

    void ready_Request(SdlSignal& s)
    {
        // An answer is never answered: two stand-ins would echo for ever.
        if (s.mSignalId == SdlProcessNE::myType.id || s.mSenderPid.isNull()) return;
        SdlProcessNE failure;
        failure.setSrcSignal(s.mSignalId, s.mSignalName);
        output(failure, s.mSenderPid, kHighPriority);
    }

private:
    static SdlStateMachine<StandInProcess>& FSM()
    {
        static SdlStateMachine<StandInProcess>* m = [] {
            typedef StandInProcess C;
            auto* f = new SdlStateMachine<C>(entryOf(Which).name, myType()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
                {ready(), kAllSignals, &C::ready_Request},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

typedef SdlProcessId (*Creator)();
constexpr Creator kCreators[] = {
    &StandInProcess<StandIn::DbAccess>::create,         &StandInProcess<StandIn::Db>::create,
    &StandInProcess<StandIn::Directory>::create,        &StandInProcess<StandIn::Manager>::create,
    &StandInProcess<StandIn::DeviceLineMgr>::create,    &StandInProcess<StandIn::PickupMgr>::create,
    &StandInProcess<StandIn::DeviceRegManager>::create, &StandInProcess<StandIn::CallParkManager>::create,
};
static_assert(std::size(kCreators) == std::size(kStandIns), "one creator per stand-in");

}  // namespace

const char* standInName(StandIn which) { return entryOf(which).name; }

SdlProcessId createStandIn(StandIn which)
{
    return kCreators[static_cast<size_t>(which)]();
}

}  // namespace server
