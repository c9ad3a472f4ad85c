/*
 * Gives typed access to settings by number: a fixed table maps an id to its stored name and its
 * default. A read goes through GetById or GetString, which work out the default first and pass it
 * to the settings key as the fallback. Defaults can be replaced through installed hooks, and a
 * hook is also told when shell integration is switched. GetSettingsHelper hands out the installed
 * helper, or else a shared one on g_PreferencesKey.
 */
#include "system/settings/SettingsHelper.h"

#include <atomic>
#include <mutex>

#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"

namespace {

// Says where a default comes from: the number or text in the table row, the user's music folder,
// or a question to the shell hook at the time of the call.
enum class EDefault { Int, Text, MusicFolder, ShellHandler };

// One table row. Its position is the setting's id, so rows must not be reordered or removed and a
// new one has to agree with the id constants; the second row, for example, is id 1.
struct SSetting {
    const char16_t* m_pszName;
    int m_nDefault;
    EDefault m_eKind = EDefault::Int;
    const char16_t* m_pszText = u"";
};

// The table, by id.
const SSetting kSettings[CSettingsHelper::kCount] = {
    {u"Startup - Check For New Version", 0, EDefault::Text, u"(1:1)(1:1)"},
    {u"General - Music Location", 0, EDefault::MusicFolder},
    {u"General - Make Default Music Player", 1},
    {u"General - Minimize To System Tray", 0},
    {u"Rovuvu - Always On Top", 0},
    {u"General - Inactive Mini View Transparent", 1},
    {u"General - Keep Tracks Organized", 0},
    {u"General - Enable Shell Integration", 0, EDefault::ShellHandler},
    {u"General - Online Metadata Automatic Disc Lookup and Submit", 1},
    {u"General - Online Metadata Automatic Cover Art Submit", 1},
    {u"General - Online Metadata Automatic Ratings Submit", 0},
    {u"Startup - Mode (1)", 0},
    {u"Startup - Page (1)", 0},
    {u"Startup - Show Splash Screen", 1},
    {u"Startup - Start Playback", 0},
    {u"Startup - Optimize Volume", 1},
    {u"Startup - Set Volume", 0, EDefault::Text, u"(1:0)(2:80)"},
    {u"Library Server Conversion - Encoder", 3},
    {u"Library Server Conversion - Quality", 0},
    {u"General - Automatically Import Files", 0},
    {u"Tagging - Update Tags", 1},
    {u"General - Windows Startup Run Mode", 0},
    {u"General - Jump On Play Mode Audio", 0},
    {u"General - Jump On Play Mode Video", 3},
    {u"General - List Double Click Mode", 1},
    {u"General - Play Button Mode (1)", 0},
    {u"General - Previous Button Mode", 1},
    {u"General - Show Stop Button", 1},
    {u"General - Start Playback On Add", 1},
    {u"General - Clear Recently Imported On Exit (1)", 0},
    {u"General - Clear Playing Now On Exit", 0},
    {u"General - Hot Key Mode", 0},
    {u"View - Show List Grid Lines", 1},
    {u"View - List Tool Tips", 1},
    {u"View - List Check For Missing Files", 1},
    {u"View - List Autosize Columns", 0},
    {u"View - Left Mouse Lasso", 0},
    {u"View - Auto Expand Tree", 1},
    {u"View - Auto Size Tree", 0},
    {u"Sorting - Ignore Articles", 0},
    {u"Sorting - Empty Values Last", 1},
    {u"Sorting - Auto Save List Sorting (1)", 1},
    {u"View - Auto Size Truncate Long Values", 1},
    {u"View - Right Click MRU Count", 1},
    {u"CD - Use Digital Playback", 1},
    {u"Ripping - Auto Rip Mode", 1},
    {u"Ripping - Analyze Audio During Ripping", 1},
    {u"Ripping - Get Cover Art After Ripping", 1},
    {u"Ripping - Show Recently Ripped Playlist After Ripping", 1},
    {u"Ripping - Eject After Ripping", 1},
    {u"Ripping - Play Sound After Ripping", 0},
    {u"Ripping - Complete Sound File", 0, EDefault::Text, u"chord.wav"},
    {u"Burning - Complete Sound File", 0, EDefault::Text, u"chord.wav"},
    {u"Burning - Play Sound After Burn", 0},
    {u"Burning - ISO Version", 1},
    {u"Burning - Use Playback Settings", 0},
    {u"Burning - Writer Name", 0},
    {u"Burning - Eject After Burn", 1},
    {u"Burning - Direct Decoding", 1},
    {u"Burning - Test Mode", 0},
    {u"Burning - Write CD Text", 1},
    {u"Burning - Close Disc", 0},
    {u"Burning - Data File System", 0},
    {u"File Associations - Play Audio CDs", 1},
    {u"Library Server Conversion - Convert audio files", 0},
    {u"DVDRip - Player Region Code", 1},
};

// Guards g_hooks; taken only to copy or replace the whole set.
std::mutex g_hooksMutex;
SSettingsHelperHooks g_hooks;

// Returns a copy so that the hooks run without the lock held; a hook may then install or reset
// hooks itself without a deadlock.
SSettingsHelperHooks Hooks()
{
    std::lock_guard lock(g_hooksMutex);
    return g_hooks;
}

bool IsInTable(int nId)
{
    return nId >= 0 && nId < CSettingsHelper::kCount;
}

// The product definition's replacement for a default, if it has one.
bool ProductDefault(int nId, CWString& strValue)
{
    // The id is used as an index below without a test, so callers check IsInTable first.
    const SSettingsHelperHooks hooks = Hooks();
    if (!hooks.fnProductValue)
        return false;
    return hooks.fnProductValue(CWString(u"/*/DefaultSettings/") + kSettings[nId].m_pszName, strValue);
}

} // namespace

