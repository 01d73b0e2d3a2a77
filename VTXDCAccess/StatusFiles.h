#pragma once
// A local service's status pair: a lock file the running owner holds
// write-locked for its whole life, and an 8-byte status file with the
// owner's start time and a state id it raises whenever its published data
// change. mmfControl is both the owner's side and the reader's test.
// Names resolve under the installation root.

#include <cstdint>
#include <string>

#include "VTXDCAccess/StatusTable.h"

// The status file, field by field.
namespace vtxstatus {
constexpr size_t kCreationTime = 0, kStateId = 4, kBytes = 8;
constexpr const char* kPlexorStatusFile = "DVN_PlexorstatusFile";
constexpr const char* kPlexorStatusLock = "/dev/shm/DVN_PlexorstatusLock";
constexpr const char* kGenStatusFile = "DVN_GENstatusFile";
constexpr const char* kGenStatusLock = "/dev/shm/DVN_GENstatusLock";
constexpr size_t kGenNameChars = 50;
}  // namespace vtxstatus

class mmfControl {
public:
    explicit mmfControl(MMFprocessId id);
    virtual ~mmfControl();
    mmfControl(const mmfControl&) = delete;
    mmfControl& operator=(const mmfControl&) = delete;

    void PlexorStarted();
    void GENStarted();
    void updatePlexorStateId();
    void updateGENStateId();
    void waitForAccess() {}

    // Whether the server runs, with its status file's two fields. Ask from a
    // process other than the owner: record locks belong to the process.
    static bool PlexorisUp(int32_t& startTime, int32_t& stateId);
    static bool GENisUp(int id, int32_t& startTime, int32_t& stateId);

    // The state id in the owner's mapping (0 without one).
    int32_t plexorStateId() const;
    const std::string& genStatusFileName() const { return m_dvnGENStatusFileName; }
    const std::string& genStatusLockName() const { return m_dvnGENStatusLockName; }

private:
    struct Pair {
        uint8_t* file = nullptr;
        int fd = -1;
        int lockFd = -1;
        std::string lockPath;
    };
    // Takes the write lock of the lock file (waiting for another owner),
    // then creates, sizes and maps the status file.
    void start(Pair& pair, const std::string& fileName, const std::string& lockPath, const char* who);
    void stop(Pair& pair, const std::string& fileName);
    static int createMMF(const std::string& name, size_t length);
    static int openMMF(const std::string& name);
    static uint8_t* mapMMF(int fd, size_t length, int mode);
    static void closeMMF(const std::string& name, uint8_t*& address, int& fd, size_t length, bool remove);
    static bool isUp(const std::string& fileName, const std::string& lockPath, int32_t& startTime, int32_t& stateId,
                     bool generic);

    Pair m_plexor;
    Pair m_gen;
    std::string m_dvnGENStatusFileName;
    std::string m_dvnGENStatusLockName;
    MMFprocessId m_myProcId;
};
