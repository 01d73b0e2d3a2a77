// A screen pop on the call model: opens every line of the user's phones and
// prints, for each call that rings on one, the caller's number and name, as
// an agent desktop pops the customer's record. Ends after COUNT calls (by
// default it runs until stopped).
//
//   screen_pop HOST PORT USER PASSWORD-FILE [COUNT]

#include <csignal>
#include <fstream>
#include <iostream>

#include "client/CallModel.h"

using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: screen_pop HOST PORT USER PASSWORD-FILE [COUNT]\n";
        return 2;
    }
    plexorclient::Options options;
    options.host = argv[1];
    options.port = static_cast<unsigned>(std::stoul(argv[2]));
    plexorclient::Credentials login{argv[3], ""};
    std::getline(std::ifstream(argv[4]), login.password);
    const long count = argc == 6 ? std::stol(argv[5]) : -1;

    plexorclient::Provider provider;
    if (!provider.open(options, login)) {
        std::cerr << "login: " << provider.failure().text << "\n";
        return 1;
    }
    for (const auto& device : provider.devices())
        for (const auto& number : device.lines)
            if (auto line = provider.openLine(device.name, number); !line)
                std::cerr << device.name << " " << number << ": " << line.failure().text << "\n";
    std::cout << "watching " << provider.lines().size() << " lines" << std::endl;

    // The model's events, read from its queue on this thread.
    for (long popped = 0; popped != count && provider.isOpen();) {
        const auto e = provider.nextEvent(1s);
        if (!e || e->kind != plexorclient::ModelEvent::Kind::NewCall) continue;
        if (e->state != CtiOfferingState && e->state != CtiAcceptedState) continue;
        const auto caller = e->call->parties().calling;
        std::cout << e->line->number() << " rings: " << caller.number << " " << caller.name << std::endl;
        ++popped;
    }
    return provider.isOpen() ? 0 : 1;
}
