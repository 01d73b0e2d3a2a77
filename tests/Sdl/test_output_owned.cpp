#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "tests/Sdl/TestProcesses.h"

namespace {
// Counts the objects alive of the signal that holds it, copies included.
struct Alive {
    Alive() { ++count; }
    Alive(const Alive&) { ++count; }
    Alive& operator=(const Alive&) = default;
    ~Alive() { --count; }
    static inline int count = 0;
};

// A TSigA to its receivers.
class TCounted : public SdlSignal {
public:
    TCounted() : SdlSignal(TSigA::myType) {}
    explicit TCounted(SdlToSend toSend) : SdlSignal(TSigA::myType, toSend) {}
    SdlSignal* createCopy() const override { return new TCounted(*this); }
    Alive alive;
};

// A line with its numbers (times, ids, tags) blanked and its padding closed up.
std::string blanked(const std::string& line)
{
    std::string text;
    for (char c : line) {
        const char shown = std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
        if ((shown == '#' || shown == ' ') && !text.empty() && text.back() == shown) continue;
        text += shown;
    }
    return text;
}

std::vector<std::string> textsSince(RecordingLog& log, size_t mark)
{
    std::vector<std::string> out;
    const std::vector<std::string> all = log.lines();
    for (size_t i = mark; i < all.size(); ++i) out.push_back(blanked(all[i]));
    return out;
}

// What one send showed: the sender's record, the lines logged, what was left queued.
struct Outcome {
    std::vector<std::string> seen;
    std::vector<uint32_t> tags;
    std::vector<std::string> lines;
    int32_t queued = 0;
};

enum class Path { copied, handedOver, madeToSend };

void send(Recorder& from, const SdlProcessId& to, SignalPriority priority, Path path)
{
    if (path == Path::copied) {
        TCounted s;
        from.output(s, to, priority);
    } else if (path == Path::handedOver) {
        from.outputOwned(std::make_unique<TCounted>(), to, priority);
    } else {
        // Made in the block a signal of its class just left, whose header
        // the send must write over whole.
        {
            auto left = std::make_unique<TCounted>();
            left->mSenderPid = SdlProcessId(9, 9, 9, 9);
            left->mDestinationPid = SdlProcessId(8, 8, 8, 8);
            left->mSdlSignalTag.tagId = 77;
            left->mSdlSignalTag.pid = SdlProcessId(7, 7, 7, 7);
            left->mSdlSignalTag.setUserInfo1("left over");
            left->mSdlSignalTag.setUserInfo2("left over");
        }
        from.outputOwned(Recorder::signalToSend<TCounted>(), to, priority);
    }
}

Outcome sendOnce(const SdlProcessId& to, SignalPriority priority, Path path)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    const SdlProcessId destination = to.isNull() ? pid : to;
    const size_t mark = rt.log.lines().size();
    send(*p, destination, priority, path);
    Outcome o;
    o.queued = rt.queued();
    rt.drain();
    o.seen = p->seen;
    o.tags = p->tags;
    o.lines = textsSince(rt.log, mark);
    return o;
}
}  // namespace

