#include "VTXDCAccess/VtxPlexorAccess.h"

// The configuration database's change-notification client, where the
// platform has one; a source that delivers nothing otherwise.
#if __has_include("platform/CDBNotifyClient.h")
#include "platform/CDBNotifyClient.h"

namespace {

class DbNotifySource : public VtxNotifySource {
public:
    explicit DbNotifySource(const std::string& clientName) : mClient(clientName) {}
    bool Subscribe(const std::string& table) override { return mClient.Subscribe(table); }
    CDBString GetBlocked(int waitMs) override { return mClient.GetBlocked(waitMs); }
    bool isRunning() const override { return mClient.isRunning(); }
    void Stop() override { mClient.Stop(); }

private:
    CDBNotifyClient mClient;
};

}  // namespace

std::unique_ptr<VtxNotifySource> makeDbNotifySource(const std::string& clientName)
{
    try {
        return std::make_unique<DbNotifySource>(clientName);
    } catch (...) {
        return makeIdleNotifySource(clientName);
    }
}

#else

std::unique_ptr<VtxNotifySource> makeDbNotifySource(const std::string& clientName)
{
    return makeIdleNotifySource(clientName);
}

#endif
