/*
 * Keeps two maps under one recursive mutex, so that a name keeps the number it first got. Fresh
 * numbers come from a counter that steps over those bound beforehand.
 */
#include "Sdl/runtime/SdlIdGenerator.h"

#include <cstring>

#include "Sdl/runtime/SdlException.h"

uint32_t SdlIdGenerator::nextIdLocked()
{
    for (;;) {
        ++mNextId;
        // try_emplace leaves an entry that exists alone: with 1 and 2 predefined, a counter at 0
        // passes both and returns 3, whose null entry means no name yet.
        auto it = mIdToName.try_emplace(mNextId, nullptr).first;
        if (it->second == nullptr) return mNextId;
    }
}

uint32_t SdlIdGenerator::nextId()
{
    SdlRecursiveMutexGuard g(mMutex);
    return nextIdLocked();
}

uint32_t SdlIdGenerator::idForName(const char* name)
{
    if (!name) name = "";
    SdlRecursiveMutexGuard g(mMutex);
    uint32_t& id = mNameToId[name];
    // A name not seen before has just been entered with 0, which stands for unassigned.
    if (id != 0) return id;
    id = nextIdLocked();
    mIdToName[id] = name;
    return id;
}

void SdlIdGenerator::predefineIdForName(const char* name, uint32_t id)
{
    if (!name) name = "";
    {
        SdlRecursiveMutexGuard g(mMutex);
        const char*& bound = mIdToName[id];
        if (bound == nullptr || std::strcmp(bound, name) == 0) {
            bound = name;
            mNameToId[name] = id;
            return;
        }
    }
    throw SdlExceptionBase("ID already defined", 0);
}

const char* SdlIdGenerator::nameForId(uint32_t id)
{
    SdlRecursiveMutexGuard g(mMutex);
    auto it = mIdToName.find(id);
    return (it == mIdToName.end() || it->second == nullptr) ? "" : it->second;
}

bool SdlIdGenerator::isNameDefined(const char* name)
{
    SdlRecursiveMutexGuard g(mMutex);
    return mNameToId.count(name ? name : "") != 0;
}
