/*
 * Gives each test its own folder tree and small helpers to fill and inspect it. SetUp creates the
 * folder and exports it through the environment, which the whole process shares, so a derived
 * fixture calls TempRoot::SetUp before anything that opens files and TempRoot::TearDown last. at()
 * turns an installation path into a real one; the static helpers take real paths and add no root.
 */
#pragma once
// A private installation root for one test: PLEXOR_ROOT points at a fresh
// temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/plexor-sdi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("PLEXOR_ROOT", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("PLEXOR_ROOT");
        std::filesystem::remove_all(root);
    }
    // Joined as strings because path's operator/ would drop the root before an absolute path.
    std::string at(const std::string& absolute) const { return root + absolute; }
    static std::string read(const std::string& path)
    {
        // A file that cannot be opened reads as empty text.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // Looks at the link itself, so a dangling link counts as existing.
    static bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::stringstream s(text);
        for (std::string l; std::getline(s, l);) out.push_back(l);
        return out;
    }
    // The lines of a trace file's text without its header lines.
    static std::vector<std::string> body(const std::string& text)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines(text))
            if (l.find(" HDR|") == std::string::npos) out.push_back(l);
        return out;
    }

    std::string root;
};
