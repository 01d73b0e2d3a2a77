#pragma once
// An intercom speed dial as a line keeps it: its number and names at their
// own length, made from and into the fixed form the signals carry.

#include <string>

#include "CtiInterface/CtiInterface_CommonTypes.h"

struct LineSpeeddial {
    std::string mSpeeddial;
    std::string mSpeeddialName;
    std::wstring mSpeeddialUnicodeName;

    LineSpeeddial() = default;
    LineSpeeddial(const CCtiApiIntercomSpeeddial& s)
        : mSpeeddial(s.mSpeeddial.c_str(), s.mSpeeddial.length()),
          mSpeeddialName(s.mSpeeddialName.c_str(), s.mSpeeddialName.length()),
          mSpeeddialUnicodeName(static_cast<const wchar_t*>(s.mSpeeddialUnicodeName), s.mSpeeddialUnicodeName.length())
    {
    }
    operator CCtiApiIntercomSpeeddial() const
    {
        CCtiApiIntercomSpeeddial s;
        s.mSpeeddial.set(mSpeeddial.data(), static_cast<unsigned>(mSpeeddial.size()));
        s.mSpeeddialName.set(mSpeeddialName.data(), static_cast<unsigned>(mSpeeddialName.size()));
        s.mSpeeddialUnicodeName.set(mSpeeddialUnicodeName.data(), static_cast<unsigned>(mSpeeddialUnicodeName.size()));
        return s;
    }
};
