/*
 * Turns each status table call into one line of text and keeps the lines in memory in call order.
 * The three activity methods join their arguments with single spaces and hand the result to add,
 * which appends it under the mutex that calls also takes. The text is built before the lock is
 * taken, so the lock covers no more than the append.
 */
#include "AlarmInterface/StatusTableWriter.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes empty text. The
// separators stay: a null ipv4 leaves two spaces in a row, and the fields after it keep their
// places.
std::string field(const char* text) { return text ? text : ""; }

} // namespace

void RecordingStatusTables::add(std::string call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(std::move(call));
}

std::vector<std::string> RecordingStatusTables::calls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The copy is made before the lock is released, so a caller can walk it while other threads go
    // on adding.
    return mCalls;
}

void RecordingStatusTables::ProviderOpenActivity(OpenActivity activity, int connectionId, const char* appId,
                                                 const char* ipv4, const char* ipv6, const char* loginUserId,
                                                 int reason, long timeStamp)
{
    add("Provider " + std::to_string(activity) + " " + std::to_string(connectionId) + " " + field(appId) + " " +
        field(ipv4) + " " + field(ipv6) + " " + field(loginUserId) + " " + std::to_string(reason) + " " +
        std::to_string(timeStamp));
}

void RecordingStatusTables::DeviceOpenActivity(OpenActivity activity, int connectionId, const char* deviceName,
                                               const char* appId, const char* rtpAddress,
                                               const char* associatedAddress, bool mediaControlled,
                                               int deviceType, int reason, long timeStamp)
{
    add("Device " + std::to_string(activity) + " " + std::to_string(connectionId) + " " + field(deviceName) + " " +
        field(appId) + " " + field(rtpAddress) + " " + field(associatedAddress) + " " +
        std::to_string(mediaControlled ? 1 : 0) + " " + std::to_string(deviceType) + " " + std::to_string(reason) +
        " " + std::to_string(timeStamp));
}

void RecordingStatusTables::LineOpenActivity(OpenActivity activity, int connectionId, const char* dirNum,
                                             const char* deviceName, const char* appId, int reason,
                                             long timeStamp)
{
    add("Line " + std::to_string(activity) + " " + std::to_string(connectionId) + " " + field(dirNum) + " " +
        field(deviceName) + " " + field(appId) + " " + std::to_string(reason) + " " + std::to_string(timeStamp));
}
