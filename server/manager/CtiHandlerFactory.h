#pragma once
// How the manager makes a connection's session process: a creator registered
// under the process type's name ("CTIHandler"). The session registers its
// own; tests register a probe under the same name.

#include <memory>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "Sdl/net/SdlX509Certificate.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Utilities/CtiZqList.h"
#include "Utilities/CtiZqListShare.h"

struct CtiHandlerCreateArgs {
    SdlProcessId parent;
    CCtiConnectionHandle connHandle;
    std::string peerIpAddr;
    bool ipv6 = false;
    int peerPort = 0;
    int encoding = 1;
    SdlProcessId socketPid;
    int listenPort = 0;
    bool tls = false;
    std::string cipher;
    std::string x509Name;
    std::string instanceId;
    unsigned reconnectRetryCount = 0;
    SdlX509Certificate peerCert;   // a certificate the cluster's proxy did not issue; empty otherwise

    // The call-control nodes as the manager knows them when it makes the session.
    CtiZqList zqList;
    // The manager's CTI server nodes, shared as it publishes them; none: empty.
    std::shared_ptr<const CtiZqListShare> ctiList;
};

// The new process's id, or the null id when it could not be made.
typedef SdlProcessId (*CtiHandlerCreator)(const CtiHandlerCreateArgs& args);

constexpr const char* kCtiHandlerTypeName = "CTIHandler";

// Registers (or, with null, removes) the creator of a process type.
void registerProcessCreator(const char* typeName, CtiHandlerCreator creator);
// Runs the creator registered under the name; the null id when there is none.
SdlProcessId createRegisteredProcess(const char* typeName, const CtiHandlerCreateArgs& args);
