#include "platform/MMFList.h"

#include "Sdl/runtime/PlexorRoot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

MMFList::MMFList(const char* name) : m_name(name != nullptr ? name : "")
{
    if (!m_name.empty()) m_shmName = plexorShmName(m_name);
}

MMFList::~MMFList()
{
    unmap();
}

void MMFList::unmap()
{
    if (m_base != nullptr) ::munmap(m_base, m_size);
    m_base = nullptr;
    m_size = 0;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int MMFList::createMem(unsigned size)
{
    if (size == 0) return -1;
    unmap();
    if (m_name.empty()) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return -1;
        m_base = static_cast<unsigned char*>(p);
        m_size = size;
        return 0;
    }
    // A region left by an earlier writer is replaced, never reused: readers
    // that still map it keep the old bytes and notice the new writer.
    ::shm_unlink(m_shmName.c_str());
    int fd = ::shm_open(m_shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::ftruncate(fd, size) != 0) {
        ::close(fd);
        ::shm_unlink(m_shmName.c_str());
        return -1;
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        ::shm_unlink(m_shmName.c_str());
        return -1;
    }
    m_fd = fd;
    m_base = static_cast<unsigned char*>(p);
    m_size = size;
    return 0;
}

int MMFList::openMem()
{
    unmap();
    if (m_name.empty()) return -1;
    int fd = ::shm_open(m_shmName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return -1;
    }
    // Only the bytes the region holds now are mapped; what the writer adds
    // later is seen after the next open.
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return -1;
    m_base = static_cast<unsigned char*>(p);
    m_size = static_cast<size_t>(st.st_size);
    return 0;
}

int MMFList::resizeMem(unsigned size)
{
    if (m_base == nullptr || size < m_size) return -1;
    if (size == m_size) return 0;
    if (m_fd >= 0 && ::ftruncate(m_fd, size) != 0) return -1;
    void* p = ::mremap(m_base, m_size, size, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return -1;
    m_base = static_cast<unsigned char*>(p);
    m_size = size;
    return 0;
}

void* MMFList::getMemAddressAtOffset(unsigned offset) const
{
    if (m_base == nullptr || offset >= m_size) return nullptr;
    return m_base + offset;
}

unsigned MMFList::getOffsetOfMemAddress(const void* address) const
{
    const auto* p = static_cast<const unsigned char*>(address);
    if (m_base == nullptr || p < m_base || p >= m_base + m_size) return static_cast<unsigned>(-1);
    return static_cast<unsigned>(p - m_base);
}

int MMFList::removeMem(const char* name)
{
    if (name == nullptr || *name == '\0') return -1;
    return ::shm_unlink(plexorShmName(name).c_str());
}
