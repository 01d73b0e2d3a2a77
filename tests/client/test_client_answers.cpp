// The session's answers by request id: one answer reaches the request
// waiting for it; every other answer is a stray, counted and dropped.

#include <gtest/gtest.h>

#include "CtiInterface/CtiApiObjects.h"
#include "client/AnswerBook.h"

namespace {

using plexorclient::AnswerBook;

// One step of a session's life with its answers.
struct Step {
    enum Kind { Expect, Deliver, Take } kind;
    uint32_t id;
    bool kept = true;   // Deliver: taken as the answer; Take: an answer is there
};

std::unique_ptr<CCtiApiObject> answerTo(uint32_t id)
{
    auto a = std::make_unique<CCtiApiLineCallHoldResponse>();
    a->mApiRequestID = id;
    return a;
}

TEST(SessionAnswers, OnlyTheFirstAnswerToAWaitingRequestIsKept)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint64_t strays;
    };
    const Case cases[] = {
        {"answered once", {{Step::Expect, 4}, {Step::Deliver, 4}, {Step::Take, 4}}, 0},
        {"answered twice before the wait took it",
         {{Step::Expect, 4}, {Step::Deliver, 4}, {Step::Deliver, 4, false}, {Step::Take, 4}}, 1},
        {"answered again after the wait took it",
         {{Step::Expect, 4}, {Step::Deliver, 4}, {Step::Take, 4}, {Step::Deliver, 4, false}}, 1},
        {"answered after its wait timed out",
         {{Step::Expect, 4}, {Step::Take, 4, false}, {Step::Deliver, 4, false}, {Step::Take, 4, false}}, 1},
        {"an id never sent", {{Step::Expect, 4}, {Step::Deliver, 5, false}, {Step::Take, 5, false}}, 1},
        {"two requests answered out of order",
         {{Step::Expect, 4}, {Step::Expect, 5}, {Step::Deliver, 5}, {Step::Deliver, 4}, {Step::Take, 4},
          {Step::Take, 5}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerBook answers;
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Expect: answers.expect(s.id); break;
            case Step::Deliver: EXPECT_EQ(answers.deliver(s.id, answerTo(s.id)), s.kept) << "deliver " << s.id; break;
            case Step::Take: {
                const auto got = answers.take(s.id);
                EXPECT_EQ(got != nullptr, s.kept) << "take " << s.id;
                if (got) { EXPECT_EQ(static_cast<const CCtiApiObject_Response&>(*got).mApiRequestID, s.id); }
                EXPECT_FALSE(answers.answered(s.id));
                break;
            }
            }
        }
        EXPECT_EQ(answers.strays(), c.strays);
    }
}

}  // namespace
