#include "serviceability/pi/pbase/FileTrace.h"

#include "Utilities/ZQUtf8.h"

#include <ace/Lib_Find.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <cwchar>

namespace {

constexpr size_t kLineChars = 1024;  // at most 1,023 characters and the NUL

}  // namespace

FileTrace& FileTrace::instance()
{
    static FileTrace* file = new FileTrace(defaultPrefix(), &FileTrace::localNow);  // never deleted
    return *file;
}

FileTrace::FileTrace(std::string prefix, PITraceClock clock)
    : m_sTraceFilePrefix(std::move(prefix)), m_clock(std::move(clock))
{
    m_tvLastTime = m_clock();
}

FileTrace::~FileTrace()
{
    if (m_pTraceFile != nullptr) std::fclose(m_pTraceFile);
}

std::string FileTrace::defaultPrefix()
{
    char buffer[4095] = {};
    if (ACE::get_temp_dir(buffer, sizeof buffer) == -1 || buffer[0] == '\0') return "./PIFileTrace";
    std::string dir = buffer;
    if (dir.back() != '/') dir.push_back('/');
    return dir + "PIFileTrace";
}

PITraceTime FileTrace::localNow()
{
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct tm local {};
    ::localtime_r(&now.tv_sec, &local);
    return PITraceTime{local.tm_year + 1900L, local.tm_mon + 1L, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec, static_cast<long>(now.tv_usec)};
}

std::string FileTrace::fileName(const std::string& prefix, const PITraceTime& t, unsigned long pid)
{
    char tail[96];
    std::snprintf(tail, sizeof tail, "_%04ld-%02ld-%02ld.%02ld.%02ld.%02ld_%05lu.txt", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, pid);
    return prefix + tail;
}

std::string FileTrace::currentPath()
{
    std::lock_guard<std::recursive_mutex> lock(m_xWriteMutex);
    return m_pTraceFile != nullptr ? m_sTraceFilePath : std::string();
}

bool FileTrace::OpenTraceFile(const PITraceTime& now)
{
    m_bFirstTime = false;
    m_sTraceFilePath = fileName(m_sTraceFilePrefix, now, static_cast<unsigned long>(::getpid()));
    // The folder is shared: a link placed at the name is never followed.
    int fd = ::open(m_sTraceFilePath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) return false;
    m_pTraceFile = ::fdopen(fd, "a+");
    if (m_pTraceFile == nullptr) {
        ::close(fd);
        return false;
    }
    m_tvLastTime = now;
    return true;
}

bool FileTrace::PrepareTraceFile(const PITraceTime& now)
{
    try {
        if (m_pTraceFile == nullptr) return m_bFirstTime && OpenTraceFile(now);
        if (now.year == m_tvLastTime.year && now.month == m_tvLastTime.month && now.day == m_tvLastTime.day)
            return true;
        std::fclose(m_pTraceFile);
        m_pTraceFile = nullptr;
        return OpenTraceFile(now);
    } catch (...) {
        std::printf("{FATAL ERROR} FileTrace::PrepareTraceFile()");
        return false;
    }
}

void FileTrace::writeLine(const std::string& line)
{
    std::string cut = line.substr(0, kLineChars - 1);
    std::fprintf(m_pTraceFile, "%s\n", cut.c_str());
}

void FileTrace::WriteTrace(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_xWriteMutex);
    try {
        const PITraceTime now = m_clock();
        if (!PrepareTraceFile(now)) return;
        char line[kLineChars];
        std::snprintf(line, sizeof line, "%02ld:%02ld:%02ld_%03ld: %s", now.hour, now.minute, now.second, now.usec,
                      text != nullptr ? text : "");
        writeLine(line);
    } catch (...) {
        std::printf("{FATAL ERROR} FileTrace::WriteTrace(char*)  ");
    }
}

void FileTrace::WriteTrace(const wchar_t* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_xWriteMutex);
    try {
        const PITraceTime now = m_clock();
        if (!PrepareTraceFile(now)) return;
        wchar_t line[kLineChars];
        std::swprintf(line, kLineChars, L"%02ld:%02ld:%02ld.%03ld: %ls", now.hour, now.minute, now.second, now.usec,
                      text != nullptr ? text : L"");
        line[kLineChars - 1] = L'\0';
        writeLine(ZQUtf8::toUTF8(line));  // narrow and wide lines share one file
    } catch (...) {
        std::printf("{FATAL ERROR} FileTrace::WriteTrace(wchar_t*)  ");
    }
}
