#pragma once
// CSettingsHelper: the program's numbered preferences (ids 0-65), each a named value of
// "Properties" with a built-in default. Ids outside 0..65 have no name, default 0 and are
// never stored.
//
// - A default may be replaced by the product definition's value at "/*/DefaultSettings/"
//   followed by the setting's name, asked through the product-value hook.
// - Id 7 "General - Enable Shell Integration" defaults to 1 when the shell hook says the
//   context-menu handler is installed; writing it calls the shell hook to register or remove it.
// - Each id has an integer default and a text default; the text default is empty except
//   where the table gives a text.
//
// Rulings:
// - Id 16 "Startup - Set Volume" defaults to the counted tokens "(1:0)(2:80)" (check 0, text "80").
// - Id 42 is "View - Auto Size Truncate Long Values", the table's name.
// - GetById(id, default) and Get(id, default): the second argument is the default only for ids
//   outside the table, which have none of their own.
// Thread: a helper belongs to the thread that uses its key (the global one: the UI thread).

#include <functional>
#include <memory>

#include "core/WString.h"
#include "system/settings/SettingsKey.h"

struct SSettingsHelperHooks {
    // The product definition's text at a path; false when it has none.
    std::function<bool(const CWString& strPath, CWString& strValue)> fnProductValue;
    // Whether the shell context-menu handler is installed.
    std::function<bool()> fnIsShellHandlerInstalled;
    // Registers (true) or removes (false) the shell context-menu extension.
    std::function<void(bool bEnable)> fnSetShellIntegration;
};

// Install at start-up, before the helpers are used; the defaults have no product values,
// no handler and do nothing on id 7.
void InstallSettingsHelperHooks(SSettingsHelperHooks hooks);
void ResetSettingsHelperHooks();

class CSettingsHelper {
public:
    static constexpr int kCount = 66;
    static constexpr int kShellIntegrationId = 7;

    // Over its own "Properties" key.
    CSettingsHelper();
    // Over the caller's key, which must outlive the helper.
    explicit CSettingsHelper(CSettingsKey& key);

    // The setting's name; empty outside 0..65.
    static CWString GetName(int nId);
    int GetDefaultInt(int nId) const;
    CWString GetDefaultString(int nId) const;

    // The stored value, else the default.
    int GetInt(int nId) const;
    int GetById(int nId) const { return GetInt(nId); }
    int GetById(int nId, int nOutsideDefault) const;
    int Get(int nId, int nOutsideDefault) const { return GetById(nId, nOutsideDefault); }
    CWString GetString(int nId) const;

    // Write the named value; false for ids outside the table or an unopened key.
    bool Set(int nId, int nValue, int nFlags = 0);
    bool SetInt(int nId, int nValue) { return Set(nId, nValue); }
    bool SetString(int nId, const CWString& strText);

private:
    std::unique_ptr<CSettingsKey> m_spOwnKey;
    CSettingsKey* m_pKey;
};

// The one global helper, over g_PreferencesKey: the one start-up installs (made by the core's
// factory), else, before that or without it, a plain helper over the same key.
CSettingsHelper& GetSettingsHelper();
// Start-up's helper; only the first one is kept, for the rest of the process.
void InstallSettingsHelper(std::unique_ptr<CSettingsHelper> spHelper);
bool HasInstalledSettingsHelper();
