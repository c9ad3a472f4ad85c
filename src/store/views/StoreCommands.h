#pragma once
// The store pages' command addresses: "vxstore://command?type=<name>&<key>=<value>...".
// Rulings:
// - An address is a command only when its own scheme is "vxstore"; an address that merely
//   holds "vxstore://" (in its query, say) is not one.
// - An info page's name is only letters, digits, "_" and "-", so it never leaves the store's
//   page folder.
// Thread: any.

#include "core/WString.h"

class VXStoreCommand {
public:
    // False when the address is not a command.
    bool Parse(const CWString& strAddress);
    // The command name, lower-cased.
    const CWString& GetType() const { return m_strType; }
    // The first value of the key (any case); with bDecode percent-decoded as UTF-8.
    CWString GetValue(const char16_t* pszKey, bool bDecode) const;

private:
    CWString m_strType;
    CWString m_strQuery;
};

bool IsStoreCommandAddress(const CWString& strAddress);
bool IsSafeStorePageName(const CWString& strName);
