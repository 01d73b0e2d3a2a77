#pragma once
// The command line of dorvane-sim.

#include <string>
#include <vector>

struct SimPeer {
    unsigned nodeId = 0;
    std::string address;
    int port = 0;
    unsigned appId = 200;
};

struct SimOptions {
    unsigned nodeId = 0;
    unsigned appId = 100;
    std::string address;
    int port = 0;
    std::vector<SimPeer> peers;
    // Other stand-in nodes ("--sim-peer NODE,ADDRESS,PORT"), where calls to
    // devices registered there ring.
    std::vector<SimPeer> simPeers;
    double timeScale = 1.0;
    // --alerting S: how long an unanswered call rings, unscaled; 0, the
    // default, leaves the node's alerting time times --time-scale.
    unsigned alertingSeconds = 0;
    std::string appVersion = "dorvane-sim";
    std::string protocolVersion = "plexor-link-1";
    // The configuration database: a connection string (holding '=') or an
    // SQLite file; empty: the server's own default database.
    std::string database;
    // Which devices register when the stand-in starts: "phones" (every
    // phone of the database), "none", or device names separated by ','.
    std::string registerAtStart = "phones";
    // The load mode from the start: pairs of lines, calls a second, talk time.
    unsigned loadPairs = 0;
    unsigned loadRate = 0;
    unsigned loadTalkMs = 0;
    // --load-beat MS: the load also turns every MS milliseconds (1 to 10)
    // between its 10 ms ticks; 0, the default, turns it on the ticks alone.
    unsigned loadBeatMs = 0;
    // --shuffle SEED: answers and events in an order and at a spacing the
    // seed varies; off unless given.
    bool shuffle = false;
    uint32_t shuffleSeed = 0;
    // Every signal traced in full detail, as the tests read it; off for benches.
    bool trace = true;
    // --record on|off: every process keeps what it received, for the test
    // family's read-back; off for benches, whose opens and calls would
    // grow it without end.
    bool record = true;
    // --help: the options and what the stand-in models are printed, and
    // nothing starts.
    bool help = false;

    // False, with the reason, for a missing or malformed option.
    bool parse(int argc, char** argv, std::string& error);
    static const char* usage();
    // The options one a line, then what the stand-in models and what not.
    static const char* helpText();
};
