#include "SDITrace/SDIFileUtil.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Sdl/runtime/PlexorRoot.h"

namespace {
constexpr mode_t kFolderMode = 0750;
constexpr mode_t kFileMode = 0640;
}  // namespace

FILE* sdiOpenNoFollow(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    bool write = mode[0] == 'w';
    bool plus = mode[1] == '+';
    int flags = O_NOFOLLOW | O_CLOEXEC | (plus ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    if (write) flags |= O_CREAT | O_TRUNC;
    int fd = ::open(path, flags, kFileMode);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

bool sdiHasParentPart(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool sdiCreateFolders(const std::string& dir, const std::function<void(const std::string&)>& created,
                      std::string& failure)
{
    size_t last = dir.rfind('/');
    if (last == std::string::npos) return true;
    if (sdiHasParentPart(dir)) {
        failure = "Trace path " + dir + " leaves the installation";
        return false;
    }
    // folders at and above the installation root belong to the installation
    std::string root = plexorRoot();
    bool relative = dir[0] != '/';
    for (size_t slash = dir.find('/'); slash != std::string::npos && slash <= last; slash = dir.find('/', slash + 1)) {
        std::string prefix = dir.substr(0, slash);
        if (prefix.empty() || prefix == "." || (!relative && prefix.size() <= root.size())) continue;
        struct stat st;
        if (lstat(prefix.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            failure = "Trace path " + prefix + " is not a folder";
            return false;
        }
        if (errno == EACCES) {
            failure = "Failed to determine folder permissions. Name=" + prefix + " errno=" + std::to_string(errno);
            return false;
        }
        if (mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            failure = "Not able to create sub folder. Trace path=" + dir + ". ErrorNo=" + std::to_string(errno);
            return false;
        }
        // the umask may have taken bits away
        chmod(prefix.c_str(), kFolderMode);
        if (created) created(prefix);
    }
    return true;
}
