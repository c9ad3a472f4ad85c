#pragma once
// The update check: a worker thread fetches the update information (the setting "Update
// Check - Address", by default the product's update address), reads which versions of the
// program, its modules and its packages are installed (settings key "Plugins"), decides which
// offered entries are newer and, when one is, saves the text as "Update.xml" in the temporary
// folder and starts the installer helper with "/Q /Update <file>", waits for it and reports its
// result. Entries that ask for special handling go to a handler instead, when nothing else is
// offered (the store data's deltas among them).
// The update information may be a web page carrying its parts between marker comments: the
// update XML (root "ZNUpdateInfo", version 1, groups of "Entry" elements), a new "PDT.xml" and
// a new "FileAssociations.xml".
// Rulings:
// - The information is fetched only over https (plain http only from this machine's loopback
//   address, for tests); any other address is not fetched.
// - Our modules carry the program's own version, so the component rows read it for each.
// - Downloaded code never runs unchecked: an entry names its package description by an https
//   address (URL) and carries the description's SHA-256 ("SHA256" attribute, 64 hexadecimal
//   digits); the description carries its package's. The helper installs only what matches.
// - The check waits for the helper on its own thread and reports the helper's result in a
//   message box and the log; a stop of the check ends the wait and the helper with it.
// Thread: the parse functions on any thread; the check on its own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/WString.h"
#include "system/threads/Thread.h"

inline constexpr char16_t kUpdateAddressSetting[] = u"Update Check - Address";
inline constexpr char16_t kUpdateFileName[] = u"Update.xml";

struct CUpdateEntry {
    CWString strName;
    uint64_t nVersion = 0;
    uint64_t nMinVersion = 0;
    int bSingleUpdate = 0;
    int bRequired = 0;
    int bSilent = 0;
    int bSpecialHandling = 0;
    CWString strDescription;
    CWString strInfoUrl;
    CWString strSize;
    CWString strType;
    CWString strUrl;
    CWString strGroup;
    CWString strContent;
    int bNeeded = 0;
    CWString strSha256;
};

struct CUpdateInfo {
    uint64_t nOwnVersion = 0;
    std::vector<CUpdateEntry> aEntries;
    std::vector<CUpdateEntry> aOffered;
};

// 1 when the text was read (also when it offers nothing); 0 when the program's version is 0.
int ParseUpdateInformation(CUpdateInfo& info, const CWString& strText, const CWString& strGroupFilter);
int ReadInstalledVersions(CUpdateInfo& info);
void MarkNeededUpdates(CUpdateInfo& info);
// The block's root version above the installed data file's.
bool IsEmbeddedFileNewer(const CWString& strBlock, const CWString& strRoot, const CWString& strFileName);
// The "version" attribute of the named root as a number ("." or "," as the decimal point); 0
// when missing.
double GetXmlRootVersion(const CWString& strText, const CWString& strRoot);
// True for an address the check may fetch.
bool IsUpdateAddressAllowed(const CWString& strUrl);

// The installer helper's exit codes for "/Q /Update <file>".
enum EUpdateInstallExit {
    eUpdateExitInstalled = 0,
    eUpdateExitUsage = 1,
    eUpdateExitUnreadable = 2,
    eUpdateExitNotVerified = 4,
    eUpdateExitNotDownloaded = 5,
    eUpdateExitFailed = 6,
};
// What the user is told of the helper's exit code (translated).
CWString GetUpdateInstallResultText(int nExitCode);

using FSpecialUpdateEntry = std::function<void(const CUpdateEntry& entry)>;
// The entry of the music store's catalog deltas: its first version part is the latest data
// version, its URL the base address of the delta archives.
inline constexpr char16_t kStoreDataUpdateEntry[] = u"Zezudiri Library";
inline constexpr char16_t kStoreDataUpdateStore[] = u"Calvent Halvora";
// What the program does with an entry that asks for special handling: the store-data entry
// gives its store one delta step, on the check's thread; other entries are ignored.
void HandleSpecialUpdateEntry(const CUpdateEntry& entry);

class CUpdateCheckThread : public CThread {
public:
    // Starts at once at the lowest priority. A check the user asked for (bTellUser) says how it
    // ended in a message box; the one at start-up stays silent.
    CUpdateCheckThread(const CWString& strUrl, FSpecialUpdateEntry fnSpecial, bool bTellUser = false);
    ~CUpdateCheckThread() override;

    void SetStopFlag(BOOL bStop = TRUE) override;
    // The body's result once it ended: 1 processed, 0 stopped early.
    int GetResult() const { return m_nResult.load(); }
    // What the user was told of the check once it ended; empty when nothing was said.
    CWString GetToldText() const { return m_strTold; }

protected:
    int Thread() override;

private:
    int Check();
    int RunUpdateInstaller(const CWString& strUpdateFile);
    // Tells the user, when the check was asked for; 0 for the body to end with.
    int Tell(const CWString& strText);

    CWString m_strUrl;
    FSpecialUpdateEntry m_fnSpecial;
    std::atomic<int> m_nCancel{0};
    std::atomic<int> m_nResult{0};
    bool m_bTellUser;
    CWString m_strTold;
};

// The application's start-up knows the update check by this name.
using CUpdateChecker = CUpdateCheckThread;

// The loader's step: starts the check when "Check for updates every" is on and its interval
// has passed.
void CheckForUpdatesIfDue();
// Help > "Check for Updates...": the check at once, saying how it ended (bTellUser).
void CheckForUpdatesNow(bool bTellUser = false);
// Start-up: the loader checks for updates when the interval of "Check for updates every" has
// passed.
void InstallUpdateCheck();
