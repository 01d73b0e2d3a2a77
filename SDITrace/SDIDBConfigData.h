#pragma once
// The SDI trace settings of one service on this node, read from the
// configuration database (every value bound, never part of a statement's
// text) and from the platform preferences "<application>.output".

#include <string>

#include "SDITrace/SDIBaseConfigData.h"

namespace dbl {
class Connector;
}

class SDIDBConfigData : public SDIBaseConfigData {
public:
    static constexpr int kEnterpriseService = 11;
    static constexpr const char* kEnterpriseNode = "EnterpriseWideData";

    // serviceType: the TypeService enum of the service (the server's is 4).
    explicit SDIDBConfigData(int serviceType);
    ~SDIDBConfigData() override;

    int Read() override;

    int serviceType() const { return mServiceType; }
    const std::string& applicationName() const { return mApplicationName; }

    // The version is read once per process; tests start over with this.
    static void forgetVersion();

private:
    int readAll(dbl::Connector& connector, const char*& step, std::string& progress);
    // The steps of readAll, each 0 or the failure that ends it.
    int readNodeName(dbl::Connector& connector, const std::string& nodeId);
    void readCompression(dbl::Connector& connector);
    int readServiceRow(dbl::Connector& connector);
    int readTypeService(dbl::Connector& connector);
    int readClusterId(dbl::Connector& connector);
    void readTraceDevices(dbl::Connector& connector);
    void readVersion();
    void readPreferences();

    int mServiceType;
    std::string mServiceText;
    std::string mApplicationName;
};
