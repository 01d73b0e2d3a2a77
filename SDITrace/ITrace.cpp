#include "SDITrace/ITrace.h"

#include <cwchar>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}

std::set<const ITrace*>& registry()
{
    static std::set<const ITrace*> objects;
    return objects;
}

}  // namespace

ITrace::ITrace() = default;

ITrace::~ITrace()
{
    std::lock_guard<std::mutex> lock(registryLock());
    registry().erase(this);
}

void ITrace::trace(int level, const wchar_t* text)
{
    if (text == nullptr) return;
    std::string narrow;
    try {
        for (const wchar_t* p = text; *p != L'\0'; ++p) {
            int c = std::wctob(static_cast<wint_t>(*p));
            narrow.push_back(c == EOF ? '@' : static_cast<char>(c));
        }
    } catch (...) {
        return;
    }
    trace(level, narrow.c_str());
}

void ITrace::registerTrace(ITrace* object)
{
    if (object == nullptr) return;
    std::lock_guard<std::mutex> lock(registryLock());
    registry().insert(object);
}

bool ITrace::isRegistered(const ITrace* object)
{
    std::lock_guard<std::mutex> lock(registryLock());
    return registry().count(object) != 0;
}

size_t ITrace::registeredCount()
{
    std::lock_guard<std::mutex> lock(registryLock());
    return registry().size();
}
