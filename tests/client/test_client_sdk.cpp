// The client library as an application developer gets it: installed into a
// stage (the shared library with its soname, the static archive, the
// headers, the pkg-config and CMake files), its dynamic symbols only the
// public API's, each installed header compiling alone against the stage,
// and the examples built from a copy outside the source tree with
// pkg-config (shared and static) and with CMake, then run against the
// server as `make run` starts it.

#include <regex>

#include "tests/client/ModelCluster.h"

namespace {

using namespace clienttest;

// The flags of the sanitizer build, which the examples are built with too.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kSanitize = "-fsanitize=address,undefined";
#else
constexpr const char* kSanitize = "";
#endif

// A shell script run to its end: its status; its output in the file.
int script(const std::string& folder, const std::string& name, const std::string& text, std::string& output)
{
    const std::string path = folder + "/" + name + ".sh";
    std::ofstream(path) << "set -e\n" << text;
    Ctl run(folder, {path}, {}, "/bin/sh");
    const int status = run.status();
    output = run.output();
    return status;
}

// The library installed into a fresh stage under the folder: the stage.
std::string stage(const std::string& folder)
{
    const std::string at = folder + "/stage";
    std::string out;
    const int status = script(folder, "install",
                              "cmake --install '" + plexor::test::buildDir() + "' --component client --prefix '" + at + "'\n",
                              out);
    EXPECT_EQ(status, 0) << out;
    return at;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

class ClientSdk : public testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/plexor-sdk-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        mFolder = name;
    }
    void TearDown() override { fs::remove_all(mFolder); }
    std::string mFolder;
};

TEST_F(ClientSdk, TheInstalledLibraryExportsOnlyItsApiAndEachHeaderStandsAlone)
{
    const std::string at = stage(mFolder);
    for (const char* f : {"lib/libplexorclient.so", "lib/libplexorclient.so.1", "lib/libplexorclient.a",
                          "lib/pkgconfig/plexorclient.pc", "lib/cmake/PlexorClient/PlexorClientConfig.cmake",
                          "include/plexor/client/PlexorClient.h", "include/plexor/client/CallModel.h"})
        EXPECT_TRUE(fs::exists(at + "/" + f)) << f;
    EXPECT_EQ(fs::read_symlink(at + "/lib/libplexorclient.so"), "libplexorclient.so.1");
    std::string out;
    ASSERT_EQ(script(mFolder, "soname", "readelf -d '" + at + "/lib/libplexorclient.so.1'\n", out), 0) << out;
    EXPECT_NE(out.find("Library soname: [libplexorclient.so.1]"), std::string::npos) << out;
    // Not the answer book, the transport, the codec or the runtime's own.
    for (const char* internal : {"client/AnswerBook.h", "client/ClientTransport.h", "client/CallModelCore.h", "qbe",
                                 "Sdl/runtime/SdlSignal.h"})
        EXPECT_FALSE(fs::exists(at + "/include/plexor/" + internal)) << internal;

    // Every defined dynamic symbol is the public API's.
    ASSERT_EQ(script(mFolder, "symbols", "nm -D --defined-only -C '" + at + "/lib/libplexorclient.so.1'\n", out), 0) << out;
    const std::regex api("^[0-9a-f]+ [A-Za-z] ((vtable|typeinfo|typeinfo name) for )?"
                         "(plexorclient::|CCtiApi|CCtiProvider|CtiApiObjects::|CtiDump::|CtiHandle::|CtiApiFields<)");
    const std::regex version("^0+ A PLEXORCLIENT_1$");
    size_t publicSymbols = 0;
    for (const std::string& line : linesOf(out)) {
        if (std::regex_search(line, version)) continue;
        EXPECT_TRUE(std::regex_search(line, api)) << line;
        for (const char* foreign : {"ACE_", "SSL_", "Sdl", "Qbe", "ZQ", "EVP_"})
            EXPECT_EQ(line.find(foreign), std::string::npos) << line;
        ++publicSymbols;
    }
    EXPECT_GT(publicSymbols, 100u);
    EXPECT_NE(out.find("plexorclient::Provider::openLine"), std::string::npos);

    // Each header alone, with only the stage on the include path; all it
    // includes is in the stage or the system's.
    const std::string include = at + "/include/plexor";
    std::ofstream(mFolder + "/one-header.sh")
        << "cd \"$(mktemp -d -p '" << mFolder << "')\"\n"
           "echo \"#include \\\"$1\\\"\" | g++ -std=c++20 -fsyntax-only -MD -MF deps.txt -x c++ -I'" << include
        << "' - || { echo \"does not compile alone: $1\"; exit 1; }\n"
           "if sed 's/\\\\$//' deps.txt | tr ' ' '\\n' | grep -v -e '^$' -e '^-:' -e '^/usr/' -e '^" << include
        << "/'; then echo \"includes from outside the stage: $1\"; exit 1; fi\n";
    EXPECT_EQ(script(mFolder, "headers",
                     "cd '" + include + "'\nfind . -name '*.h' | sed 's|^./||' | xargs -P 6 -n 1 sh '" + mFolder +
                         "/one-header.sh'\n",
                     out),
              0)
        << out;
}

