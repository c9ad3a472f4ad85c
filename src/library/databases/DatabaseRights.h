#pragma once
// CDatabaseRights: the rights of this process on a library, decided just before it loads.
// It holds "lock.zrd" in the library folder with an exclusive lock while the library is
// loaded; a process (or another library root of this process) that cannot take the lock, or
// that asks for read-only use, works on a throwaway copy in the read-only folder, and party
// mode works on a copy in the party-mode folder, so that nothing reaches the library's files.
//
// Rulings:
// - When the copy cannot be made, UpdateBeforeLoad returns false with the library root's last
//   error set and the library folder unchanged: the load must then fail, never read the
//   library in place or a partial copy.
// - Release puts the library root back on the folder it was asked to load, so that the next
//   load decides its rights on the library itself, not on the copy.
// - A library that already lies in the copy folder is used where it is: emptying that folder
//   would delete the library being copied.
// - A library server's library (downloaded into the connected-library folder) takes no lock
//   and no copy, read-only asked or not.
// Thread: the library root calls UpdateBeforeLoad and Release under its database lock; the
// flags may be read from any thread.

#include <atomic>

#include "core/WString.h"
#include "library/Forward.h"
#include "system/files/DiskFile.h"

class CDatabaseRights {
public:
    explicit CDatabaseRights(HVDB* pDatabase);
    ~CDatabaseRights();
    CDatabaseRights(const CDatabaseRights&) = delete;
    CDatabaseRights& operator=(const CDatabaseRights&) = delete;

    // Takes the lock or switches to a copy; false when the copy could not be made.
    [[nodiscard]] bool UpdateBeforeLoad(bool bReadOnlyRequested);
    // Drops the lock (deleting "lock.zrd") and clears read-only.
    void Release();

    bool IsReadOnly() const { return m_bReadOnly.load(std::memory_order_relaxed) != 0; }
    bool IsPartyMode() const { return m_bPartyMode.load(std::memory_order_relaxed) != 0; }
    bool IsReady() const { return m_bReady.load(std::memory_order_relaxed) != 0; }
    // Set by the library root from its load options before UpdateBeforeLoad.
    void SetPartyMode(bool bPartyMode) { m_bPartyMode.store(bPartyMode ? 1 : 0, std::memory_order_relaxed); }
    // Cleared while the library is being filled from a library server.
    void SetReady(bool bReady) { m_bReady.store(bReady ? 1 : 0, std::memory_order_relaxed); }

private:
    bool TakeLock();
    void ReleaseLock();
    void WarnReadOnly(const CWString& strText, const CWString& strMessageId);
    bool SwitchToCopy(const CWString& strCopyFolder);

    HVDB* m_pDatabase;
    CDiskFile m_fileLock;
    CWString m_strLockPath;
    CWString m_strSourceFolder; // the folder asked for, while the library root works on a copy
    std::atomic<int> m_bPartyMode{0};
    std::atomic<int> m_bReadOnly{0};
    std::atomic<int> m_bReady{1};
};
