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

std::string authenticationConnector::getReadDSN()
{
    authenticationUtils::trace("authenticationConnector::getReadDSN:enter");
    loadDSNs("getReadDSN");
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    authenticationUtils::trace("authenticationConnector  ReadDSN is:%s", readDSN.c_str());
    authenticationUtils::trace("authenticationConnector  WriteDSN is:%s", writeDSN.c_str());
    return readDSN;
}

std::string authenticationConnector::getWriteDSN()
{
    authenticationUtils::trace("authenticationConnector::getWriteDSN:enter");
    loadDSNs("getWriteDSN");
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    authenticationUtils::trace("authenticationConnector ReadDSN is:%s", readDSN.c_str());
    authenticationUtils::trace("authenticationConnector WriteDSN is:%s", writeDSN.c_str());
    return writeDSN;
}

void authenticationConnector::forgetDSNs()
{
    std::lock_guard<std::mutex> guard(m_StaticGuard);
    readDSN.clear();
    writeDSN.clear();
}
