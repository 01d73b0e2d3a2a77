// The session's state table as a reader lists it: per state, each signal,
// what the session does with it and the file whose rows say so. The rows
// stay beside their handlers; each file that adds rows names itself.

#include <algorithm>
#include <cstring>

#include "server/session/CTIHandler.h"

namespace {

// The part of a source path from the tree's root on ("server/...").
std::string fromRoot(const char* path)
{
    if (!path) return "";
    const char* root = std::strstr(path, "server/");
    return root ? root : path;
}

}  // namespace

std::vector<CTIHandler::ListedRow> CTIHandler::listStateTable()
{
    typedef SdlStateMachine<CTIHandler>::Handler Handler;
    const SdlState* order[] = {&SdlState::start,   &started(),        &init_complete_await_provopen(),
                               &waiting(),         &init_complete_await_auth(), &authenticating(),
                               &verifying(),       &initializing(),   &ready(),
                               &shutdown(),        &shutting_down(),  &SdlState::star};
    // The handlers many rows share, by what they do.
    const struct {
        Handler handler;
        const char* does;
    } shared[] = {
        {static_cast<Handler>(static_cast<void (SdlProcessBase::*)(SdlSignal&)>(&SdlProcessBase::saveSignal)), "saved"},
        {static_cast<Handler>(&SdlProcessBase::consumeSignal), "dropped"},
        {&CTIHandler::ready_passOnRequest, "passed on to its manager"},
        {&CTIHandler::ready_deviceSignal, "a device notice to the client"},
        {&CTIHandler::ignoreSignal, "ignored"},
        {&CTIHandler::IncorrectStateResponse, "refused: not in this state"},
        {&CTIHandler::failProviderOpenRequest, "refused: provider already opening"},
        {&CTIHandler::login_timedOut, "the login timed out"},
    };
    struct Keyed {
        size_t rank;
        ListedRow row;
    };
    std::vector<Keyed> keyed;
    FSM().forEachRow([&](uint32_t stateId, uint32_t signalId, const SdlStateMachine<CTIHandler>::Transition& t,
                         const char* origin) {
        ListedRow row;
        size_t rank = std::size(order);
        for (size_t i = 0; i < std::size(order); ++i)
            if (order[i]->id() == stateId) rank = i;
        row.state = SdlState::nameForId(stateId);
        row.signal = signalId == kAllSignals ? "(every other signal)" : SdlSignalType::getSignalName(signalId);
        row.does = "handled";
        for (const auto& s : shared)
            if (s.handler == t.handler) row.does = s.does;
        if (t.next.id() != SdlState::thisState.id()) row.next = t.next.name();
        row.where = fromRoot(origin);
        keyed.push_back({rank, row});
    });
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        // Each state's catch-all row last.
        const bool aAll = a.row.signal[0] == '(', bAll = b.row.signal[0] == '(';
        if (aAll != bAll) return bAll;
        return a.row.signal < b.row.signal;
    });
    std::vector<ListedRow> rows;
    for (Keyed& k : keyed) rows.push_back(std::move(k.row));
    return rows;
}
