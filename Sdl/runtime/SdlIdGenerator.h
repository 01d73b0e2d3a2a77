#pragma once
// Name-to-number registry: hands out the process-local signal ids and state ids.

#include <cstdint>
#include <map>
#include <string>

#include "Sdl/runtime/SdlOS.h"

class SdlIdGenerator {
public:
    SdlIdGenerator() : mNextId(0) {}
    explicit SdlIdGenerator(uint32_t startValue) : mNextId(startValue) {}

    uint32_t nextId();
    uint32_t idForName(const char* name);
    // Binds name to id; throws SdlExceptionBase "ID already defined" when the id
    // carries another name.
    void predefineIdForName(const char* name, uint32_t id);
    // The bound name, or "" for an unknown id; never null.
    const char* nameForId(uint32_t id);
    bool isNameDefined(const char* name);

private:
    uint32_t nextIdLocked();

    uint32_t mNextId;
    SdlRecursiveMutex mMutex;
    std::map<uint32_t, const char*> mIdToName;   // the caller's text, not a copy
    std::map<std::string, uint32_t> mNameToId;
};
