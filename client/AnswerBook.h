#pragma once
// The answers a session waits for, by request id. An answer is kept only
// for a request still waiting for it: a second answer to one request, one
// that comes after its request's wait ended, or one under an id never sent
// is a stray, counted and dropped, so nothing piles up unread.
// Not locked: the session holds its own lock around it.

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "CtiInterface/CtiApiObject.h"

namespace plexorclient {

class AnswerBook {
public:
    // A request under the id is sent and waits for its answer.
    void expect(uint32_t id) { mWaiting.insert(id); }
    // An answer from the server; false when it is a stray.
    bool deliver(uint32_t id, std::unique_ptr<CCtiApiObject> answer)
    {
        if (!mWaiting.count(id) || mAnswers.count(id)) {
            ++mStrays;
            return false;
        }
        mAnswers[id] = std::move(answer);
        return true;
    }
    bool answered(uint32_t id) const { return mAnswers.count(id) != 0; }
    // A request under the id waits and has no answer yet.
    bool waiting(uint32_t id) const { return mWaiting.count(id) != 0 && !mAnswers.count(id); }
    // The wait for the id ends: its answer, or null when none came.
    std::unique_ptr<CCtiApiObject> take(uint32_t id)
    {
        mWaiting.erase(id);
        const auto it = mAnswers.find(id);
        if (it == mAnswers.end()) return nullptr;
        std::unique_ptr<CCtiApiObject> answer = std::move(it->second);
        mAnswers.erase(it);
        return answer;
    }
    uint64_t strays() const { return mStrays; }

private:
    std::set<uint32_t> mWaiting;
    std::map<uint32_t, std::unique_ptr<CCtiApiObject>> mAnswers;
    uint64_t mStrays = 0;
};

}  // namespace plexorclient
