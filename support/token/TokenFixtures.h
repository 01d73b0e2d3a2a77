#pragma once
// The token-login fixtures: the stand-in single-sign-on client (a script
// the test configures as the client, answering what the test wrote) and a
// small HTTPS token service on loopback with the test CA's server
// certificate, which answers as scripted and keeps every request it got.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "auth/json/cJSON.h"
#include "support/BuildDir.h"
#include "support/Eventually.h"
#include "support/certs/TestCerts.h"

namespace plexor::test {

inline std::string privateFolder(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("no temporary folder");
    return tmpl;
}

class SsoClientStandIn {
public:
    SsoClientStandIn() : mFolder(privateFolder("plexor-sso")) {}
    ~SsoClientStandIn() { std::filesystem::remove_all(mFolder); }

    // The client's program and fixed options, as the setting holds them.
    std::string command() const { return "/bin/sh " + plexor::test::sourceDir() + "/support/token/sso-client.sh " + mFolder; }
    void answer(const std::string& lines)
    {
        std::filesystem::remove(mFolder + "/args");
        std::filesystem::remove(mFolder + "/hang");
        testcerts::writeFile(mFolder + "/answer", lines);
    }
    void hang() { testcerts::writeFile(mFolder + "/hang", ""); }
    bool ran() const { return std::filesystem::exists(mFolder + "/args"); }
    // The arguments it got after its fixed ones, one a line.
    std::string args() const { return testcerts::readFile(mFolder + "/args"); }

private:
    std::string mFolder;
};

class TokenService {
public:
    // With the test CA's server certificate (for localhost and 127.0.0.1).
    TokenService() : TokenService(testcerts::get().serverPem, testcerts::get().serverKey) {}
    // With a certificate and key of the test's own.
    TokenService(const std::string& certPem, const std::string& keyPem) : mFolder(privateFolder("plexor-token"))
    {
        const testcerts::Certs& c = testcerts::get();
        if (!c.ok)
            throw std::runtime_error("test certificates could not be made");
        testcerts::writeFile(mFolder + "/phrase", c.phrase);
        answers("[{\"status\":500,\"body\":\"unscripted\"}]");
        mChild = std::make_unique<testcerts::Child>(
            std::vector<std::string>{"python3", plexor::test::sourceDir() + "/support/token/token-service.py", mFolder, certPem, keyPem,
                                     mFolder + "/phrase"},
            mFolder + "/log");
        // A busy machine can take long to start an interpreter and load its TLS context.
        if (!eventually([&] { return std::filesystem::exists(mFolder + "/port"); }, kStartMs,
                        std::chrono::milliseconds(10)))
            throw std::runtime_error("token service did not start: " + testcerts::readFile(mFolder + "/log"));
        mPort = std::atoi(testcerts::readFile(mFolder + "/port").c_str());
    }
    ~TokenService()
    {
        mChild.reset();
        std::filesystem::remove_all(mFolder);
    }

    int port() const { return mPort; }
    // A JSON array of answers, taken in order, the last one kept.
    void answers(const std::string& json)
    {
        testcerts::writeFile(mFolder + "/answers.tmp", json);
        std::filesystem::rename(mFolder + "/answers.tmp", mFolder + "/answers");
    }
    // Every request received since the last call, one JSON object a line.
    std::vector<std::string> takeRequests()
    {
        std::vector<std::string> lines;
        std::string text = testcerts::readFile(mFolder + "/requests");
        std::filesystem::remove(mFolder + "/requests");
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    static constexpr int kStartMs = 90000;

    std::string mFolder;
    std::unique_ptr<testcerts::Child> mChild;
    int mPort = 0;
};

// One member of a request the service recorded; "<none>" when it has none.
inline std::string requestField(const std::string& request, const char* name)
{
    cJSON* tree = cJSON_Decode(request.c_str(), static_cast<int32_t>(request.size()), 0, 0);
    const char* text = cJSON_GetString(cJSON_GetObjectItem(tree, name, 0, 0));
    std::string value = text ? text : "<none>";
    cJSON_Delete(&tree);
    return value;
}

}  // namespace plexor::test
