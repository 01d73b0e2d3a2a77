#pragma once
// Shared pieces of the authentication tests: one installation root for the
// program with the built-in key file, a configuration database per test on
// either driver, a trace that keeps every line and an alarm sink.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/CConfigurationData.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "auth/CredentialProcedures.h"
#include "auth/DVNEncryption.h"
#include "auth/authenticationConnector.h"
#include "auth/authenticationLDAPConfig.h"
#include "auth/authenticationUtils.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "support/pg/ConfigDatabase.h"

namespace authtest {

constexpr const char* kBuiltInKey = "Test-Built-In-7";   // 15 printable characters

// Every trace line of the library, kept.
class RecordingTrace : public SDIBase {
public:
    RecordingTrace() : SDIBase("authtest", 0) {}
    bool writef(const SDILine& l, const char* format, va_list args) override
    {
        if (l.form != SDILineForm::Plain) return SDIBase::writef(l, format, args);
        char line[4096];
        vsnprintf(line, sizeof line, format, args);
        std::lock_guard<std::mutex> guard(mLock);
        mLines.emplace_back(line);
        return true;
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return std::exchange(mLines, {});
    }
    bool contains(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (const std::string& l : mLines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex mLock;
    std::vector<std::string> mLines;
};

class AlarmSink : public AlarmMonitorBase {
public:
    AlarmSink() : AlarmMonitorBase("authtest") {}
    void handleEvent(AlarmDefStruct& a, const char*) override
    {
        std::string text = a.strName;
        for (const AlarmValue* p : a.vParams)
            if (std::string(p->getAlarmParamName()) != "AppID" && std::string(p->getAlarmParamName()) != "ClusterID" &&
                std::string(p->getAlarmParamName()) != "NodeID")
                text += std::string(" ") + p->getAlarmParamName() + "=" + p->getAlarmValueStr();
        std::lock_guard<std::mutex> guard(mLock);
        mGot.push_back(text);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return std::exchange(mGot, {});
    }

private:
    std::mutex mLock;
    std::vector<std::string> mGot;
};

struct Program {
    std::string root;
    RecordingTrace* trace = nullptr;
    AlarmSink alarms;
    CRegistryConfigData alarmConfig;

    Program()
    {
        char tmpl[] = "/tmp/plexor-auth-XXXXXX";
        root = mkdtemp(tmpl);
        setenv("PLEXOR_ROOT", root.c_str(), 1);
        trace = new RecordingTrace();
        trace->setEnabled(true);
        SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, trace);
        installAlarmCatalogs();
        alarmConfig.SetClusterInfo("AuthCluster");
        alarmConfig.SetMonitorInformation("Event Log", AlarmDefStruct::Debug, "", 1);
        AlarmInterface::init("Auth Test", &alarmConfig);
        AlarmInterface::registerMonitor(&alarms, "Event Log");
        AlarmInterface::bind(authenticationUtils::kCatalog);
        authenticationUtils::attachAlarms();
    }
    ~Program()
    {
        authenticationUtils::logCleanup();
        AlarmInterface::terminate();
        std::filesystem::remove_all(root);
    }
};

inline Program& program()
{
    static Program p;
    return p;
}

inline void writeFile(const std::string& absolute, const std::string& text, mode_t mode = 0600)
{
    const std::string path = plexorPath(absolute);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

inline void removeFile(const std::string& absolute) { std::filesystem::remove(plexorPath(absolute)); }

// Key material as at a fresh start: the built-in key only.
inline void resetKeys()
{
    program();
    writeFile(DVNEncryptionLibrary::kBuiltInKeyFile, std::string(kBuiltInKey) + "\n");
    removeFile(DVNEncryptionLibrary::kStatusFile);
    removeFile(DVNEncryptionLibrary::kKeyFile);
    removeFile(DVNEncryptionLibrary::kOldKeyFile);
    DVNEncryptionLibrary::reset();
}

inline std::string toHex(const std::vector<unsigned char>& bytes)
{
    return DVNEncryption::passwordToHex(bytes.data(), bytes.size());
}

inline std::string encryptedHex(const std::string& plain)
{
    DVNEncryption crypt;
    std::vector<unsigned char> out;
    EXPECT_TRUE(crypt.EncryptText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), out));
    return toHex(out);
}

inline std::string sha1Hex(const std::string& text)
{
    std::vector<unsigned char> digest;
    DVNEncryption::HashTextSHA(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return toHex(digest);
}

// A test on a fresh configuration database of the backend given.
class DatabaseTest : public ::testing::TestWithParam<plexor::test::Backend> {
protected:
    void SetUp() override
    {
        resetKeys();
        const std::string folder = program().root + "/db";
        std::filesystem::create_directories(folder);
        connection = plexor::test::createConfigDatabase(GetParam(), folder, "auth", "plexor-test");
        dbl::DataSources::setLocal(connection);
        authenticationConnector::forgetDSNs();
        authenticationLDAPConfig::dropInstance();
        program().trace->take();
        program().alarms.take();
    }
    void TearDown() override
    {
        authenticationLDAPConfig::dropInstance();
        dbl::DataSources::reset();
    }

    void exec(const std::string& sql)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        c.execute(sql);
    }
    // A statement with text values bound in order.
    void run(const std::string& sql, const std::vector<std::string>& values)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        for (size_t i = 0; i < values.size(); ++i)
            stmt->setString(static_cast<int>(i + 1), values[i]);
        stmt->executeUpdate();
    }
    std::string one(const std::string& sql, const std::string& value, const std::string& column)
    {
        dbl::Connector c(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto stmt = c.prepareStatement(sql);
        stmt->setString(1, value);
        dbl::XResultSetPtr rs = c.executeQuery(stmt);
        return rs && rs->next() ? rs->getString(column) : std::string("<none>");
    }

    std::string connection;
};

}  // namespace authtest
