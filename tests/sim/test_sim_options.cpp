// dorvane-sim's command line: what it takes and what it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimOptions.h"

namespace {
// Runs argument lists through SimOptions::parse and checks either the fields it filled in or the
// exact error text. The helper puts a program name in front, as a real command line has, and
// passes pointers into its own copy of the strings, which lasts until it returns. Most tests start
// from kNode, the three required options, and append what they are about.
bool parse(std::vector<std::string> args, SimOptions& options, std::string& error)
{
    args.insert(args.begin(), "dorvane-sim");
    // Built only after the program name is in place, because inserting into args moves the strings
    // and would leave earlier pointers dangling.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return options.parse(static_cast<int>(argv.size()), argv.data(), error);
}

const std::vector<std::string> kNode = {"--node", "2", "--address", "127.0.0.2", "--port", "4000"};
}  // namespace

TEST(SimOptions, TakesTheNodePeersAndTraceSwitch)
{
    SimOptions o;
    std::string error;
    auto args = kNode;
    // The seed 4294967295 is the largest 32-bit value; the refusals below include the next number
    // up. The three figures of --load are pairs, rate and talk time in milliseconds, in that
    // order.
    args.insert(args.end(), {"--cti", "1,127.0.0.1,2555,201", "--trace", "off", "--record", "off", "--time-scale", "0.5", "--alerting", "600", "--database",
                             "/tmp/x.sqlite", "--register", "SEP1,SEP2", "--load", "4,20,300", "--load-beat", "1", "--shuffle", "4294967295"});
    ASSERT_TRUE(parse(args, o, error)) << error;
    EXPECT_EQ(o.nodeId, 2u);
    EXPECT_EQ(o.address, "127.0.0.2");
    EXPECT_EQ(o.port, 4000);
    ASSERT_EQ(o.peers.size(), 1u);
    EXPECT_EQ(o.peers[0].nodeId, 1u);
    EXPECT_EQ(o.peers[0].port, 2555);
    EXPECT_EQ(o.peers[0].appId, 201u);
    EXPECT_FALSE(o.trace);
    EXPECT_FALSE(o.record);
    EXPECT_DOUBLE_EQ(o.timeScale, 0.5);
    EXPECT_EQ(o.alertingSeconds, 600u);
    EXPECT_EQ(o.database, "/tmp/x.sqlite");
    EXPECT_EQ(o.registerAtStart, "SEP1,SEP2");
    EXPECT_EQ(o.loadPairs, 4u);
    EXPECT_EQ(o.loadRate, 20u);
    EXPECT_EQ(o.loadTalkMs, 300u);
    EXPECT_EQ(o.loadBeatMs, 1u);
    EXPECT_TRUE(o.shuffle);
    EXPECT_EQ(o.shuffleSeed, 4294967295u);

    // A second object parsed from the required options alone shows the defaults.
    SimOptions d;
    ASSERT_TRUE(parse(kNode, d, error)) << error;
    EXPECT_TRUE(d.trace);
    EXPECT_TRUE(d.record);
    EXPECT_EQ(d.database, "");
    EXPECT_EQ(d.registerAtStart, "phones");
    EXPECT_TRUE(d.peers.empty());
    EXPECT_FALSE(d.shuffle);
    EXPECT_EQ(d.loadBeatMs, 0u);
    EXPECT_EQ(d.alertingSeconds, 0u);
}

TEST(SimOptions, RefusesMalformedValuesWithTheirReason)
{
    // Each extra is appended to a command line that is valid without it, so the error can only
    // come from the extra. That also means a repeated option such as --port is still checked the
    // second time. Several values lie just past a limit or are only partly numeric: 4294967296
    // does not fit in 32 bits, and 100x begins as a number but does not end as one.
    const struct {
        std::vector<std::string> extra;
        const char* error;
    } cases[] = {
        {{"--trace", "maybe"}, "bad --trace"},
        {{"--trace"}, "missing value of --trace"},
        {{"--record", "no"}, "bad --record"},
        {{"--port", "70000"}, "bad --port"},
        {{"--address", "localhost"}, "bad --address"},
        {{"--cti", "1,127.0.0.1"}, "bad --cti"},
        {{"--cti", "0,127.0.0.1,2555"}, "bad --cti"},
        {{"--time-scale", "0"}, "bad --time-scale"},
        {{"--alerting", "0"}, "bad --alerting"},
        {{"--alerting", "86401"}, "bad --alerting"},
        {{"--alerting", "long"}, "bad --alerting"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--register", ""}, "bad --register"},
        {{"--load", "2,10"}, "bad --load"},
        {{"--load", "0,10,100"}, "bad --load"},
        {{"--load", "2,10,100x"}, "bad --load"},
        {{"--load-beat", "11"}, "bad --load-beat"},
        {{"--load-beat", "fast"}, "bad --load-beat"},
        {{"--shuffle", "4294967296"}, "bad --shuffle"},
        {{"--shuffle", "-1"}, "bad --shuffle"},
        {{"--shuffle", "seven"}, "bad --shuffle"},
    };
    for (const auto& c : cases) {
        SimOptions o;
        std::string error;
        // A bare --trace comes last in the list, so there is nothing after it that could be taken
        // for its value.
        auto args = kNode;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_FALSE(parse(args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    SimOptions o;
    std::string error;
    // Goes without kNode: one of the three required options is given, and the message still names
    // all three.
    EXPECT_FALSE(parse({"--node", "2"}, o, error));
    EXPECT_EQ(error, "--node, --address and --port are required");
}

// --help stands alone: nothing else is required, and the text names every
// option and says what the stand-in models and what it does not.
TEST(SimOptions, HelpListsEveryOptionAndWhatIsModelled)
{
    SimOptions o;
    std::string error;
    // The last list has --node but no address or port, which is refused without --help, so asking
    // for help must lift the check for required options.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                                                 std::vector<std::string>{"--node", "2", "--help"}}) {
        SimOptions h;
        ASSERT_TRUE(parse(args, h, error)) << error;
        EXPECT_TRUE(h.help);
    }
    // This object was never parsed, so it shows that help is off by default.
    EXPECT_FALSE(o.help);
    const std::string text = SimOptions::helpText();
    for (const char* option : {"--node", "--address", "--port", "--cti", "--sim-peer", "--time-scale", "--alerting", "--app-version",
                               "--protocol-version", "--database", "--register", "--load", "--shuffle", "--trace", "--record", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // The two headings cut out the part that lists what is modelled. A behaviour named only under
    // the second heading does not satisfy the check below. Both positions are asserted first,
    // since substr() throws when it starts at npos.
    const size_t models = text.find("\nModels:\n"), notModelled = text.find("\nDoes not model:\n");
    ASSERT_NE(models, std::string::npos);
    ASSERT_NE(notModelled, std::string::npos);
    // What a node does that the server must cope with is listed as modelled.
    const std::string modelled = text.substr(models, notModelled - models);
    for (const char* behaviour : {"RemoteInUse", "pending states", "calling search space", "overlap dialling",
                                  "Proceeding", "Progressing", "CallWaiting", "at once", "fail after", "--shuffle"})
        EXPECT_NE(modelled.find(behaviour), std::string::npos) << behaviour;
    // The usage line names every option of the text too.
    const std::string usage = SimOptions::usage();
    for (const char* option : {"--node", "--sim-peer", "--load", "--shuffle", "--trace", "--record", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}
