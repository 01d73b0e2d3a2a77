/*
 * Passes a session's alarms by name to the PlexorAlarmCatalog, through a sink that the factory
 * makes once the alarm interface is initialised; before that the factory returns null.
 */
#include "server/session/CtiSessionAlarms.h"

#include "AlarmInterface/AlarmInterface.h"

namespace {

class CatalogSessionAlarms : public CtiSessionAlarms {
public:
    CatalogSessionAlarms() : mAlarms("PlexorAlarmCatalog") {}
    void raise(const char* alarmName, const std::vector<AlarmValue>& params) override
    {
        // The caller's list is const, so send is handed a copy.
        std::vector<AlarmValue> copies(params);
        mAlarms.send(alarmName, AlarmDefStruct::CatalogSeverity, copies);
    }
    void setApplicationId(const char* applicationId) override
    {
        AlarmValue id("CTIAppID", applicationId, "Process ID");
        mAlarms.setAppInfo(id, "Process Identifier for CTIHandler");
    }

private:
    AlarmInterface mAlarms;
};

}  // namespace

std::shared_ptr<CtiSessionAlarms> makeCatalogSessionAlarms()
{
    if (!AlarmInterface::isInitialized()) return nullptr;
    return std::make_shared<CatalogSessionAlarms>();
}
