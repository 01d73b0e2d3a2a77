// --shuffle: the order of one batch by the rules a node keeps, the call
// events' keys packed by hand, and the stations' answers and events
// released in a seeded order and spacing that stays one a node can send.

#include <algorithm>
#include <map>
#include <set>

#include "sim/SimShuffle.h"
#include "tests/sim/SimCallsFixture.h"

using namespace simtest;

namespace {
SimShuffleItem item(std::vector<uint64_t> keys, bool answer = false)
{
    SimShuffleItem i;
    i.keys = std::move(keys);
    i.answer = answer;
    return i;
}

constexpr uint64_t leg(uint32_t id) { return simshuffle::kLegKey | id; }
constexpr uint64_t call(uint32_t id) { return simshuffle::kCallKey | id; }

// True when every pair the rules order comes out in that order.
bool keepsTheRules(const std::vector<SimShuffleItem>& items, const std::vector<size_t>& order)
{
    std::vector<size_t> at(items.size());
    for (size_t k = 0; k < order.size(); ++k) at[order[k]] = k;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            const SimShuffleItem &a = items[i], &b = items[j];
            if (a.answer != b.answer) continue;
            bool ordered = a.answer || a.barrier() || b.barrier();
            for (uint64_t k : a.keys) ordered = ordered || std::count(b.keys.begin(), b.keys.end(), k) > 0;
            if (ordered && at[i] > at[j]) return false;
        }
    return true;
}
}  // namespace

