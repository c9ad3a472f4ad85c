/*
 * Watches folder trees through inotify and asks the owner for a background auto-import when
 * something in them changes. The watch thread adds one kernel watch per folder, then polls,
 * gathers changes until they calm down and posts a trigger, which the UI thread turns into the
 * import. An event tells only that something changed, not what to import; the import searches for
 * itself. Folders beyond the kernel's watch limit are covered by a trigger at fixed intervals.
 * SetIgnoreChanges reaches the watch thread through a flag and a time stamp.
 */
#include "tools/import/WatchFoldersThread.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/Tools.h"
#include "core/FileDescriptor.h"
#include "platform/base/Time.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "tools/import/ImportSettings.h"

namespace {

constexpr int kWatchTriggerMessage = 1;
// Also bounds how late the loop notices a stop request or the end of a quiet period when no events
// arrive.
constexpr int kWatchPollMs = 100;
// IN_CLOSE_WRITE reports a written file once, when its writer closes it; IN_MODIFY would report
// the single writes of a long copy.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ATTRIB;

// Only the folders are returned. The second list that GetFolders fills is dropped, so it does not
// narrow what is watched.
CWStringArray WatchListFolders()
{
    CWStringArray astrFolders;
    for (const auto& spEntry : LoadWatchFolders()) {
        CWStringArray astrExcludes;
        spEntry->GetFolders(astrFolders, astrExcludes, false);
    }
    return astrFolders;
}

// Gives 0 when the file cannot be read; the number is used for the log line only.
int ReadWatchLimit()
{
    std::ifstream in("/proc/sys/fs/inotify/max_user_watches");
    int nLimit = 0;
    in >> nLimit;
    return nLimit;
}

} // namespace

// The inotify descriptor and what each watch stands for (the watch thread only).
struct CWatchFoldersThread::SWatchState {
    CFileDescriptor fd;
    std::unordered_map<int, std::string> mapFolders; // watch -> folder, ending in "/"
    std::vector<std::string> aUnwatched;
    bool bLimitLogged = false;

    // Watches the folder and every folder below it; symbolic links are not followed.
    void AddTree(const std::string& strFolder, CWatchFoldersThread& owner)
    {
        if (owner.IsStopRequested())
            return;
        // The watch is added before the folder is listed. A subfolder made in between is then
        // found by the listing or reported as an event; in the other order it could be missed.
        const int nWatch = inotify_add_watch(fd.Get(), strFolder.c_str(), kWatchMask | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (nWatch < 0) {
            if (errno == ENOSPC) {
                if (!bLimitLogged)
                    LogLine(eLogImport, u"CWatchFoldersThread",
                            u"The kernel's limit of %d folder watches (fs.inotify.max_user_watches) is reached: "
                            u"folders that cannot be watched are rescanned every %d minutes",
                            ReadWatchLimit(), static_cast<int>(kWatchRescanMs / 60000));
                bLimitLogged = true;
                aUnwatched.push_back(strFolder);
            }
            // Other errors, such as a folder that vanished meanwhile, just leave this branch out;
            // they do not put it on the rescan list.
            return;
        }
        // inotify returns the same number for a folder it already watches, so when a folder moves
        // within the tree, walking it again replaces its old path here.
        mapFolders[nWatch] = strFolder;
        DIR* pDir = opendir(strFolder.c_str());
        if (!pDir)
            return;
        while (const dirent* pEntry = readdir(pDir)) {
            // Skips hidden folders and also "." and "..", which would make the recursion endless.
            if (pEntry->d_name[0] == '.')
                continue;
            const std::string strChild = strFolder + pEntry->d_name;
            struct stat st {};
            if (lstat(strChild.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                AddTree(strChild + "/", owner);
        }
        closedir(pDir);
    }
};

CWatchFoldersThread::CWatchFoldersThread(CSynchronizeDatabase* pOwner) : CWatchFoldersThread(pOwner, WatchListFolders())
{
}

// The ignore time starts at construction, so changes within the first kWatchIgnoreMs are not
// counted. With no folders the thread is never started.
CWatchFoldersThread::CWatchFoldersThread(CSynchronizeDatabase* pOwner, const CWStringArray& astrFolders)
    : m_pOwner(pOwner), m_astrFolders(astrFolders), m_nIgnoreTick(GetTickCount())
{
    m_bDeliverOnStop = false;
    if (!m_astrFolders.IsEmpty())
        Start(THREAD_PRIORITY_LOWEST);
}

CWatchFoldersThread::~CWatchFoldersThread()
{
    Stop();
}

void CWatchFoldersThread::SetIgnoreChanges(bool bIgnore)
{
    // The time is set before the flag. When ignoring ends, the watch thread could otherwise see
    // the cleared flag with the old time and count a change that belongs to the ignored period.
    m_nIgnoreTick = GetTickCount();
    m_bIgnore = bIgnore;
}

// Reads the list afresh and compares it in order: another length, another path or the same folders
// in another order all give false.
bool CWatchFoldersThread::WatchesTheList() const
{
    const CWStringArray astrList = WatchListFolders();
    return std::equal(astrList.begin(), astrList.end(), m_astrFolders.begin(), m_astrFolders.end());
}

// Changes stay ignored for kWatchIgnoreMs after the flag is cleared, because events of the
// program's own writes can arrive late.
bool CWatchFoldersThread::IsIgnoring() const
{
    return m_bIgnore.load() || GetTickCount() - m_nIgnoreTick.load() < kWatchIgnoreMs;
}

void CWatchFoldersThread::Trigger()
{
    ++m_nTriggers;
    CThreadNotificationWindow::Post(this, kWatchTriggerMessage, 0);
}

void CWatchFoldersThread::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kWatchTriggerMessage || !m_pOwner)
        return;
    LogLine(eLogImport, u"CWatchFoldersThread::ProcessMainThreadMessage", u"Processing folder change");
    m_pOwner->ImportAutoImport(true);
}

int CWatchFoldersThread::Thread()
{
    SWatchState state;
    state.fd.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!state.fd.IsValid()) {
        LogLine(eLogImport, u"CWatchFoldersThread", u"inotify is not available: %d", errno);
        // Set on failure too: it says that the setup is over, not that folders are being watched.
        m_bSetUp = true;
        return 0;
    }
    for (const CWString& strFolder : m_astrFolders) {
        state.AddTree(EnsureTrailingBackslash(strFolder, u'/').ToUtf8(), *this);
        LogLine(eLogImport, u"CWatchFoldersThread::Thread", u"Watching folder '%s'", strFolder);
    }
    m_nWatched = static_cast<int>(state.mapFolders.size());
    m_nUnwatched = static_cast<int>(state.aUnwatched.size());
    m_bSetUp = true;

