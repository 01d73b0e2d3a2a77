#include "auth/authenticationConnector.h"

#include <stdexcept>

#include "auth/authenticationUtils.h"
#include "platform/Preferences.h"

std::mutex authenticationConnector::m_StaticGuard;
std::string authenticationConnector::readDSN;
std::string authenticationConnector::writeDSN;

authenticationConnector::authenticationConnector(AcType type)
    : dbl::Connector(type == WRITE ? getWriteDSN() : getReadDSN(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION)
{
}

void authenticationConnector::loadDSNs(const char* caller)
{
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    if (!readDSN.empty() && !writeDSN.empty())
        return;
    try {
        dvn::util::Preferences prefs(dvn::util::Preferences::PLATFORM, "ims");
        readDSN = prefs.get("readdsn", "NO_READ_DSN_PROVIDED");
        writeDSN = prefs.get("writedsn", "NO_WRITE_DSN_PROVIDED");
        authenticationUtils::trace("authenticationConnector::Read Prefs.");
    } catch (const dvn::util::PreferencesException& failure) {
        authenticationUtils::trace("authenticationConnector::%s:Exception", caller);
        readDSN.clear();
        writeDSN.clear();
        throw std::runtime_error(failure.getMessage());
    }
}

std::string authenticationConnector::cachedDSN(bool write)
{
    const char* caller = write ? "getWriteDSN" : "getReadDSN";
    authenticationUtils::traceStep("authenticationConnector::%s:enter", caller);
    loadDSNs(caller);
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    const char* gap = write ? " " : "  ";
    authenticationUtils::traceStep("authenticationConnector%sReadDSN is:%s", gap, readDSN.c_str());
    authenticationUtils::traceStep("authenticationConnector%sWriteDSN is:%s", gap, writeDSN.c_str());
    return write ? writeDSN : readDSN;
}

std::string authenticationConnector::getReadDSN() { return cachedDSN(false); }

std::string authenticationConnector::getWriteDSN() { return cachedDSN(true); }

void authenticationConnector::forgetDSNs()
{
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    readDSN.clear();
    writeDSN.clear();
}