// Over many seeds, every order keeps what the rules order, and everything
// they leave free comes out both ways.
TEST(SimShuffleOrder, KeepsEachLegAndCallInOrderAndFreesTheRest)
{
    const struct {
        const char* name;
        std::vector<SimShuffleItem> items;
        // Pairs (i, j) that must come out both ways over the seeds.
        std::vector<std::pair<size_t, size_t>> free;
    } cases[] = {
        {"the answer goes anywhere among one call's events",
         {item({leg(1), call(7)}), item({leg(1), call(7)}), item({}, true), item({leg(2), call(7)})},
         {{0, 2}, {1, 2}, {2, 3}}},
        {"two calls interleave, a leg that moves joins them",
         {item({leg(1), call(7)}), item({leg(2), call(8)}), item({leg(1), call(7)}), item({leg(2), call(8)}),
          item({leg(3), call(8), call(7)}), item({leg(1), call(7)})},
         {{0, 1}, {1, 2}, {2, 3}}},
        {"a signal that is no call event keeps its place, the answer passes it",
         {item({leg(1), call(7)}), item({}), item({leg(2), call(8)}), item({}, true)},
         {{0, 3}, {1, 3}, {2, 3}}},
        {"an answer in parts keeps its parts in order among the events",
         {item({}, true), item({leg(1), call(7)}), item({}, true), item({leg(1), call(7)}), item({}, true)},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
    };
    for (const auto& c : cases) {
        std::set<std::pair<size_t, size_t>> seen;
        for (uint32_t seed = 0; seed < 200; ++seed) {
            std::mt19937 random(seed);
            const std::vector<size_t> order = simshuffle::order(c.items, random);
            ASSERT_EQ(order.size(), c.items.size()) << c.name;
            EXPECT_EQ(std::set<size_t>(order.begin(), order.end()).size(), c.items.size()) << c.name;
            EXPECT_TRUE(keepsTheRules(c.items, order)) << c.name << " seed " << seed;
            std::vector<size_t> at(order.size());
            for (size_t k = 0; k < order.size(); ++k) at[order[k]] = k;
            for (auto [i, j] : c.free) seen.insert(at[i] < at[j] ? std::pair(i, j) : std::pair(j, i));
        }
        for (auto [i, j] : c.free) {
            EXPECT_TRUE(seen.count({i, j})) << c.name << ": " << i << " never before " << j;
            EXPECT_TRUE(seen.count({j, i})) << c.name << ": " << j << " never before " << i;
        }
    }
}

TEST(SimShuffleOrder, CallEventsAreKeyedByTheirLegAndCall)
{
    CtiCallStateEventMsg m;
    m.callHandle = CCtiApiCallHandle(1, 0x01000005);
    m.globalCallHandle = CCtiApiGlobalCallHandle(1, 9);
    CtiCallStateNotify state(m);
    CtiGlobalCallHandleChangeNotify moved;
    moved.callHandle = CCtiApiCallHandle(1, 0x01000006);
    moved.oldGlobalCallHandle = CCtiApiGlobalCallHandle(1, 10);
    moved.newGlobalCallHandle = CCtiApiGlobalCallHandle(1, 9);
    CtiDTMFNotify digit;
    digit.callHandle = CCtiApiCallHandle(1, 0x01000007);
    digit.globalCallHandle = CCtiApiGlobalCallHandle(1, 11);
    CtiLineCallTransferStartedNotify started;
    const struct {
        const SdlSignal* signal;
        std::vector<uint64_t> keys;
    } cases[] = {
        {&state, {0x100000000ull | 0x01000005, 0x200000000ull | 9}},
        {&moved, {0x100000000ull | 0x01000006, 0x200000000ull | 10, 0x200000000ull | 9}},
        {&digit, {0x100000000ull | 0x01000007, 0x200000000ull | 11}},
        {&started, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(simshuffle::keysOf(*c.signal), c.keys) << c.signal->mSignalName;
}

namespace {
// The three lines' calls under a shuffle the test starts and stops.
class Shuffled : public Calls {
protected:
    void TearDown() override
    {
        stopShuffle();
        Calls::TearDown();
    }
    void startShuffle(uint32_t seed)
    {
        shuffle = SimShuffle::create(seed, 1.0);
        rt.drain();
    }
    void stopShuffle()
    {
        if (shuffle.isNull()) return;
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(shuffle)) p->stopProcess();
        rt.drain();
        shuffle = SdlProcessId();
    }
    // Runs the driven clock a millisecond at a time until the shuffle has
    // sent everything, noting when each signal arrived.
    void settle()
    {
        for (int ms = 0; ms < 5000; ++ms) {
            SimShuffle* s = SimShuffle::active();
            if (!s || s->pending() == 0) break;
            rt.clock.advanceMs(1);
            rt.timers.poll();
            rt.drain();
            ++mNow;
            while (mArrived.size() < manager->count()) mArrived.push_back(mNow);
        }
        while (mArrived.size() < manager->count()) mArrived.push_back(mNow);
    }
    template <class F>
    void step(F&& request)
    {
        request();
        settle();
    }

    struct Seen {
        // "<line>:<leg of the line> <event>", or the answer's name.
        std::string text;
        // The leg and the call, told apart by the order they were made in.
        std::string legKey, callKey;
        uint64_t at = 0;
    };
    // What the manager received, its handles numbered by their order of
    // making, so that runs compare.
    std::vector<Seen> seen()
    {
        std::map<uint32_t, int> legOrdinal, callOrdinal;
        const auto signals = manager->signals();
        for (const SdlSignal* s : signals) {
            for (uint64_t k : simshuffle::keysOf(*s)) {
                const uint32_t id = static_cast<uint32_t>(k);
                (k >> 32 == 1 ? legOrdinal : callOrdinal).emplace(id, 0);
            }
        }
        int n = 0;
        for (auto& [id, ord] : legOrdinal) ord = n++;
        n = 0;
        for (auto& [id, ord] : callOrdinal) ord = n++;
        std::vector<Seen> out;
        for (size_t k = 0; k < signals.size(); ++k) {
            const SdlSignal* s = signals[k];
            Seen e;
            e.text = s->mSignalName;
            e.at = k < mArrived.size() ? mArrived[k] : 0;
            const std::vector<uint64_t> keys = simshuffle::keysOf(*s);
            for (uint64_t key : keys) {
                const uint32_t id = static_cast<uint32_t>(key);
                if (key >> 32 == 1)
                    e.legKey = "leg" + std::to_string(legOrdinal[id]);
                else
                    e.callKey += "call" + std::to_string(callOrdinal[id]) + " ";
            }
            if (auto* st = s->mSignalId == CtiCallStateNotify::myType.id ? static_cast<const CtiCallStateNotify*>(s) : nullptr)
                e.text += "(" + std::to_string(st->mCallStateEvent->callState) + ")";
            out.push_back(e);
        }
        return out;
    }
    // A basic call, then a consult transfer of it, every request once the
    // node has sent what the one before caused.
    std::vector<Seen> scenario()
    {
        manager->clear();
        mArrived.clear();
        mNow = 0;
        step([&] { dial(1, "1002"); });
        step([&] { answerOn(2); });
        const CCtiApiCallHandle first = callOn(2);
        step([&] { setup<CtiLineCallTransferSetupReq>(2, "1003"); });
        step([&] { answerOn(3); });
        step([&] { complete<CtiLineCallTransferCompleteReq>(2, first); });
        step([&] { hangUp(1); });
        EXPECT_EQ(model.calls().liveCalls(), 0u);
        return seen();
    }
    static std::string orderOf(const std::vector<Seen>& v)
    {
        std::string out;
        for (const Seen& s : v) out += s.text + " " + s.legKey + " " + s.callKey + "| ";
        return out;
    }
    static std::string spacingOf(const std::vector<Seen>& v)
    {
        std::string out;
        for (const Seen& s : v) out += std::to_string(s.at) + " ";
        return out;
    }
    // The subsequence of one key's events.
    static std::vector<std::string> chain(const std::vector<Seen>& v, const std::string& key)
    {
        std::vector<std::string> out;
        for (const Seen& s : v)
            if (!key.empty() && (s.legKey == key || s.callKey.find(key + " ") != std::string::npos))
                out.push_back(s.text + " " + s.legKey);
        return out;
    }

    SdlProcessId shuffle;
    std::vector<uint64_t> mArrived;
    uint64_t mNow = 0;
};
}  // namespace

TEST_F(Shuffled, OneSeedGivesOneOrderAndSpacingAndSeedsDiffer)
{
    const std::vector<Seen> plain = scenario();
    std::map<std::string, int> orders;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        startShuffle(seed);
        const std::vector<Seen> once = scenario();
        stopShuffle();
        startShuffle(seed);
        const std::vector<Seen> again = scenario();
        stopShuffle();
        EXPECT_EQ(orderOf(once), orderOf(again)) << "seed " << seed;
        EXPECT_EQ(spacingOf(once), spacingOf(again)) << "seed " << seed;
        ++orders[orderOf(once)];
        // The same signals, however ordered.
        std::multiset<std::string> a, b;
        for (const Seen& s : plain) a.insert(s.text + s.legKey);
        for (const Seen& s : once) b.insert(s.text + s.legKey);
        EXPECT_EQ(a, b) << "seed " << seed;
        // Spaced out: the signals did not all come at once.
        EXPECT_GT(once.back().at, 0u) << "seed " << seed;
    }
    EXPECT_GE(orders.size(), 3u) << "six seeds gave only " << orders.size() << " orders";
}

// Whatever the seed, each leg's and each call's events come in the order a
// node makes them, and nothing of one request overtakes the one before.
TEST_F(Shuffled, NoSeedBreaksTheOrderOfALegOrACall)
{
    const std::vector<Seen> plain = scenario();
    std::set<std::string> keys;
    for (const Seen& s : plain) {
        if (!s.legKey.empty()) keys.insert(s.legKey);
        for (size_t at = 0; (at = s.callKey.find("call", at)) != std::string::npos; ++at)
            keys.insert(s.callKey.substr(at, s.callKey.find(' ', at) - at));
    }
    ASSERT_GE(keys.size(), 5u);
    bool answerMoved = false;
    for (uint32_t seed = 10; seed < 18; ++seed) {
        startShuffle(seed);
        const std::vector<Seen> v = scenario();
        stopShuffle();
        for (const std::string& key : keys) EXPECT_EQ(chain(v, key), chain(plain, key)) << "seed " << seed << " " << key;
        // The first request's answer is not always first.
        answerMoved = answerMoved || v.front().text != "CtiLineCallInitiateRes";
        // Requests' answers come in the order of the requests.
        std::vector<std::string> answersPlain, answersHere;
        for (const Seen& s : plain)
            if (s.text.size() > 3 && s.text.compare(s.text.size() - 3, 3, "Res") == 0) answersPlain.push_back(s.text);
        for (const Seen& s : v)
            if (s.text.size() > 3 && s.text.compare(s.text.size() - 3, 3, "Res") == 0) answersHere.push_back(s.text);
        EXPECT_EQ(answersHere, answersPlain) << "seed " << seed;
    }
    EXPECT_TRUE(answerMoved);
}