void InstallSettingsHelperHooks(SSettingsHelperHooks hooks)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks = std::move(hooks);
}

void ResetSettingsHelperHooks()
{
    // An empty set leaves the table's own defaults in force.
    InstallSettingsHelperHooks({});
}

// m_pKey is taken from m_spOwnKey, so the owning member has to be initialised first. All access
// goes through m_pKey, whichever constructor was used.
CSettingsHelper::CSettingsHelper() : m_spOwnKey(std::make_unique<CSettingsKey>()), m_pKey(m_spOwnKey.get())
{
    m_spOwnKey->Open(kPreferencesKeyName);
}

// The key is only borrowed and has to outlive the helper; m_spOwnKey stays empty.
CSettingsHelper::CSettingsHelper(CSettingsKey& key) : m_pKey(&key)
{
}

CWString CSettingsHelper::GetName(int nId)
{
    return IsInTable(nId) ? CWString(kSettings[nId].m_pszName) : CWString();
}

// The product's value comes first, then the shell hook for the row of that kind, then the number
// in the table. An id outside the table gives 0.
int CSettingsHelper::GetDefaultInt(int nId) const
{
    if (!IsInTable(nId))
        return 0;
    CWString strProduct;
    if (ProductDefault(nId, strProduct)) {
        // A product text that is no number is passed over, and the search goes on as if there were
        // none.
        if (const auto nProduct = ParseSettingNumber(strProduct))
            return static_cast<int>(*nProduct);
    }
    if (kSettings[nId].m_eKind == EDefault::ShellHandler) {
        const SSettingsHelperHooks hooks = Hooks();
        // Without a hook the handler counts as not installed.
        return hooks.fnIsShellHandlerInstalled && hooks.fnIsShellHandlerInstalled() ? 1 : 0;
    }
    return kSettings[nId].m_nDefault;
}

CWString CSettingsHelper::GetDefaultString(int nId) const
{
    if (!IsInTable(nId))
        return CWString();
    CWString strProduct;
    // Unlike the number, a product text is taken as it is, even when empty.
    if (ProductDefault(nId, strProduct))
        return strProduct;
    if (kSettings[nId].m_eKind == EDefault::MusicFolder)
        return GetMyMusicFolder();
    return kSettings[nId].m_pszText;
}

int CSettingsHelper::GetInt(int nId) const
{
    return GetById(nId, 0);
}

// nOutsideDefault serves only ids outside the table; a setting that is merely not stored gets its
// own default.
int CSettingsHelper::GetById(int nId, int nOutsideDefault) const
{
    if (!IsInTable(nId))
        return nOutsideDefault;
    // The default is worked out before the read, so the hooks may be called even when a value is
    // stored.
    return m_pKey->ReadInt(kSettings[nId].m_pszName, GetDefaultInt(nId));
}

CWString CSettingsHelper::GetString(int nId) const
{
    if (!IsInTable(nId))
        return CWString();
    return m_pKey->ReadString(kSettings[nId].m_pszName, GetDefaultString(nId));
}

bool CSettingsHelper::Set(int nId, int nValue, int nFlags)
{
    // A refused write ends here, so the shell hook hears only of values that were stored.
    if (!IsInTable(nId) || !m_pKey->WriteInt(kSettings[nId].m_pszName, nValue, nFlags))
        return false;
    if (nId == kShellIntegrationId) {
        const SSettingsHelperHooks hooks = Hooks();
        if (hooks.fnSetShellIntegration)
            hooks.fnSetShellIntegration(nValue != 0);
    }
    return true;
}

// Takes no flags and calls no hook; only Set passes a change on to the shell integration.
bool CSettingsHelper::SetString(int nId, const CWString& strText)
{
    if (!IsInTable(nId))
        return false;
    return m_pKey->WriteString(kSettings[nId].m_pszName, strText);
}

namespace {

// Lets readers find the installed helper without a lock; ownership lies with the static pointer in
// InstallSettingsHelper.
std::atomic<CSettingsHelper*> g_pInstalledSettingsHelper{nullptr};

} // namespace

void InstallSettingsHelper(std::unique_ptr<CSettingsHelper> spHelper)
{
    // Kept to the end of the process: callers hold on to the reference they were given.
    static std::unique_ptr<CSettingsHelper> s_spInstalled;
    // The first helper stays for good: a later one is destroyed on return, and null is ignored.
    if (s_spInstalled || !spHelper)
        return;
    s_spInstalled = std::move(spHelper);
    // Published only after ownership has been taken, so a reader never gets a helper that is about
    // to be destroyed.
    g_pInstalledSettingsHelper.store(s_spInstalled.get());
}

bool HasInstalledSettingsHelper()
{
    return g_pInstalledSettingsHelper.load() != nullptr;
}

CSettingsHelper& GetSettingsHelper()
{
    if (CSettingsHelper* pInstalled = g_pInstalledSettingsHelper.load())
        return *pInstalled;
    // Made on the first call that finds nothing installed. It works on the shared key, so what it
    // reads depends on whether that key is open at the time. A reference given out earlier keeps
    // pointing here after an install.
    static CSettingsHelper s_helper(g_PreferencesKey);
    return s_helper;
}
