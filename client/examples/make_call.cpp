// A small Plexor client: logs in, opens two lines, calls from the first to
// the second, answers there, prints the call's states and hangs up.
//
//   make_call HOST PORT USER PASSWORD-FILE DEVICE1 LINE1 DEVICE2 LINE2

#include <fstream>
#include <iostream>
#include <optional>

#include "client/ClientObjects.h"
#include "client/PlexorClient.h"

using namespace std::chrono_literals;

namespace {

// Opens the line with every event on; its handle, or none.
std::optional<CCtiApiLineHandle> openLine(plexorclient::Session& s, const char* device, const char* line)
{
    CCtiApiLineOpenRequest open;
    open.mDeviceName = device;
    open.mLineName = line;
#define EVERY_EVENT(flag) open.mLineEventFilter.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(EVERY_EVENT)
#undef EVERY_EVENT
    auto answer = s.call<CCtiApiLineOpenResponse>(open);
    if (!answer) {
        std::cerr << "open " << line << ": " << answer.failure().text << "\n";
        return std::nullopt;
    }
    return answer->mApiLineHandle;
}

// The next state of a call on the line, printed.
std::unique_ptr<CCtiApiObject> nextState(plexorclient::Session& s, const CCtiApiLineHandle& line)
{
    auto e = s.awaitEvent(
        [&](const CCtiApiObject& o) {
            const auto c = plexorclient::callStateOf(o);
            return c && c->line == line;
        },
        10s);
    if (e) std::cout << plexorclient::toJson(*e) << "\n";
    return e;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 9) {
        std::cerr << "usage: make_call HOST PORT USER PASSWORD-FILE DEVICE1 LINE1 DEVICE2 LINE2\n";
        return 2;
    }
    plexorclient::Options options;
    options.host = argv[1];
    options.port = static_cast<unsigned>(std::stoul(argv[2]));
    plexorclient::Credentials login{argv[3], ""};
    std::getline(std::ifstream(argv[4]), login.password);

    plexorclient::Session session;
    if (!session.open(options, login)) {
        std::cerr << "login: " << session.failure().text << "\n";
        return 1;
    }
    const auto from = openLine(session, argv[5], argv[6]);
    const auto to = openLine(session, argv[7], argv[8]);
    if (!from || !to) return 1;

    // A call needs a global call handle first.
    CCtiApiAllocateGlobalCallHandleRequest allocate;
    auto global = session.call<CCtiApiAllocateGlobalCallHandleResponse>(allocate);
    if (!global) {
        std::cerr << "global call handle: " << global.failure().text << "\n";
        return 1;
    }
    CCtiApiLineInitiateCallRequest initiate;
    initiate.mApiLineHandle = *from;
    initiate.mGlobalCallHandle = global->mGlobalCallHandle;
    initiate.mDestinationAddr = argv[8];
    if (auto made = session.call<CCtiApiLineInitiateCallResponse>(initiate); !made) {
        std::cerr << "call: 0x" << std::hex << made.failure().code << " " << made.failure().text << "\n";
        return 1;
    }
    // The called line hears the new call; answer it.
    auto offered = session.awaitEvent(
        [&](const CCtiApiObject& o) {
            const auto* n = dynamic_cast<const CCtiApiLineNewCallEvent*>(&o);
            return n && n->mApiLineHandle == *to;
        },
        10s);
    if (!offered) {
        std::cerr << "the call did not reach " << argv[8] << "\n";
        return 1;
    }
    CCtiApiLineCallAnswerRequest answer;
    answer.mApiLineHandle = *to;
    answer.mApiCallHandle = static_cast<const CCtiApiLineNewCallEvent&>(*offered).mCallHandle;
    if (auto answered = session.call<CCtiApiLineCallAnswerResponse>(answer); !answered) {
        std::cerr << "answer: " << answered.failure().text << "\n";
        return 1;
    }
    CCtiApiCallHandle call;
    while (auto e = nextState(session, *from)) {
        const auto state = plexorclient::callStateOf(*e);
        if (state->state != CtiConnectedState) continue;
        call = state->call;
        break;
    }
    CCtiApiLineCallDisconnectRequest hangup;
    hangup.mApiLineHandle = *from;
    hangup.mApiCallHandle = call;
    auto cleared = session.call<CCtiApiLineCallDisconnectResponse>(hangup);
    std::cout << (cleared ? "hung up\n" : "hang-up failed: " + cleared.failure().text + "\n");
    return cleared ? 0 : 1;
}
