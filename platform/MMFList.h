#pragma once
// One named shared-memory region, addressed by logical offsets. The writer
// creates and grows it; readers open it read-only and see growth only after
// opening it again. Names resolve under the installation root
// (plexorShmName). A region with an empty name lives in this process only.

#include <cstddef>
#include <string>

class MMFList {
public:
    explicit MMFList(const char* name);
    ~MMFList();
    MMFList(const MMFList&) = delete;
    MMFList& operator=(const MMFList&) = delete;

    // Writer: replaces any region of the name with a new one of size bytes,
    // zeroed. 0 on success.
    int createMem(unsigned size);
    // Reader: maps the region as it is now, read-only. 0 on success.
    int openMem();
    // Writer: grows the region to size bytes; content stays, the rest is zero.
    int resizeMem(unsigned size);

    // Null for an offset outside the mapping.
    void* getMemAddressAtOffset(unsigned offset) const;
    // (unsigned)-1 for an address outside the mapping.
    unsigned getOffsetOfMemAddress(const void* address) const;

    // The bytes mapped in this process.
    size_t mappedSize() const { return m_size; }

    // Removes the region of that name (its mappings stay valid).
    static int removeMem(const char* name);

private:
    void unmap();

    std::string m_name;     // as given
    std::string m_shmName;  // under the installation root
    int m_fd = -1;          // the writer keeps it to grow the region
    unsigned char* m_base = nullptr;
    size_t m_size = 0;
};
