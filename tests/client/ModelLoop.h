#pragma once
// The call model in the session's event-loop mode as a test drives it: the
// application's poll loop, and a login and a line's open through it on a
// cluster fixture (ModelCluster or one made from it).

#include <poll.h>

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

#include "client/CallModel.h"
#include "tests/client/ClientCluster.h"
#include "tests/client/SessionThreads.h"

namespace clienttest {

// The application's loop: poll on what the session wants until the
// model's deadline, then a step; until done() or the time-out.
struct Loop {
    plexorclient::Provider& p;
    int mostThreads = 0;
    std::set<std::thread::id> told;
    bool until(const std::function<bool()>& done, std::chrono::milliseconds within = kWait)
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + within;
        while (!done() && Clock::now() < end) {
            pollfd fd{p.session().descriptor(), p.session().wanted(), 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline() - Clock::now()).count();
            poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(std::clamp<long>(left, 0, 200)));
            p.step();
            mostThreads = std::max(mostThreads, sessionThreads());
        }
        return done();
    }
    // A callback that keeps the outcome and notes its thread.
    template <class T>
    plexorclient::Done<T> into(std::optional<plexorclient::Outcome<T>>& out)
    {
        return [this, &out](plexorclient::Outcome<T> o) {
            told.insert(std::this_thread::get_id());
            out.emplace(std::move(o));
        };
    }
};

template <class Cluster>
class LoopTest : public Cluster {
protected:
    using Cluster::open;
    // Started and logged in once the server listens.
    bool start(plexorclient::Provider& p, Loop& loop) { return start(p, loop, this->options()); }
    bool start(plexorclient::Provider& p, Loop& loop, const plexorclient::Options& options)
    {
        using plexorclient::Failure;
        std::optional<Failure> opened;
        const bool started = eventually([&] {
            opened.reset();
            if (p.start(options, {"ctiapp", this->mPassword}, [&](const Failure& f) { opened = f; }))
                loop.until([&] { return opened.has_value(); });
            return opened && opened->kind != Failure::Kind::Connect;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(started && opened && !*opened) << (opened ? opened->text : "no outcome") << this->output();
        return started && opened && !*opened;
    }
    // The line opened and ready once its phone has registered.
    std::shared_ptr<plexorclient::Line> open(plexorclient::Provider& p, Loop& loop, const char* device,
                                             const char* number)
    {
        using plexorclient::Failure;
        std::shared_ptr<plexorclient::Line> line;
        eventually([&] {
            std::optional<plexorclient::Outcome<std::shared_ptr<plexorclient::Line>>> r;
            p.openLine(device, number, loop.into(r));
            loop.until([&] { return r.has_value(); });
            if (!r || !*r) return r && r->failure().kind != Failure::Kind::Refused;
            if (!(**r)->ready()) return false;
            line = **r;
            return true;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        EXPECT_TRUE(line && line->ready()) << device << " " << number << this->output();
        return line;
    }
};

}  // namespace clienttest
