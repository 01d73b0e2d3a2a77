/*
 * Two routes lead to the SDI trace: CTITRACE calls the installed binding through gBinding, and
 * DBTRACE goes through the singleton's slot under its lock. Both end in toSdi, which adds the
 * category bit. installVtxTraceBinding fills the slot first and gBinding second;
 * releaseVtxTraceBinding clears gBinding first and then has the slot delete the object, which the
 * slot owns.
 */
#include "VTXDCAccess/VtxTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "SDITrace/SDIBase.h"
#include "SDITrace/SDIGOFSingleton.h"

namespace {

std::atomic<VTXCTIAccessTraceImpl*> gBinding{nullptr};

void toSdi(int mask, const char* text)
{
    // The line is passed as an argument of "%s", so a percent sign in already formatted text isn't
    // expanded a second time.
    if (SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance()) sdi->tracef(mask | vtxtrace::kCategoryBit, "%s", text);
}

}  // namespace

void VTXCTIAccessTraceImpl::traceLog(int mask, const char* text) { toSdi(mask, text); }
void VTXCTIAccessTraceImpl::CTITrace(int mask, const char* text) { toSdi(mask, text); }

VTXTraceSingleton& VTXTraceSingleton::instance()
{
    // Allocated once and not deleted, so code that runs during static destruction can still reach
    // the slot.
    static VTXTraceSingleton* slot = new VTXTraceSingleton;
    return *slot;
}

void VTXTraceSingleton::setTraceObject(VTXTrace* object)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_object == nullptr) m_object = object;
}

VTXTrace* VTXTraceSingleton::getTraceObject()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_object;
}

void VTXTraceSingleton::cleanTraceObject()
{
    std::lock_guard<std::mutex> lock(m_lock);
    delete m_object;
    m_object = nullptr;
}

bool VTXTraceSingleton::cleanTraceObject(VTXTrace* object)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (object == nullptr || m_object != object) return false;
    delete m_object;
    m_object = nullptr;
    return true;
}

void VTXTraceSingleton::trace(int mask, const char* text)
{
    // The lock is held through traceLog, so the object can't be deleted in the middle of a call.
    // An override of traceLog must not call back into the singleton: the mutex isn't recursive.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_object != nullptr) m_object->traceLog(mask, text);
}

VTXCTIAccessTraceImpl* installVtxTraceBinding()
{
    auto* binding = new VTXCTIAccessTraceImpl;
    VTXTraceSingleton::instance().setTraceObject(binding);
    // setTraceObject doesn't report a refusal, so reading the slot back shows whether this binding
    // got in.
    if (VTXTraceSingleton::instance().getTraceObject() != binding) {
        // Another binding is in place: this one only feeds CTITRACE.
        delete binding;
        return nullptr;
    }
    gBinding = binding;
    return binding;
}

void releaseVtxTraceBinding()
{
    // The exchange hands the pointer to one caller only; a repeated release gets null and does
    // nothing.
    VTXCTIAccessTraceImpl* binding = gBinding.exchange(nullptr);
    if (binding != nullptr) VTXTraceSingleton::instance().cleanTraceObject(binding);
}

void CTITRACE(int mask, const char* format, ...)
{
    VTXCTIAccessTraceImpl* binding = gBinding.load();
    if (binding == nullptr) return;
    char line[vtxtrace::kLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    binding->CTITrace(mask, line);
}

void DBTRACE(int mask, const char* format, ...)
{
    // Spares the formatting when nothing listens. The slot may empty after this test, so trace
    // checks it again under the lock.
    if (VTXTraceSingleton::instance().getTraceObject() == nullptr) return;
    char line[vtxtrace::kLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    VTXTraceSingleton::instance().trace(mask, line);
}

VTXScope::VTXScope(const char* name)
{
    // The name "Purge" gives "-->Purge" here and a length of 8; the destructor overwrites the
    // first three characters to log "<--Purge". A null name leaves the bare arrow.
    const size_t n = name != nullptr ? strnlen(name, kNameChars) : 0;
    std::memcpy(m_ScopeName, "-->", 3);
    if (n > 0) std::memcpy(m_ScopeName + 3, name, n);
    m_ScopeName[3 + n] = '\0';
    m_ScopeNameLen = static_cast<int>(3 + n);
    logScope(m_ScopeName);
    std::memcpy(m_ScopeName, "   ", 3);
}

VTXScope::~VTXScope()
{
    std::memcpy(m_ScopeName, "<--", 3);
    logScope(m_ScopeName);
}

void VTXScope::logScope(const char* text) { DBTRACE(vtxtrace::kEntryExit, "%s", text); }
