#pragma once
// The token-validation service's answers as records: the description of a
// valid token (status 200) with its scope list, and the error (status 400).
// Member names are the answers' own and match exactly.

#include <list>
#include <string>

#include "auth/json/CJSONBinding.h"

class IMSJsonParser_Validate_API_ResponseScopeCfg : public CJSONBaseCfg {
public:
    int decode(const CJSONElement* elem, CJSONTraceBuffer& trace) override;
    int encode(CJSONElement* elem, CJSONTraceBuffer& trace) override;

    std::list<CJSONString> elems;
};

class IMSJsonParser_Validate_API_ResponseCfg : public CJSONBaseCfg {
public:
    int decode(const CJSONElement* elem, CJSONTraceBuffer& trace) override;
    int encode(CJSONElement* elem, CJSONTraceBuffer& trace) override;

    CJSONParser mParser{mTrace};
    CJSONTraceBuffer mTrace;
    IMSJsonParser_Validate_API_ResponseScopeCfg scope;
    CJSONString token_type{"token_type"};
    CJSONInt expires_in{"expires_in"};
    CJSONString user_id{"user_id"};
    CJSONString client_id{"client_id"};
};

class IMSJsonParser_Validate_API_Error_ResponseCfg : public CJSONBaseCfg {
public:
    int decode(const CJSONElement* elem, CJSONTraceBuffer& trace) override;
    int encode(CJSONElement* elem, CJSONTraceBuffer& trace) override;

    CJSONParser mParser{mTrace};
    CJSONTraceBuffer mTrace;
    CJSONString error{"error"};
    CJSONString error_description{"error_description"};
};
