#include "SDITrace/ITrace.h"

#include <atomic>
#include <cwchar>
#include <string>

namespace {

std::atomic<ITrace::Removal>& removalHook()
{
    static std::atomic<ITrace::Removal> hook{nullptr};
    return hook;
}

}  // namespace

ITrace::ITrace() = default;

ITrace::~ITrace()
{
    // Every entry holding this object goes, not only the first.
    if (Removal remove = removalHook().load())
        while (remove(this) != -1) {
        }
}

void ITrace::installRemoval(Removal removal) { removalHook().store(removal); }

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