// A signal handed over goes the way of a copied one: the same stamping and
// tag, the same lines, the same answer to a missing or unaddressable
// destination; and it is freed once, by whoever ends its way. So does one
// made to be sent, whose header the send alone writes.
TEST(SdlProcessOutput, HandedOverSignalGoesTheWayOfACopiedOne)
{
    const SdlProcessId self;   // null: the sender itself
    const struct {
        const char* name;
        SdlProcessId to;
        SignalPriority priority;
        std::vector<std::string> seen;   // after the start
        const char* logged;
    } cases[] = {
        {"to itself", self, kNormalPriority, {"readyA"}, nullptr},
        {"to itself, high", self, kHighPriority, {"readyA"}, nullptr},
        {"missing process", SdlProcessId(1, 200, Recorder::type()->sdlProcessNumber, 0xFFFFFF00u), kNormalPriority,
         {"NE:TSigA"}, "Destination process does not exist"},
        {"no application", SdlProcessId(1, 0, 7, 1), kNormalPriority, {}, "Destination NodeId or AppId == 0"},
        {"no node", SdlProcessId(0, 200, 7, 1), kLowPriority, {}, "Destination NodeId or AppId == 0"},
        {"other node", SdlProcessId(3, 200, 7, 1), kNormalPriority, {}, "Remote SdlLink not active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome copied = sendOnce(c.to, c.priority, Path::copied);
        ASSERT_EQ(Alive::count, 0);
        const Outcome handed = sendOnce(c.to, c.priority, Path::handedOver);
        ASSERT_EQ(Alive::count, 0);
        const Outcome made = sendOnce(c.to, c.priority, Path::madeToSend);
        ASSERT_EQ(Alive::count, 0);
        EXPECT_EQ(made.seen, handed.seen);
        EXPECT_EQ(made.tags, handed.tags);
        EXPECT_EQ(made.queued, handed.queued);
        EXPECT_EQ(made.lines, handed.lines);

        std::vector<std::string> expect = {"Start"};
        expect.insert(expect.end(), c.seen.begin(), c.seen.end());
        EXPECT_EQ(handed.seen, expect);
        EXPECT_EQ(copied.seen, expect);
        EXPECT_EQ(handed.tags, copied.tags);
        EXPECT_EQ(handed.queued, copied.queued);
        EXPECT_FALSE(handed.lines.empty());
        EXPECT_EQ(handed.lines, copied.lines);
        if (c.logged) {
            int found = 0;
            for (const std::string& l : handed.lines) found += l.find(blanked(c.logged)) != std::string::npos;
            EXPECT_EQ(found, 1) << c.logged;
        }
    }
}

// Sent from a handler, a handed-over signal carries the tag of the signal
// being handled and its sender's id, as a copied one does.
TEST(SdlProcessOutput, HandedOverSignalIsStampedWithSenderPriorityAndTag)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    rt.router.stop();
    auto s = std::make_unique<TCounted>();
    s->mSenderPid = SdlProcessId(9, 9, 9, 9);
    s->mSdlSignalTag.tagId = 0;
    SdlSignal* raw = s.get();
    p->outputOwned(std::move(s), pid, kLowestPriority);
    ASSERT_EQ(rt.router.queue().size(kLowestPriority), 1);
    SdlQueueSizes sizes;
    SdlSignal* queued = rt.router.queue().getSignalFromAQueue(sizes);
    EXPECT_EQ(queued, raw);   // the very object, not a copy
    EXPECT_EQ(Alive::count, 1);
    EXPECT_EQ(queued->mSenderPid, pid);
    EXPECT_EQ(queued->mDestinationPid, pid);
    EXPECT_EQ(queued->mPriority, kLowestPriority);
    EXPECT_NE(queued->mSdlSignalTag.tagId, 0u);
    EXPECT_EQ(queued->mSdlSignalTag.pid, pid);
    delete queued;
    EXPECT_EQ(Alive::count, 0);

    // A destination that is a field of the signal itself still holds.
    auto reply = std::make_unique<TCounted>();
    reply->mSenderPid = pid;
    const SdlProcessId& to = reply->mSenderPid;
    p->outputOwned(std::move(reply), to);
    EXPECT_EQ(rt.router.queue().size(kNormalPriority), 1);
    rt.drain();
    EXPECT_EQ(p->seen.back(), "readyA");

    // Nothing handed over: traced, nothing queued.
    p->outputOwned(nullptr, pid);
    EXPECT_EQ(rt.queued(), 0);
    EXPECT_EQ(rt.log.count("NULL signal handed to output"), 1);
}

// A full ring refuses a handed-over signal as it does a copied one, and
// frees it once.
TEST(SdlProcessOutput, FullRingRefusesHandedOverSignalsAndFreesThem)
{
    RecorderRun run;
    auto& [rt, p, pid] = run;
    TSigA filler;
    filler.mDestinationPid = pid;
    filler.mPriority = kLazyPriority;
    for (uint32_t i = 0; i < SdlMsgQueueCirc::kSlots - 1; ++i) rt.router.enqueueSignal(filler.createCopy());
    ASSERT_EQ(rt.router.queue().size(kLazyPriority), static_cast<int32_t>(SdlMsgQueueCirc::kSlots - 1));

    size_t mark = rt.log.lines().size();
    send(*p, pid, kLazyPriority, Path::copied);
    const std::vector<std::string> copied = textsSince(rt.log, mark);
    EXPECT_EQ(Alive::count, 0);
    mark = rt.log.lines().size();
    send(*p, pid, kLazyPriority, Path::handedOver);
    const std::vector<std::string> handed = textsSince(rt.log, mark);
    EXPECT_EQ(Alive::count, 0);

    EXPECT_EQ(rt.router.queue().refused(), 2u);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_NE(handed[0].find("Signal queue full at priority #: signal refused"), std::string::npos);
    EXPECT_EQ(handed, copied);
    sdlRuntime().trace().on = false;   // the fillers need no trace
    rt.drain();
    traceEverySignal();
}
