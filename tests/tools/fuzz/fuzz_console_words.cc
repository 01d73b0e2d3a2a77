// Random text as a console line: split into words as the console splits
// them, then run as a command on a session whose server does not answer.
// Every line is refused as usage, answered with help, or stops at the
// login; nothing is read past the text and nothing hangs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/plexorctl/Plexorctl.h"

namespace {
void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_console_words: %s\n", what);
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream line(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> words;
    for (std::string w; line >> w;) words.push_back(w);
    plexorctl::Settings s;
    // Port 1 of loopback: nothing listens, the login fails at once.
    s.options.host = "127.0.0.1";
    s.options.port = 1;
    s.options.timeout = std::chrono::milliseconds(200);
    s.login = {"fuzz", "not-a-password"};
    std::ostringstream out, err;
    plexorctl::Ctl ctl(s, out, err);
    const int status = ctl.run(words);
    // Nothing interrupts it: 130 is no answer here either.
    if (status != plexorctl::kDone && status != plexorctl::kUsage && status != plexorctl::kNoSession &&
        status != plexorctl::kRefused)
        crash("an exit status outside the four");
    if (!words.empty() && status == plexorctl::kDone && out.str().empty() && words[0] != "help")
        crash("a command done without a word printed");
    ctl.close();
    return 0;
}
