// The call model in the session's event-loop mode: requests sent with
// callbacks, the user's devices listed by a chain of them, and a line's
// open told once its calls are listed, all at the loop's steps. With the
// session's own thread the same chains run at once, one request after the
// other.

#include <deque>

#include "client/CallModelCore.h"

namespace plexorclient {

namespace {

// The device enumeration's group of the devices the user controls.
constexpr uint32_t kControllableDevices = 1;
constexpr uint32_t kPage = 100;

// The user's devices and then each one's lines, request by request. Each
// answer runs the next step; with the session's own thread the answers come
// at once, so the steps run one after the other from a queue, not nested.
class Listing : public std::enable_shared_from_this<Listing> {
public:
    Listing(CallModel& model, std::function<void()> done) : mModel(model), mDone(std::move(done)) {}

    void begin()
    {
        CCtiApiProviderGetDeviceInfoRequest list;
        list.mDeviceGroup = kControllableDevices;
        mModel.ask<CCtiApiProviderGetDeviceInfoResponse>(list, [self = shared_from_this()](auto opened) {
            if (!opened) return self->then([self] { self->finish(false); });
            self->mEnum = opened->mEnumHandle;
            self->then([self] { self->devicePage(); });
        });
    }

private:
    void devicePage()
    {
        CCtiApiGetDeviceInfoFetchRequest fetch;
        fetch.mEnumHandle = mEnum;
        fetch.mMaxDevicesInResponse = kPage;
        mModel.ask<CCtiApiGetDeviceInfoFetchResponse>(fetch, [self = shared_from_this()](auto page) {
            bool more = false;
            if (page) {
                for (uint32_t i = 0; i < page->mDeviceCnt && i < std::size(page->m_apiDeviceInfo); ++i)
                    self->mFound.push_back({page->m_apiDeviceInfo[i].mDeviceName.c_str(), {}, false});
                more = page->mbMore && page->mDeviceCnt > 0;
            }
            self->then([self, more] { more ? self->devicePage() : self->closeDevices(); });
        });
    }
    void closeDevices()
    {
        CCtiApiGetDeviceInfoCloseRequest close;
        close.mEnumHandle = mEnum;
        mModel.send(close, [self = shared_from_this()](Result<CCtiApiObject>) { self->then([self] { self->nextDevice(); }); });
    }
    void nextDevice()
    {
        if (mDevice >= mFound.size()) return finish(true);
        CCtiApiDeviceGetLineInfoRequest lines;
        lines.mDeviceName = mFound[mDevice].name.c_str();
        mModel.ask<CCtiApiDeviceGetLineInfoResponse>(lines, [self = shared_from_this()](auto listed) {
            if (!listed) {
                ++self->mDevice;
                return self->then([self] { self->nextDevice(); });
            }
            self->mEnum = listed->mEnumHandle;
            self->mFound[self->mDevice].linesListed = true;
            self->then([self] { self->linePage(); });
        });
    }
    void linePage()
    {
        CCtiApiGetLineInfoFetchRequest fetch;
        fetch.mEnumHandle = mEnum;
        fetch.mMaxLinesInResponse = kPage;
        mModel.ask<CCtiApiGetLineInfoFetchResponse>(fetch, [self = shared_from_this()](auto page) {
            bool more = false;
            if (page) {
                DeviceInfo& device = self->mFound[self->mDevice];
                for (uint32_t i = 0; i < page->mLineCount && i < std::size(page->pApiLineInfo); ++i)
                    device.lines.push_back(page->pApiLineInfo[i].mDN.c_str());
                more = page->mbMore && page->mLineCount > 0;
            }
            self->then([self, more] { more ? self->linePage() : self->closeLines(); });
        });
    }
    void closeLines()
    {
        CCtiApiGetLineInfoCloseRequest close;
        close.mEnumHandle = mEnum;
        mModel.send(close, [self = shared_from_this()](Result<CCtiApiObject>) {
            ++self->mDevice;
            self->then([self] { self->nextDevice(); });
        });
    }
    void finish(bool listed)
    {
        if (listed) {
            std::lock_guard<std::mutex> lock(mModel.mutex);
            // The registration events that came meanwhile say which are in service.
            for (DeviceInfo& d : mFound)
                for (const DeviceInfo& heard : mModel.devices)
                    if (heard.name == d.name) d.inService = heard.inService;
            mModel.devices = std::move(mFound);
        }
        if (auto done = std::move(mDone)) done();
    }
    // Runs the step now, or after the one running when it is called from it.
    void then(std::function<void()> step)
    {
        mSteps.push_back(std::move(step));
        if (mStepping) return;
        mStepping = true;
        while (!mSteps.empty()) {
            auto next = std::move(mSteps.front());
            mSteps.pop_front();
            next();
        }
        mStepping = false;
    }

