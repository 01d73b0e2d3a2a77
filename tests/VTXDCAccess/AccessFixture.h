#pragma once
// The status table access over a private root and a test configuration
// database (SQLite), with the test's clock and change records.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "VTXDCAccess/StatusFiles.h"
#include "VTXDCAccess/VtxMaps.h"
#include "VTXDCAccess/VtxPlexorAccess.h"
#include "VtxTestSupport.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"

namespace vtxtest {

class TestClock : public VtxClock {
public:
    time_t now() const override { return mNow; }
    bool localSecondsOfDay(int& seconds) const override
    {
        seconds = mLocal;
        return mLocalOk;
    }
    time_t mNow = 1700000000;
    int mLocal = 0;
    bool mLocalOk = true;
};

// Change records handed out as the test queues them.
class ScriptedNotify : public VtxNotifySource {
public:
    bool Subscribe(const std::string& table) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        subscribed.push_back(table);
        return true;
    }
    CDBString GetBlocked(int) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        mCv.wait(lock, [&] { return !mQueue.empty() || (!mRunning && !ignoreStop); });
        if (mQueue.empty()) return CDBString();
        CDBString r = mQueue.front();
        mQueue.pop_front();
        return r;
    }
    bool isRunning() const override
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mRunning;
    }
    void Stop() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRunning = false;
        mCv.notify_all();
    }
    void push(const std::string& record)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mQueue.push_back(record);
        mCv.notify_all();
    }
    // Lets a GetBlocked that ignored Stop go.
    void release()
    {
        std::lock_guard<std::mutex> lock(mLock);
        ignoreStop = false;
        mCv.notify_all();
    }
    bool ignoreStop = false;
    std::vector<std::string> subscribed;

private:
    mutable std::mutex mLock;
    std::condition_variable mCv;
    std::deque<CDBString> mQueue;
    bool mRunning = true;
};

inline std::string changeRecord(const std::string& table, const std::string& action, const std::string& param)
{
    return "<table>" + table + "</table><action>" + action + "</action><time>1</time><paramname>" + param +
           "</paramname><new><paramname>" + param + "</paramname></new>";
}

class AccessTest : public testing::Test {
protected:
    void SetUp() override
    {
        mRootEnv = std::make_unique<plexor::test::ScopedEnv>("PLEXOR_ROOT", root.path().c_str());
        mConnection = dbl::SchemaLoader::ensureSqliteDatabase(root.file("/config.db"));
        dbl::DataSources::setLocal(mConnection);
        Traced::capture().clear();
    }
    void TearDown() override
    {
        access.reset();
        dbl::DataSources::reset();
    }
    // Sets (or with an empty value removes) a service parameter row.
    void param(const std::string& name, const std::string& value)
    {
        dbl::Connector c(mConnection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        c.executeUpdate("DELETE FROM ProcessConfig WHERE ParamName = '" + name + "'");
        if (!value.empty())
            c.executeUpdate("INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue) "
                            "SELECT 'vtx-" + name + "', pkid, 1, '" + name + "', '" + value + "' FROM ProcessNode LIMIT 1");
    }
    void make(bool threads = false)
    {
        VtxAccessOptions o;
        o.clock = clock;
        o.startThreads = threads;
        o.notify = [this](const std::string& name) {
            clientName = name;
            auto n = std::make_unique<ScriptedNotify>();
            notify = n.get();
            return n;
        };
        access = std::make_unique<VtxPlexorAccess>(o);
    }
    bool traced(const std::string& part) { return Traced::capture().has(part); }
    int count(const std::string& part)
    {
        int n = 0;
        for (const auto& l : Traced::capture().lines())
            if (l.second.find(part) != std::string::npos) ++n;
        return n;
    }

    TableRoot root;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<VtxPlexorAccess> access;
    ScriptedNotify* notify = nullptr;
    std::string clientName;
    std::string mConnection;

private:
    std::unique_ptr<plexor::test::ScopedEnv> mRootEnv;
};

}  // namespace vtxtest
