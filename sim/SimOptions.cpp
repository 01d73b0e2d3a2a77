/*
 * Turns the command line into the fields of a SimOptions object and supplies the usage and help
 * texts. The parser walks the words in pairs, an option and its value, and hands the value to
 * small helpers that check numbers, IPv4 addresses and peer descriptions. It stops at the first
 * bad word with a reason in the caller's error string, and fields set before that point keep their
 * new values. Whether the node id, address and port were given is checked only once every word has
 * been read, so options may come in any order.
 */
#include "sim/SimOptions.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/SimLoad.h"

namespace {
// Converts the whole of the text as a decimal number no greater than max. The result may be
// written even when the answer is false: with "70000" and a max of 65535, out holds 70000. Callers
// must test the return value before using it.
bool number(const char* text, unsigned long max, unsigned long& out)
{
    // Without the empty check, strtoul would give 0 for "" with end on the terminator, and an
    // empty value would pass wherever 0 is allowed, as for --shuffle.
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    // The end pointer must have reached the terminator, so "80x" is refused, as is text with no
    // digits, where strtoul leaves end at the start.
    return *end == '\0' && out <= max;
}

// True only for a dotted IPv4 address. inet_pton looks no names up, so "localhost" fails here; the
// converted address is dropped because the text itself is what gets stored.
bool numericAddress(const std::string& text)
{
    in_addr a;
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// "node,address,port[,app]"
bool peer(const char* text, SimPeer& p)
{
    std::string s(text ? text : "");
    size_t a = s.find(','), b = a == std::string::npos ? a : s.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    size_t c = s.find(',', b + 1);
    // Only app needs a starting value, kept when the fourth field is absent. Node and port are
    // read only after number() has succeeded and so has written them.
    unsigned long node, port, app = 200;
    std::string portText = s.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
    if (!number(s.substr(0, a).c_str(), 0xffffffffUL, node) || node == 0) return false;
    if (!number(portText.c_str(), 65535, port) || port == 0) return false;
    if (c != std::string::npos && (!number(s.substr(c + 1).c_str(), 0xffffffffUL, app) || app == 0)) return false;
    p.nodeId = static_cast<unsigned>(node);
    p.address = s.substr(a + 1, b - a - 1);
    p.port = static_cast<int>(port);
    p.appId = static_cast<unsigned>(app);
    // The address is checked last, when p is already filled, so on false the caller must discard
    // p. Both callers in parse do, as they append it only on success.
    return numericAddress(p.address);
}
}  // namespace

// A literal with static lifetime, which the caller must not free. It is not built from the
// branches of parse, so a new option has to be added in both places and in helpText.
const char* SimOptions::usage()
{
    return "usage: dorvane-sim --node N --address A.B.C.D --port P [--cti NODE,ADDRESS,PORT[,APP]]... "
           "[--sim-peer NODE,ADDRESS,PORT]... [--time-scale X] [--alerting S] [--app-version TEXT] [--protocol-version TEXT] [--trace on|off] [--record on|off] "
           "[--database CONNECTION|FILE] [--register phones|none|NAME[,NAME]...] [--load PAIRS,RATE,TALKMS] [--load-beat MS] [--shuffle SEED] [--help]";
}

// The limits and defaults quoted here are plain text; the checks that apply them are in parse and
// must be changed along with it.
const char* SimOptions::helpText()
{
    return "dorvane-sim: a call-control node stand-in for plexor, over a real link on loopback.\n"
           "\n"
           "Options:\n"
           "  --node N                    the node id (required)\n"
           "  --address A.B.C.D           the loopback address to listen on (required)\n"
           "  --port P                    the link port (required)\n"
           "  --cti NODE,ADDRESS,PORT[,APP]\n"
           "                              a CTI server to link to (repeatable)\n"
           "  --sim-peer NODE,ADDRESS,PORT\n"
           "                              another stand-in node, where calls to its devices ring (repeatable)\n"
           "  --time-scale X              every timer of the node runs X times as long (0 < X <= 1000)\n"
           "  --alerting S                an unanswered call is cleared after S seconds (1 to 86400),\n"
           "                              whatever --time-scale says\n"
           "  --app-version TEXT          the application version the link announces\n"
           "  --protocol-version TEXT     the link protocol version\n"
           "  --database CONNECTION|FILE  the configuration database (default: the server's own)\n"
           "  --register phones|none|NAME[,NAME]...\n"
           "                              the devices that register at start (default: phones)\n"
           "  --load PAIRS,RATE,TALKMS    calls between line pairs at RATE a second, each TALKMS long\n"
           "  --load-beat MS              the load starts and clears its calls every MS milliseconds (0 to 10;\n"
           "                              0, the default: on its 10 ms timer tick alone)\n"
           "  --shuffle SEED              answers and events of a request in an order and at a spacing\n"
           "                              that vary with SEED (0 to 4294967295), as a node may send them\n"
           "  --trace on|off              every signal traced in full (default: on)\n"
           "  --record on|off             every process keeps the signals it received, to be read back\n"
           "                              (default: on)\n"
           "  --help                      this text\n"
           "\n"
           "Models:\n"
           "  registration of the database's phones, their lines and line opens;\n"
           "  calls between lines: make, accept, answer, hold, retrieve, drop, dial, DTMF;\n"
           "  shared numbers: every appearance rings, the others watch the answered call (RemoteInUse)\n"
           "    and may take it back from hold;\n"
           "  consult and blind transfer, conference and drop party, join, direct transfer, redirect;\n"
           "    a consult holds its first call through the pending states; a transfer to a consult\n"
           "    still ringing is refused; every party hears a conference change, and its end below three;\n"
           "  forward all, busy and no answer; park and unpark, the parking line told of both;\n"
           "  pickup groups; hold reversion;\n"
           "  numbering-plan patterns of line numbers and route patterns (X, [ranges], [^...], !, .),\n"
           "    the closest match first, in the partitions the caller's calling search space reaches\n"
           "    (its line's, then its device's; a caller with neither reaches every partition);\n"
           "  overlap dialling: a number that needs more digits waits for them, each digit restarting\n"
           "    the inter-digit time (15 s, times --time-scale), then ends as an invalid number;\n"
           "  a call to an unknown number is disconnected with its cause; an unanswered call\n"
           "    is cleared after the alerting time (three minutes, times --time-scale, or --alerting);\n"
           "  Proceeding for a call routed on to another node (Ringback once it rings there), and\n"
           "    Proceeding then Progressing for a call out of the cluster by a route pattern;\n"
           "  CallWaiting for a second call to a phone talking on another (its busy trigger lets it in):\n"
           "    it rings when that call ends, and answered puts that call on hold;\n"
           "  two lines calling each other at once: the first call served rings, the other finds busy;\n"
           "  announcements, recording, monitoring and media notices;\n"
           "  calls to devices registered at another stand-in node, and orphaned calls when a link goes;\n"
           "  scripted answers (code, late, twice, never), scripted signals and registration changes;\n"
           "    a transfer or conference setup, completion or redirect scripted to fail after it was\n"
           "    accepted (the consult's far party drops; the completion ends without success; the\n"
           "    redirected call finds its destination out of order);\n"
           "  --shuffle: the answer to a request and its events in a seeded order and spacing, one\n"
           "    call's and one leg's events in their order, nothing overtaking an earlier request's;\n"
           "  a load mode.\n"
           "\n"
           "Does not model:\n"
           "  a call made from a shared number shown at its other appearances;\n"
           "  simultaneous requests on one call from two applications (served in the order they arrive);\n"
           "  the far end of a call out of the cluster (it neither answers nor hangs up);\n"
           "  the search spaces of forwards (a forward is routed by the forwarding line's);\n"
           "  media streams and codecs; trunks and gateways;\n"
           "  hunt groups and hunt lists; barge, privacy and intercom talkback;\n"
           "  extension mobility logins; call admission control, regions and locations;\n"
           "  security (authentication and encryption of calls).\n";
}

// Returns true either for a complete set of options or as soon as help is asked for, so the caller
// has to look at help before relying on the other fields. A repeated option overwrites its earlier
// value, while --cti and --sim-peer add one peer each time.
bool SimOptions::parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        // Handled before a value is looked for, because help takes none. It returns at once: later
        // words are not read and the required options are not demanded, though a bad option ahead
        // of it still fails first.
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            help = true;
            return true;
        }
        // The next word is the value whatever it looks like, so "--node --port 8002" fails as a
        // bad --node. An unknown option in last place is reported as missing its value, since this
        // test comes before the names are compared.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            error = std::string("missing value of ") + opt;
            return false;
        }
        ++i;
        unsigned long n = 0;
        if (std::strcmp(opt, "--node") == 0) {
            // The comma operator sets error first and then yields false as the return value. Zero
            // is refused because the final check reads a node id of 0 as not given.
            if (!number(value, 0xffffffffUL, n) || n == 0) return error = "bad --node", false;
            nodeId = static_cast<unsigned>(n);
        } else if (std::strcmp(opt, "--address") == 0) {
            address = value;
            if (!numericAddress(address)) return error = "bad --address", false;
        } else if (std::strcmp(opt, "--port") == 0) {
            if (!number(value, 65535, n) || n == 0) return error = "bad --port", false;
            port = static_cast<int>(n);
        } else if (std::strcmp(opt, "--cti") == 0) {
            SimPeer p;
            if (!peer(value, p)) return error = "bad --cti", false;
            peers.push_back(p);
        } else if (std::strcmp(opt, "--sim-peer") == 0) {
            SimPeer p;
            if (!peer(value, p)) return error = "bad --sim-peer", false;
            // Replaces whatever application id peer() produced, its default or a fourth field,
            // with this node's own, so peers of this kind are addressed under the same application
            // id as this node.
            p.appId = appId;
            simPeers.push_back(p);
        } else if (std::strcmp(opt, "--time-scale") == 0) {
            char* end = nullptr;
            timeScale = std::strtod(value, &end);
            // Written as !(timeScale > 0) so that "nan" is refused too: every ordered comparison
            // with NaN is false, and timeScale <= 0 would let it through. Empty text converts to 0
            // and fails the same test.
            if (*end != '\0' || !(timeScale > 0) || timeScale > 1000) return error = "bad --time-scale", false;
        } else if (std::strcmp(opt, "--alerting") == 0) {
            if (!number(value, 86400, n) || n == 0) return error = "bad --alerting", false;
            alertingSeconds = static_cast<unsigned>(n);
        } else if (std::strcmp(opt, "--app-version") == 0) {
            appVersion = value;
        } else if (std::strcmp(opt, "--protocol-version") == 0) {
            protocolVersion = value;
        } else if (std::strcmp(opt, "--database") == 0) {
            database = value;
        } else if (std::strcmp(opt, "--register") == 0) {
            registerAtStart = value;
            // Only emptiness is checked here; the value is kept as one string, with its
            // comma-separated names neither split nor looked up.
            if (registerAtStart.empty()) return error = "bad --register", false;
        } else if (std::strcmp(opt, "--load") == 0) {
            unsigned long pairs = 0, rate = 0, talk = 0;
            char tail = 0;
            // The extra %c catches trailing text: "10,5,2000" converts exactly 3 items,
            // "10,5,2000x" converts 4 and "10,5" only 2. A talk time of 0 is accepted, while pairs
            // and rate must be at least 1.
            if (std::sscanf(value, "%lu,%lu,%lu%c", &pairs, &rate, &talk, &tail) != 3 || pairs == 0 || pairs > 100000 ||
                rate == 0 || rate > 1000000 || talk > 3600000)
                return error = "bad --load", false;
            loadPairs = static_cast<unsigned>(pairs);
            loadRate = static_cast<unsigned>(rate);
            loadTalkMs = static_cast<unsigned>(talk);
        } else if (std::strcmp(opt, "--load-beat") == 0) {
            // The upper limit comes from SimLoad, but the help text spells its range out as
            // digits, so a change to the constant has to be carried there. Zero is a valid beat.
            if (!number(value, SimLoad::kLongestBeatMs, n)) return error = "bad --load-beat", false;
            loadBeatMs = static_cast<unsigned>(n);
        } else if (std::strcmp(opt, "--shuffle") == 0) {
            if (!number(value, 0xffffffffUL, n)) return error = "bad --shuffle", false;
            // A separate flag is needed because 0 is a valid seed and cannot stand for no
            // shuffling.
            shuffle = true;
            shuffleSeed = static_cast<uint32_t>(n);
        } else if (std::strcmp(opt, "--trace") == 0) {
            // Both words are compared so that anything else, "ON" or "1" included, is an error
            // rather than being taken as off.
            if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) return error = "bad --trace", false;
            trace = std::strcmp(value, "on") == 0;
        } else if (std::strcmp(opt, "--record") == 0) {
            if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) return error = "bad --record", false;
            record = std::strcmp(value, "on") == 0;
        } else {
            error = std::string("unknown option ") + opt;
            return false;
        }
    }
    // Zero and the empty string stand for not given, which works because the branches above refuse
    // them as values.
    if (nodeId == 0 || address.empty() || port == 0) return error = "--node, --address and --port are required", false;
    return true;
}
