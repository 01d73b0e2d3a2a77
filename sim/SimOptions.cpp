#include "sim/SimOptions.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool number(const char* text, unsigned long max, unsigned long& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return *end == '\0' && out <= max;
}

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
    unsigned long node, port, app = 200;
    std::string portText = s.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
    if (!number(s.substr(0, a).c_str(), 0xffffffffUL, node) || node == 0) return false;
    if (!number(portText.c_str(), 65535, port) || port == 0) return false;
    if (c != std::string::npos && (!number(s.substr(c + 1).c_str(), 0xffffffffUL, app) || app == 0)) return false;
    p.nodeId = static_cast<unsigned>(node);
    p.address = s.substr(a + 1, b - a - 1);
    p.port = static_cast<int>(port);
    p.appId = static_cast<unsigned>(app);
    return numericAddress(p.address);
}
}  // namespace

const char* SimOptions::usage()
{
    return "usage: dorvane-sim --node N --address A.B.C.D --port P [--cti NODE,ADDRESS,PORT[,APP]]... "
           "[--sim-peer NODE,ADDRESS,PORT]... [--time-scale X] [--app-version TEXT] [--protocol-version TEXT] [--trace on|off] "
           "[--database CONNECTION|FILE] [--register phones|none|NAME[,NAME]...] [--load PAIRS,RATE,TALKMS]";
}

bool SimOptions::parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            error = std::string("missing value of ") + opt;
            return false;
        }
        ++i;
        unsigned long n = 0;
        if (std::strcmp(opt, "--node") == 0) {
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
            p.appId = appId;
            simPeers.push_back(p);
        } else if (std::strcmp(opt, "--time-scale") == 0) {
            char* end = nullptr;
            timeScale = std::strtod(value, &end);
            if (*end != '\0' || !(timeScale > 0) || timeScale > 1000) return error = "bad --time-scale", false;
        } else if (std::strcmp(opt, "--app-version") == 0) {
            appVersion = value;
        } else if (std::strcmp(opt, "--protocol-version") == 0) {
            protocolVersion = value;
        } else if (std::strcmp(opt, "--database") == 0) {
            database = value;
        } else if (std::strcmp(opt, "--register") == 0) {
            registerAtStart = value;
            if (registerAtStart.empty()) return error = "bad --register", false;
        } else if (std::strcmp(opt, "--load") == 0) {
            unsigned long pairs = 0, rate = 0, talk = 0;
            char tail = 0;
            if (std::sscanf(value, "%lu,%lu,%lu%c", &pairs, &rate, &talk, &tail) != 3 || pairs == 0 || pairs > 100000 ||
                rate == 0 || rate > 1000000 || talk > 3600000)
                return error = "bad --load", false;
            loadPairs = static_cast<unsigned>(pairs);
            loadRate = static_cast<unsigned>(rate);
            loadTalkMs = static_cast<unsigned>(talk);
        } else if (std::strcmp(opt, "--trace") == 0) {
            if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) return error = "bad --trace", false;
            trace = std::strcmp(value, "on") == 0;
        } else {
            error = std::string("unknown option ") + opt;
            return false;
        }
    }
    if (nodeId == 0 || address.empty() || port == 0) return error = "--node, --address and --port are required", false;
    return true;
}
