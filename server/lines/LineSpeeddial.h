#pragma once
// An intercom speed dial as a line keeps it: its number and names at their
// own length, nothing while they are empty (as they are on every line that
// is not an intercom line), made from and into the fixed form the signals
// carry.

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "CtiInterface/CtiSparseText.h"

struct LineSpeeddial {
    CtiSparseText<> mSpeeddial;
    CtiSparseText<> mSpeeddialName;
    CtiSparseText<wchar_t> mSpeeddialUnicodeName;

    LineSpeeddial() = default;
    LineSpeeddial(const CCtiApiIntercomSpeeddial& s)
    {
        mSpeeddial.assign(s.mSpeeddial.c_str(), s.mSpeeddial.length());
        mSpeeddialName.assign(s.mSpeeddialName.c_str(), s.mSpeeddialName.length());
        mSpeeddialUnicodeName.assign(static_cast<const wchar_t*>(s.mSpeeddialUnicodeName),
                                     s.mSpeeddialUnicodeName.length());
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