    CallModel& mModel;
    std::function<void()> mDone;
    std::vector<DeviceInfo> mFound;
    size_t mDevice = 0;
    uint32_t mEnum = 0;
    std::deque<std::function<void()>> mSteps;
    bool mStepping = false;
};

}  // namespace

void CallModel::send(CCtiApiObject_Request& r, Session::AnswerCallback done)
{
    if (!loop) return done(request(r));
    bool lost;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lost = suspended;
    }
    if (lost)
        return done(Result<CCtiApiObject>(
            nullptr, Failure{Failure::Kind::Closed, 0,
                             std::string("the server was lost: the session is suspended, the ") + r.apiObjectName() +
                                 " not sent"}));
    // An ended session sends nothing and steps no more: told now.
    if (const Failure ended = session.failure()) return done(Result<CCtiApiObject>(nullptr, ended));
    session.request(r, std::move(done));
}

void CallModel::allocateGlobal(Done<CCtiApiGlobalCallHandle> done)
{
    CCtiApiAllocateGlobalCallHandleRequest q;
    ask<CCtiApiAllocateGlobalCallHandleResponse>(q, [done = std::move(done)](auto r) {
        if (!r) return done(r.failure());
        done(r->mGlobalCallHandle);
    });
}

void CallModel::listDevices(std::function<void()> done)
{
    std::make_shared<Listing>(*this, std::move(done))->begin();
}

void CallModel::whenReady(const std::shared_ptr<Line>& line, Done<std::shared_ptr<Line>> done)
{
    if (!loop) {
        line->waitReady(session.options().timeout);
        return done(line);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!line->mReady && line->mOpen && !session.failure()) {
            readyWaits.push_back({line, Clock::now() + session.options().timeout, std::move(done)});
            return;
        }
    }
    done(line);
}

void CallModel::settleWaits()
{
    std::vector<ReadyWait> due;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto now = Clock::now();
        const bool ended = static_cast<bool>(session.failure());
        for (auto it = readyWaits.begin(); it != readyWaits.end();) {
            if (it->line->mReady || !it->line->mOpen || ended || now >= it->deadline) {
                due.push_back(std::move(*it));
                it = readyWaits.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (ReadyWait& w : due) w.done(w.line);
}

// ---------------------------------------------------------------- Provider

bool Provider::start(const Options& options, const Credentials& login, std::function<void(const Failure&)> opened)
{
    close();
    mModel->reset(login);
    mModel->loop = true;
    // The model lists the user's devices and lines by the enumeration (the
    // old fetch), whose answers say when the list is whole.
    Options listed = options;
    listed.oldDeviceLineFetch = true;
    CallModel* model = mModel.get();
    model->loopStop();
    // A loss is recovered from at the steps (CallModelLoopRecovery.cpp).
    model->session.onLost(options.failover ? [model](const Failure& f) { model->loopLost(f); }
                                           : std::function<void(const Failure&)>());
    model->session.onEnvelope([model](Envelope e) { model->apply(std::move(e)); });
    return model->session.start(listed, login, [model, opened = std::move(opened)](const Failure& f) {
        if (f) return opened(f);
        model->listDevices([model, opened] { opened(model->session.failure()); });
    });
}

void Provider::step()
{
    mModel->session.step();
    mModel->loopRecover();
    mModel->settleWaits();
}

Clock::time_point Provider::deadline() const
{
    // Between two tries of a recovery the ended session waits for nothing.
    const CallModel::LoopRecovery& r = mModel->loopRecovery;
    Clock::time_point due = r.stage == CallModel::LoopRecovery::Stage::Waiting ? r.due : mModel->session.deadline();
    std::lock_guard<std::mutex> lock(mModel->mutex);
    for (const auto& w : mModel->readyWaits) due = std::min(due, w.deadline);
    return due;
}

void Provider::openLine(const std::string& device, const std::string& number, Done<std::shared_ptr<Line>> done,
                        const CCtiApiLineEventFilter* more)
{
    CCtiApiLineOpenRequest q = modelOpen(device, number);
    std::optional<CCtiApiLineEventFilter> filter;
    if (more) {
        CCtiApiLineEventFilter& f = q.mLineEventFilter;
#define PLEXOR_MORE_BITS(flag) f.flag = f.flag || more->flag;
        CTI_LINE_EVENT_FILTER_FLAGS(PLEXOR_MORE_BITS)
#undef PLEXOR_MORE_BITS
        f.dwToneChanged |= more->dwToneChanged;
        filter = f;
    }
    CallModel* model = mModel.get();
    model->ask<CCtiApiLineOpenResponse>(q, [model, device, number, filter, done = std::move(done)](auto r) {
        if (!r) return done(r.failure());
        std::shared_ptr<Line> line;
        {
            std::lock_guard<std::mutex> lock(model->mutex);
            line = model->lineFor(r->mApiLineHandle, device, number);
            if (line && filter) CallModel::keepFilter(*line, *filter);
        }
        if (!line) return done(Failure{Failure::Kind::Closed, 0, "the line " + number + " closed at once"});
        model->whenReady(line, done);
    });
}

void Provider::request(CCtiApiObject_Request& request, Session::AnswerCallback answered)
{
    mModel->send(request, std::move(answered));
}

void Provider::listDevices(std::function<void()> done) { mModel->listDevices(std::move(done)); }

}  // namespace plexorclient
