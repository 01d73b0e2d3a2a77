#pragma once
// A system log of the tests, of any kind, that writes no files and keeps
// every line it queues, without its line feed.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

template <class Log>
class LineRecorder : public Log {
public:
    template <class... A>
    explicit LineRecorder(A&&... args) : Log(std::forward<A>(args)...)
    {
        this->disableFileWrites();
        this->init();
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> g(mMutex);
        return mLines;
    }
    // Asked every millisecond by waits: it counts in place, copying nothing.
    int count(const std::string& part)
    {
        std::lock_guard<std::mutex> g(mMutex);
        int n = 0;
        for (const std::string& l : mLines) n += l.find(part) != std::string::npos;
        return n;
    }
    // The lines that hold the text.
    std::vector<std::string> with(const std::string& part)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines())
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

protected:
    void lineQueued(const char* line) override
    {
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        std::lock_guard<std::mutex> g(mMutex);
        mLines.push_back(l);
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};
