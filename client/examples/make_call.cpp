// A small Plexor client on the call model: logs in, opens two lines, calls
// from the first to the second, answers there, prints the call's states
// and hangs up.
//
//   make_call HOST PORT USER PASSWORD-FILE DEVICE1 LINE1 DEVICE2 LINE2

#include <fstream>
#include <iostream>

#include "client/CallModel.h"
#include "client/ClientObjects.h"

using namespace std::chrono_literals;

static int fail(const char* what, const plexorclient::Failure& f)
{
    std::cerr << what << ": " << f.text << (f.code ? std::string(" (") + f.name() + ")" : "") << "\n";
    return 1;
}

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

    plexorclient::Provider provider;
    provider.onCallState([](const plexorclient::ModelEvent& e) {
        std::cout << e.line->number() << ": " << plexorclient::callStateName(e.state) << "\n";
    });
    if (!provider.open(options, login)) return fail("login", provider.failure());
    auto from = provider.openLine(argv[5], argv[6]);
    auto to = provider.openLine(argv[7], argv[8]);
    if (!from || !to) return fail("open", (from ? to : from).failure());

    auto call = (*from)->dial(argv[8]);
    if (!call) return fail("dial", call.failure());
    auto ringing = (*to)->waitForCall(10s, CtiOfferingState);
    if (!ringing) return fail("ring", {plexorclient::Failure::Kind::TimedOut, 0, "the call did not reach " + std::string(argv[8])});
    if (auto answered = ringing->answer(); !answered) return fail("answer", answered.failure());
    if (!(*call)->waitFor(CtiConnectedState, 10s)) return fail("connect", {plexorclient::Failure::Kind::TimedOut, 0, "not connected"});
    if (auto dropped = (*call)->drop(); !dropped) return fail("hang up", dropped.failure());
    (*call)->waitForEnd(10s);
    std::cout << "hung up\n";
    return 0;
}
