#pragma once
// The store pages' command addresses: "vxstore://command?type=<name>&<key>=<value>...".
// Rulings:
// - An address is a command only when its own scheme is "vxstore"; an address that merely
//   holds "vxstore://" (in its query, say) is not one.
// - An info page's name is only letters, digits, "_" and "-", so it never leaves the store's
//   page folder.
// - The home, cart, sign-up and sign-in pages of a web address are the store's only on the
//   store's own site: the address's scheme and host (with its port) equal the store's service
//   address's, whole and without regard to case; a host that merely begins or ends like it is
//   another site, whose pages of those names are its own.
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

// A page of the store's own web site that the store view answers itself.
enum class EStoreSitePage { None, ClearCart, Home, SignUp, SignOut, SignIn };

// "scheme://host[:port]" of an http or https address, lower-cased; empty for any other address.
CWString WebAddressOrigin(const CWString& strAddress);
// The text between "&pc=" and the next "&" or the end; empty without one.
CWString StorePageCodeText(const CWString& strAddress);
// Which page the http(s) address is for a store whose site is strServiceAddress (its scheme and
// host; empty: the store has none).
EStoreSitePage FindStoreSitePage(const CWString& strAddress, const CWString& strServiceAddress);