// The README's commands, as a user types them (the stage, the build tree
// and the server's port and password file filled in), from a copy of the
// examples outside the tree; built with pkg-config in one test and with
// CMake in the other, each with a server of its own.
class ClientExamples : public ModelCluster {
protected:
    void SetUp() override
    {
        ModelCluster::SetUp();
        if (HasFatalFailure()) return;
        mStage = stage(mRoot);
        if (*kSanitize) std::cout << "the sanitizer build: the examples are built with " << kSanitize << "\n";
        mWork = mRoot + "/examples";
        mCommands = "cp -r '" + plexor::test::sourceDir() + "/client/examples' '" + mWork + "'\n"
                    "cd '" + mWork + "'\n"
                    "export PKG_CONFIG_PATH='" + mStage + "/lib/pkgconfig'\n"
                    "SAN='" + kSanitize + "'\n";
    }
    void TearDown() override
    {
        // The stage and the examples are large in the sanitizer build.
        std::error_code ignored;
        if (!mStage.empty()) fs::remove_all(mStage, ignored);
        if (!mWork.empty()) fs::remove_all(mWork, ignored);
        ModelCluster::TearDown();
    }

    // The phones registered (both lines open), then make_call run as built
    // calls from one to the other and hangs up.
    void expectCalls(const std::vector<std::string>& programs)
    {
        {
            plexorclient::Provider p;
            ASSERT_TRUE(openProvider(p));
            ASSERT_TRUE(open(p, e2e::kPhoneA, e2e::kLineA) && open(p, e2e::kPhoneB, e2e::kLineB));
        }
        const std::vector<std::string> args = {"127.0.0.1", std::to_string(mTcpPort), "ctiapp", mPasswordFile,
                                               e2e::kPhoneA, e2e::kLineA, e2e::kPhoneB, e2e::kLineB};
        for (const std::string& program : programs) {
            Ctl run(mRoot, args, kNoLeakChecks, program);
            EXPECT_EQ(run.status(), 0) << program << "\n" << run.output();
            const std::string said = run.output();
            EXPECT_NE(said.find("1001: Connected"), std::string::npos) << said;
            EXPECT_NE(said.find("1002: Offering"), std::string::npos) << said;
            EXPECT_NE(said.find("hung up"), std::string::npos) << said;
        }
    }

    inline static const std::vector<std::pair<std::string, std::string>> kNoLeakChecks = {
        {"ASAN_OPTIONS", "detect_leaks=0"}};
    std::string mStage, mWork, mCommands;
};

TEST_F(ClientExamples, TheExamplesBuildWithPkgConfigSharedAndStaticAndRunAgainstTheServer)
{
    const std::string commands =
        mCommands +
        "g++ $SAN -o make_call make_call.cpp $(pkg-config --cflags --libs plexorclient) "
        "-Wl,-rpath,$(pkg-config --variable=libdir plexorclient)\n"
        "g++ $SAN -o screen_pop screen_pop.cpp $(pkg-config --cflags --libs plexorclient) "
        "-Wl,-rpath,$(pkg-config --variable=libdir plexorclient)\n"
        "g++ $SAN -o make_call_static make_call.cpp $(pkg-config --cflags plexorclient) "
        "$(pkg-config --static --libs plexorclient | sed 's/-lplexorclient/-l:libplexorclient.a/')\n";
    std::string out;
    ASSERT_EQ(script(mRoot, "build-examples", commands, out), 0) << out;
    // The static one needs no shared library of ours.
    ASSERT_EQ(script(mRoot, "ldd", "ldd '" + mWork + "/make_call_static'\nldd '" + mWork + "/make_call'\n", out), 0);
    {
        const auto deps = linesOf(out);
        size_t ours = 0;
        for (const auto& l : deps) ours += l.find("libplexorclient.so.1") != std::string::npos;
        EXPECT_EQ(ours, 1u) << out;
    }
    expectCalls({mWork + "/make_call", mWork + "/make_call_static"});
}

TEST_F(ClientExamples, TheExamplesBuildWithCMakeAndRunAgainstTheServer)
{
    const std::string commands = mCommands +
                                 "cmake -S . -B build -DCMAKE_PREFIX_PATH='" + mStage +
                                 "' -DCMAKE_CXX_FLAGS=\"$SAN\" >/dev/null\n"
                                 "cmake --build build >/dev/null\n";
    std::string out;
    ASSERT_EQ(script(mRoot, "build-examples", commands, out), 0) << out;
    expectCalls({mWork + "/build/make_call"});

    // The screen pop: the caller of a call ringing on one of the user's lines.
    Ctl pop(mRoot, {"127.0.0.1", std::to_string(mTcpPort), "ctiapp", mPasswordFile, "1"}, kNoLeakChecks,
            mWork + "/build/screen_pop");
    ASSERT_TRUE(pop.says("watching")) << pop.output();
    plexorclient::Provider caller;
    ASSERT_TRUE(openProvider(caller));
    const auto b = open(caller, e2e::kPhoneB, e2e::kLineB);
    ASSERT_TRUE(b);
    const auto call = b->dial(e2e::kLineA);
    ASSERT_TRUE(call) << call.failure().text;
    EXPECT_EQ(pop.status(), 0) << pop.output();
    // The caller by number (the stand-in names no caller in its new-call event).
    EXPECT_NE(pop.output().find("1001 rings: 1002"), std::string::npos) << pop.output();
    (*call)->drop();
}

}  // namespace
