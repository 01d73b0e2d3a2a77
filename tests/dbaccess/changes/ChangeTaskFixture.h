#pragma once
// The change-notification task started by the real query process on a
// seeded database of either driver, with probes in the roles of the
// processes its handlers address. The task takes its records from the real
// client (changes made in the database), or from a script the test fills,
// for records no column of the schema can hold.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "platform/dbl/SQLException.h"
#include "tests/dbaccess/QueryProcessFixture.h"

namespace dbchanges {

using Probe = plexor::test::RecordingProbe;
using Image = std::vector<std::pair<std::string, std::string>>;

// A record in the form the client hands out; values are written escaped.
inline CDBString record(const std::string& table, const std::string& action, long long time, const Image* oldImage,
                        const Image* newImage)
{
    auto form = [](const Image& image) {
        std::string out;
        for (const auto& [column, value] : image) {
            std::string escaped;
            for (char c : value)
                escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
            out += "<" + column + ">" + escaped + "</" + column + ">";
        }
        return out;
    };
    const std::string o = oldImage ? form(*oldImage) : std::string();
    const std::string n = newImage ? form(*newImage) : std::string();
    return CDBNotifyClient::recordText(table, action, time, oldImage ? &o : nullptr, newImage ? &n : nullptr);
}

// The task with records from a script: each entry a record, or the message
// of an SQLException thrown in its place. It waits for more until closed.
class ScriptedTask : public CTIDbChangeNotify {
public:
    using CTIDbChangeNotify::CTIDbChangeNotify;
    struct Failure {
        std::string message;
    };
    void push(std::variant<CDBString, Failure> entry)
    {
        std::lock_guard<std::mutex> g(mLock);
        mScript.push_back(std::move(entry));
        mReady.notify_all();
    }
    size_t pending()
    {
        std::lock_guard<std::mutex> g(mLock);
        return mScript.size();
    }
    // Ends the script: the loop sees no more changes once it is empty.
    void finish()
    {
        std::lock_guard<std::mutex> g(mLock);
        mFinished = true;
        mReady.notify_all();
    }
    using CTIDbChangeNotify::send;

protected:
    CDBString nextChange() override
    {
        std::unique_lock<std::mutex> lk(mLock);
        while (mScript.empty() && !mFinished && client().isRunning())
            mReady.wait_for(lk, std::chrono::milliseconds(20));
        if (mScript.empty())
            return CDBString();
        auto entry = std::move(mScript.front());
        mScript.pop_front();
        if (auto* f = std::get_if<Failure>(&entry))
            throw odbc::SQLException(f->message, "HY000");
        return std::get<CDBString>(entry);
    }
    bool moreChanges() override
    {
        std::lock_guard<std::mutex> g(mLock);
        return client().isRunning() && !(mFinished && mScript.empty());
    }

private:
    std::mutex mLock;
    std::condition_variable mReady;
    std::deque<std::variant<CDBString, Failure>> mScript;
    bool mFinished = false;
};

// The query process started with a task of the given kind, and probes for
// every process the handlers address.
template <class Task>
class TaskTest : public dbquery::QueryProcessTest {
protected:
    using dbquery::QueryProcessTest::QueryProcessTest;
    DbChangeTaskMaker changeTaskMaker() override
    {
        return [this](dBProcs& p) -> std::unique_ptr<DbChangeTask> {
            auto made = std::make_unique<Task>(p);
            task = made.get();
            return std::make_unique<DbChangeNotifyHolder>(std::move(made));
        };
    }
    std::vector<Probe*> probes() override
    {
        return {&requester, &cacheProcess, &pickupManager, &registrationManager, &deviceLineManager, &directory,
                &manager};
    }
    void SetUp() override
    {
        QueryProcessTest::SetUp();
        ASSERT_NE(task, nullptr);
        ASSERT_TRUE(eventually([&] { return task->isRunning(); }));
    }
    long long now() const { return static_cast<long long>(task->startTime()); }

    Probe registrationManager{"CTIDeviceRegManager"};
    Probe deviceLineManager{"CTIDeviceLineMgr"};
    Probe directory{"Directory"};
    Probe manager{"Plexor"};
    Task* task = nullptr;   // owned by the query process
};

// Records from a script.
class ChangeTaskTest : public TaskTest<ScriptedTask> {
protected:
    // Fed to the task; waits until the task has taken it and handled it.
    void feed(const CDBString& r)
    {
        const size_t before = handled();
        task->push(r);
        ASSERT_TRUE(eventually([&] { return handled() > before; })) << r;
    }
    void feedFailure(const std::string& message)
    {
        const size_t before = log->count(" - ERROR SQLException - ");
        task->push(ScriptedTask::Failure{message});
        ASSERT_TRUE(eventually([&] { return static_cast<size_t>(log->count(" - ERROR SQLException - ")) > before; }));
    }
    // Records handled so far: every outcome writes one of these.
    size_t handled()
    {
        return log->count(" ProcessDbChanges returned SUCCESS") + log->count(" ERROR: ProcessDbChanges returned FAILURE")
               + log->count(" ERROR: Empty DbChange string returned");
    }
};

// The task on the real client: changes made in the database reach it.
class LiveChangeTaskTest : public TaskTest<CTIDbChangeNotify> {
protected:
    using TaskTest<CTIDbChangeNotify>::TaskTest;
    // Waits until the task has handled this many more records.
    bool handledMore(size_t before, size_t more = 1)
    {
        return eventually([&] { return handled() >= before + more; });
    }
    size_t handled()
    {
        return log->count(" ProcessDbChanges returned SUCCESS") + log->count(" ERROR: ProcessDbChanges returned FAILURE");
    }
};

}  // namespace dbchanges

namespace dbchanges {

// Changes made in the database, each waited for until the task has handled
// its records and the query process has passed on what they sent.
class LiveChanges : public LiveChangeTaskTest {
protected:
    using LiveChangeTaskTest::LiveChangeTaskTest;
    void change(const std::string& sql, const std::vector<plexor::test::Value>& values = {}, size_t records = 1)
    {
        clearReceived();
        const size_t before = handled();
        exec(sql, values);
        ASSERT_TRUE(handledMore(before, records)) << sql;
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    size_t succeeded() { return log->count(" ProcessDbChanges returned SUCCESS"); }
    size_t failed() { return log->count(" ERROR: ProcessDbChanges returned FAILURE"); }
    // n phones of model 7 logged in with the profile, in one transaction:
    // 2 n records.
    void addLoggedInPhones(const char* profile, int n, const std::string& prefix)
    {
        const size_t before = handled();
        {
            dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
            c.beginTransaction();
            auto phone = c.prepareStatement(
                "INSERT INTO Device (pkid, Name, tkModel, tkDeviceProtocol, tkClass) VALUES (?, ?, 7, 0, 1)");
            auto login = c.prepareStatement(
                "INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile) VALUES (?, ?, ?)");
            for (int i = 0; i < n; ++i) {
                const std::string name = prefix + std::to_string(10000 + i);
                phone->setString(1, "pk-" + name);
                phone->setString(2, name);
                phone->executeUpdate();
                login->setString(1, "em-" + name);
                login->setString(2, "pk-" + name);
                login->setString(3, profile);
                login->executeUpdate();
            }
            c.commitTransaction();
        }
        ASSERT_TRUE(handledMore(before, 2 * static_cast<size_t>(n)));
        ASSERT_NO_FATAL_FAILURE(settle());
        clearReceived();
    }
};

}  // namespace dbchanges
