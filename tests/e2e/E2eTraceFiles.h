#pragma once
// The real server's SDL trace as it has written it, read back by tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace e2e {

// The server's SDL trace files: node 2, application 200.
inline constexpr const char* kServerTrace = "SDL002_200_";

// The server's trace as it has written it: its trace files under the
// installation's log folder (the stand-in's own have another name), in
// path order.
class TraceFiles {
public:
    explicit TraceFiles(std::string folder) : mFolder(std::move(folder)) {}
    std::string all() const
    {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(mFolder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().filename().string().rfind(kServerTrace, 0) != 0) continue;
            std::ifstream in(it->path(), std::ios::binary);
            files[it->path().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string out;
        for (const auto& [path, text] : files) out += text;
        return out;
    }
    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
    // The text of the first line holding what, without its line feed; empty
    // when none does.
    static std::string lineWith(const std::string& text, const std::string& what)
    {
        const size_t at = text.find(what);
        if (at == std::string::npos) return {};
        const size_t begin = text.rfind('\n', at);
        const size_t end = text.find('\n', at);
        return text.substr(begin == std::string::npos ? 0 : begin + 1,
                           (end == std::string::npos ? text.size() : end) - (begin == std::string::npos ? 0 : begin + 1));
    }
    // Whether, after the nth line holding what (from 1), a later line holds then.
    static bool after(const std::string& text, const std::string& what, size_t nth, const std::string& then)
    {
        size_t at = std::string::npos;
        for (size_t i = 0, from = 0; i < nth; ++i, from = at + what.size())
            if ((at = text.find(what, from)) == std::string::npos) return false;
        return text.find(then, at + what.size()) != std::string::npos;
    }

private:
    std::string mFolder;
};

}  // namespace e2e
