// A handler handing on the signal it handles: the signal itself goes to the
// last receiver once the handler returns, every other receiver gets a copy
// as it stood when sent, and each object is freed once (the sanitizers see
// a second free or a read of a freed one).

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/Sdl/TestProcesses.h"

namespace {

// A TSigA that counts its copies and the objects alive.
class HandedSig : public TSigA {
public:
    HandedSig() { ++alive; }
    HandedSig(const HandedSig& o) : TSigA(o) { ++alive; }
    ~HandedSig() override { --alive; }
    SdlSignal* createCopy() const override
    {
        ++copies;
        return new HandedSig(*this);
    }
    static inline int alive = 0;
    static inline int copies = 0;
};

enum class Send { copy, handOn, handOnOther };

struct Step {
    int value;   // written into the handled signal before the send
    Send how;
    int to;      // which receiver
};

struct HandOnCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::vector<std::string>> heard;   // by each receiver, after its start
    int copies;
    const char* handlerSaw;   // the handler's own reading of the signal at its end
};

// A recorder whose handler makes a case's sends, three receivers, and the
// handled signal sent to it.
struct HandOnRun : RecorderRun {
    HandOnRun()
    {
        for (int i = 0; i < 3; ++i) {
            receivers.push_back(new Recorder());
            ids.push_back(receivers.back()->startProcess());
        }
        rt.drain();
    }
    ~HandOnRun()
    {
        for (Recorder* r : receivers) r->stopProcess();
        rt.drain();
    }
    void sendAll(TSigA& a, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            a.value = s.value;
            if (s.how == Send::copy) {
                p->output(a, ids[s.to]);
            } else if (s.how == Send::handOn) {
                p->handOn(a, ids[s.to]);
            } else {
                HandedSig other;
                other.value = s.value + 1;
                p->handOn(other, ids[s.to]);
            }
        }
    }
    void deliver(int value)
    {
        auto* handled = new HandedSig();
        handled->value = value;
        handled->mSenderPid = pid;
        handled->mDestinationPid = pid;
        rt.router.enqueueSignal(handled);
        rt.drain();
    }
    void expectHeard(const HandOnCase& c)
    {
        for (size_t i = 0; i < receivers.size(); ++i) {
            std::vector<std::string> expect = {"Start"};
            expect.insert(expect.end(), c.heard[i].begin(), c.heard[i].end());
            EXPECT_EQ(receivers[i]->seen, expect) << "receiver " << i;
        }
        EXPECT_EQ(HandedSig::copies, c.copies);
    }

    std::vector<Recorder*> receivers;
    std::vector<SdlProcessId> ids;
};

}  // namespace

TEST(SdlProcessHandOn, TheLastReceiverGetsTheSignalItselfAndEveryOtherACopyAsItStood)
{
    const HandOnCase cases[] = {
        {"one receiver", {{7, Send::handOn, 0}}, {{"readyA:7"}, {}, {}}, 0, "readyA:7"},
        {"copies, then the last handed on",
         {{10, Send::copy, 0}, {11, Send::copy, 1}, {12, Send::handOn, 2}},
         {{"readyA:10"}, {"readyA:11"}, {"readyA:12"}},
         2,
         "readyA:12"},
        // The second hand-on goes as a copy at once; the first takes the
        // signal as it stands when the handler returns.
        {"handed on twice",
         {{20, Send::handOn, 0}, {21, Send::handOn, 1}},
         {{"readyA:21"}, {"readyA:21"}, {}},
         1,
         "readyA:21"},
        // Only the signal being handled is handed on; another goes as a copy
        // and the handled one is freed by the runtime.
        {"another signal", {{30, Send::handOnOther, 1}}, {{}, {"readyA:31"}, {}}, 1, "readyA:30"},
        {"nothing sent", {}, {{}, {}, {}}, 0, "readyA:1"},
    };
    for (const HandOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandedSig::copies = 0;
        {
            HandOnRun run;
            run.p->handlingA = [&](TSigA& a) { run.sendAll(a, c.steps); };
            run.deliver(1);

            ASSERT_FALSE(run.p->seen.empty());
            EXPECT_EQ(run.p->seen.back(), c.handlerSaw);
            run.expectHeard(c);
            // Every receiver's signal carries the handled one's tag.
            for (Recorder* r : run.receivers)
                for (size_t k = 1; k < r->seen.size(); ++k) EXPECT_EQ(r->tags[k], run.p->tags.back());
        }
        EXPECT_EQ(HandedSig::alive, 0);
    }
}

// A handler that throws after its sends: what it handed on still goes, as a
// copy would have, once and to its last receiver; the signal is freed once,
// and the process takes its next signal as usual.
TEST(SdlProcessHandOn, WhatAHandlerHandedOnBeforeItThrewStillGoesOnce)
{
    // The handler's own reading is not noted: it threw first.
    const HandOnCase cases[] = {
        {"handed on, then threw", {{5, Send::handOn, 0}}, {{"readyA:5"}, {}, {}}, 0, ""},
        {"handed on twice, then threw", {{6, Send::handOn, 0}, {7, Send::handOn, 1}}, {{"readyA:7"}, {"readyA:7"}, {}}, 1, ""},
        {"copied, then threw", {{8, Send::copy, 2}}, {{}, {}, {"readyA:8"}}, 1, ""},
        {"nothing sent, then threw", {}, {{}, {}, {}}, 0, ""},
    };
    for (const HandOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandedSig::copies = 0;
        {
            HandOnRun run;
            bool throwing = true;
            run.p->handlingA = [&](TSigA& a) {
                if (!throwing) return;
                run.sendAll(a, c.steps);
                throw std::runtime_error("handler gave up");
            };
            run.deliver(1);
            run.expectHeard(c);

            // The next signal is handled, and freed, as any other.
            throwing = false;
            run.deliver(2);
            EXPECT_EQ(run.p->seen.back(), "readyA:2");
        }
        EXPECT_EQ(HandedSig::alive, 0);
    }
}
