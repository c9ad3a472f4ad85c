#pragma once
// Calls of automation members by name for the object tests, with the arguments they take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

// Calls a member by name; the result.
inline CVariant CallMember(IDispatch* pObject, const char16_t* pszMember, std::vector<CVariant> aArgs = {},
                           WORD wFlags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    DISPID nId = DISPID_UNKNOWN;
    EXPECT_EQ(S_OK, GetDispatchId(pObject, pszMember, &nId)) << CWString(pszMember).ToUtf8();
    CVariant result;
    EXPECT_EQ(S_OK, InvokeDispatch(pObject, nId, wFlags, aArgs.data(), UINT(aArgs.size()), &result))
        << CWString(pszMember).ToUtf8();
    return result;
}
inline CVariant I4Arg(LONG n)
{
    return CVariant(MakeVariantI4(n));
}
inline CVariant TextArg(const CWString& str)
{
    return CVariant(MakeVariantBstr(str));
}
