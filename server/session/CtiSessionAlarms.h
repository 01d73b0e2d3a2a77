#pragma once
// Where a session raises its alarms. The session holds one sink or none (no
// alarm is raised then); the program gives each session the catalog's, tests
// a recorder.

#include <memory>
#include <vector>

#include "AlarmInterface/AlarmValue.h"

class CtiSessionAlarms {
public:
    virtual ~CtiSessionAlarms() = default;
    // Every alarm of the session is raised at the catalog's Null severity.
    virtual void raise(const char* alarmName, const std::vector<AlarmValue>& params) = 0;
    // The session's application id ("CTIAppID"), sent with its later alarms.
    virtual void setApplicationId(const char* applicationId) = 0;
};

// A sink on the server's alarm catalog; null when the alarm interface is not
// initialised in this program.
std::shared_ptr<CtiSessionAlarms> makeCatalogSessionAlarms();
