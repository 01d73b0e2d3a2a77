#pragma once
// The credential store's database connection, on the read or the write
// data source named in the node's "ims" preferences (PLATFORM subsystem).

#include <mutex>
#include <string>

#include "platform/dbl/Connector.h"

class authenticationConnector : public dbl::Connector {
public:
    enum AcType { READ = 0, WRITE = 1 };
    // The connection string every directory query of the library uses.
    static constexpr const char* kFixedConnection = "DSN=dvn2;UID=dbims";

    explicit authenticationConnector(AcType type);

    static std::string getReadDSN();
    static std::string getWriteDSN();
    // Forgets the cached names, so the next call reads the preferences again.
    static void forgetDSNs();

private:
    static void loadDSNs(const char* caller);
    static std::string cachedDSN(bool write);

    static std::mutex m_StaticGuard;
    static std::string readDSN;
    static std::string writeDSN;
};
