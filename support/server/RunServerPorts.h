#pragma once
// The ports a test hands tools/run-server: each held free on loopback for
// this process (qbetest::freePort), so two test runs on one machine, or two
// runs of the script in one, never meet on make run's fixed ports.

#include <string>
#include <utility>
#include <vector>

#include "support/qbe/QbeLoginFrames.h"

namespace plexor::test {

struct RunServerPorts {
    unsigned tcp = qbetest::freePort();
    unsigned tls = qbetest::freePort();
    unsigned ocsp = qbetest::freePort();
    unsigned gateway = qbetest::freePort();
    unsigned node = qbetest::freePort();     // the stand-in node's link port
    unsigned nodeCti = qbetest::freePort();  // the server's, which the node dials

    // The script's settings for them.
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"PLEXOR_QBE_TCP_PORT", std::to_string(tcp)},   {"PLEXOR_QBE_TLS_PORT", std::to_string(tls)},
                {"PLEXOR_OCSP_PORT", std::to_string(ocsp)},     {"PLEXOR_GATEWAY_PORT", std::to_string(gateway)},
                {"PLEXOR_NODE_PORT", std::to_string(node)},     {"PLEXOR_NODE_CTI_PORT", std::to_string(nodeCti)}};
    }
};

}  // namespace plexor::test