    bool bPending = false;
    DWORD nFirstChange = 0;
    DWORD nLastChange = 0;
    DWORD nLastRescan = GetTickCount();
    alignas(inotify_event) char buffer[16384];
    while (!IsStopRequested()) {
        pollfd pfd{state.fd.Get(), POLLIN, 0};
        if (poll(&pfd, 1, kWatchPollMs) > 0) {
            const ssize_t nRead = read(state.fd.Get(), buffer, sizeof(buffer));
            int nCounted = 0;
            int nIgnored = 0;
            // Events have varying lengths, as len bytes of name follow each header. A failed read
            // gives -1 and the loop does not run.
            for (ssize_t nAt = 0; nAt < nRead;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
                nAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
                const auto it = state.mapFolders.find(pEvent->wd);
                // The kernel has removed this watch, for instance because its folder was deleted.
                // The entry must go, and the event does not count as a change.
                if (pEvent->mask & IN_IGNORED) {
                    if (it != state.mapFolders.end())
                        state.mapFolders.erase(it);
                    continue;
                }
                // A new or moved-in folder gets watches for its whole tree. AddTree inserts into
                // mapFolders and may invalidate the iterator, so it must not be used after this
                // call.
                if (it != state.mapFolders.end() && (pEvent->mask & IN_ISDIR) &&
                    (pEvent->mask & (IN_CREATE | IN_MOVED_TO)) && pEvent->len && pEvent->name[0] != '.')
                    state.AddTree(it->second + pEvent->name + "/", *this);
                // Events without a known folder count too, such as the queue overflow, which
                // carries watch -1: changes were lost, so an import is due.
                ++(IsIgnoring() ? nIgnored : nCounted);
            }
            if (nCounted > 0) {
                const DWORD nNow = GetTickCount();
                if (!bPending)
                    nFirstChange = nNow;
                bPending = true;
                nLastChange = nNow;
                m_nChanges += nCounted;
            }
            m_nIgnored += nIgnored;
            if (nCounted > 0 || nIgnored > 0)
                LogLine(eLogImport, u"CWatchFoldersThread::Thread", u"Detected change (ignore: %d)",
                        nCounted > 0 ? 0 : 1);
            m_nWatched = static_cast<int>(state.mapFolders.size());
            m_nUnwatched = static_cast<int>(state.aUnwatched.size());
        }
        const DWORD nNow = GetTickCount();
        // Triggers once changes have paused for kWatchQuietMs, or kWatchMaxDelayMs after the first
        // one, so a steady stream cannot hold the import back forever. The unsigned differences
        // survive the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (bPending && (nNow - nLastChange >= kWatchQuietMs || nNow - nFirstChange >= kWatchMaxDelayMs)) {
            LogLine(eLogImport, u"CWatchFoldersThread::Thread", u"Posting message to reconcile changes");
            bPending = false;
            Trigger();
        }
        if (!state.aUnwatched.empty() && nNow - nLastRescan >= kWatchRescanMs) {
            nLastRescan = nNow;
            Trigger();
        }
        ++m_nPasses;
    }
    return 1;
}
