#pragma once
// The address of the maker's redirect service.
// Rulings: the service's base address is product string 1 (the definition's redirect
// address); the query joins it with "?" or "&" as the base needs; values are UTF-8 and
// percent-encoded.
// Thread: any.

#include "core/WString.h"

// Product string id of the redirect service's base address.
constexpr int c_nRedirectServiceString = 1;

// Base + "prodname=" + "&version=" + "&type=", then "&command=" and "&service=" when not empty.
// Empty when the product definition has no redirect address (or the tools module is missing).
CWString BuildRedirectUrl(const CWString& strType, const CWString& strCommand, const CWString& strService);
