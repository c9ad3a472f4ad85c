/*
 * Keeps a settings file's tree in memory together with the list of changes not yet written. Reads
 * and edits first reload the tree if the file on disk has changed; an edit then goes both into the
 * tree and onto the list. Flush takes a lock between processes, loads the file afresh, replays the
 * list on it and puts the result in the file's place. One mutex guards all of this state, and
 * methods whose names end in "Locked" expect the caller to hold it.
 */
#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/FileDescriptor.h"
#include "platform/registry/RegistryFile.h"

namespace {

CError SystemError(const std::string& strWhat, const std::string& strPath)
{
    // Copied first, because building the message may allocate and change errno.
    const int nError = errno;
    return MakeError(nError, strWhat + " \"" + strPath + "\": " + std::strerror(nError));
}

int64_t ModifiedNs(const struct stat& st)
{
    // Nanoseconds let two writes within one second be told apart: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string FolderOf(const std::string& strPath)
{
    // "/a/b.xml" gives "/a", "/b.xml" gives "/" and "b.xml" gives ".".
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// Holds an exclusive flock on the lock file beside the store's file.
class CFileLock {
public:
    // Waits until the lock is free. The lock sits on a file of its own because Flush replaces the
    // settings file by a rename: a lock on the old file would not hold off a process that opens
    // the new one.
    CResult<void> Lock(const std::string& strLockPath)
    {
        m_spFd = std::make_unique<CFileDescriptor>(::open(strLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // A settings folder removed while the program runs is made again rather than losing the write.
        if (!m_spFd->IsValid() && errno == ENOENT && ::mkdir(FolderOf(strLockPath).c_str(), 0700) == 0)
            m_spFd = std::make_unique<CFileDescriptor>(::open(strLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!m_spFd->IsValid())
            return SystemError("cannot open the lock file", strLockPath);
        // A signal can interrupt the wait, which then simply starts again.
        while (::flock(m_spFd->Get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return SystemError("cannot lock", strLockPath);
        }
        return {};
    }

private:
    std::unique_ptr<CFileDescriptor> m_spFd; // closing it releases the lock
};

} // namespace

CRegistryStore::CRegistryStore(CWString strFilePath)
    : m_strFilePath(std::move(strFilePath)),
      m_strFilePathUtf8(m_strFilePath.ToUtf8()),
      m_spRoot(std::make_unique<CRegistryKeyNode>())
{
}

// Writes what is still pending, but an error is lost here. A caller that must know whether the
// settings were saved calls Flush first.
CRegistryStore::~CRegistryStore()
{
    (void)Flush();
}

CResult<void> CRegistryStore::Refresh()
{
    std::lock_guard lock(m_mutex);
    return RefreshLocked();
}

CResult<void> CRegistryStore::RefreshLocked()
{
    struct stat st;
    SFileId id;
    // A missing file leaves id at its default, which is remembered like any other identity. Any
    // other failure of stat returns early and leaves the tree as it was.
    if (::stat(m_strFilePathUtf8.c_str(), &st) == 0)
        id = {true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
    else if (errno != ENOENT)
        return SystemError("cannot look at", m_strFilePathUtf8);
    // An unchanged file costs one stat and no parsing. If that file failed to load before, the
    // remembered error is given again.
    if (m_fileId && *m_fileId == id) {
        if (m_loadError)
            return *m_loadError;
        return {};
    }

    auto loaded = LoadFileLocked();
    if (!loaded) {
        // Remember which file failed, so it is not parsed again until it changes.
        m_fileId = id;
        m_loadError = loaded.Error();
        // Reads now find an empty tree. The pending changes stay on the list and are applied again
        // once the file loads.
        m_spRoot = std::make_unique<CRegistryKeyNode>();
        return loaded.Error();
    }
    // Taken from the file that was actually opened, not from the stat above, as the file may have
    // been replaced in between.
    m_fileId = loaded.Value().m_id;
    m_loadError.reset();
    m_spRoot = std::move(loaded.Value().m_spRoot);
    // Replayed in the order they were made, so this store's own edits win over the reloaded file:
    // a pending 80 still reads as 80 after another process has written 50.
    for (const auto& change : m_aChanges)
        Apply(*m_spRoot, change);
    return {};
}

CResult<CRegistryStore::SLoaded> CRegistryStore::LoadFileLocked() const
{
    SLoaded loaded;
    CFileDescriptor fd(::open(m_strFilePathUtf8.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsValid()) {
        // No file yet counts as an empty tree, not as an error.
        if (errno != ENOENT)
            return SystemError("cannot open", m_strFilePathUtf8);
        loaded.m_spRoot = std::make_unique<CRegistryKeyNode>();
        return loaded;
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return SystemError("cannot look at", m_strFilePathUtf8);
    // Taken before the reading starts: if the file is written to meanwhile, its later identity
    // differs and the next refresh loads it again.
    loaded.m_id = {true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};

    std::string strText;
    char achBuffer[65536];
    for (;;) {
        const ssize_t nRead = ::read(fd.Get(), achBuffer, sizeof(achBuffer));
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            return SystemError("cannot read", m_strFilePathUtf8);
        }
        if (nRead == 0)
            break;
        strText.append(achBuffer, static_cast<size_t>(nRead));
    }
    auto parsed = ParseRegistryText(strText);
    // Adds the path but keeps the code, so a version mismatch can still be told from damage.
    if (!parsed)
        return MakeError(parsed.Error().m_nCode, m_strFilePathUtf8 + ": " + parsed.Error().m_strMessage);
    loaded.m_spRoot = std::move(parsed).Value();
    return loaded;
}

bool CRegistryStore::KeyExists(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    (void)RefreshLocked();
    // A failed refresh is not reported by the read methods. After a failed load the tree is empty,
    // so the key counts as missing; after a failed stat the earlier tree answers.
    return m_spRoot->FindPath(SplitRegistryPath(svKeyPath)) != nullptr;
}

std::optional<SRegistryValue> CRegistryStore::ReadValue(std::u16string_view svKeyPath, std::u16string_view svName)
{
    std::lock_guard lock(m_mutex);
    (void)RefreshLocked();
    const CRegistryKeyNode* pKey = m_spRoot->FindPath(SplitRegistryPath(svKeyPath));
    if (!pKey)
        return std::nullopt;
    const SRegistryValue* pValue = pKey->FindValue(svName);
    if (!pValue)
        return std::nullopt;
    // Returned as a copy, since the next refresh may replace the tree that pValue points into.
    return *pValue;
}

CWStringArray CRegistryStore::GetValueNames(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    (void)RefreshLocked();
    const CRegistryKeyNode* pKey = m_spRoot->FindPath(SplitRegistryPath(svKeyPath));
    // A missing key and a key without values give the same empty array.
    return pKey ? pKey->GetValueNames() : CWStringArray();
}

CWStringArray CRegistryStore::GetSubKeyNames(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    (void)RefreshLocked();
    const CRegistryKeyNode* pKey = m_spRoot->FindPath(SplitRegistryPath(svKeyPath));
    return pKey ? pKey->GetSubKeyNames() : CWStringArray();
}

CResult<void> CRegistryStore::CreateKey(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked({EChange::CreateKey, SplitRegistryPath(svKeyPath), CWString(), SRegistryValue(), {}});
}

CResult<void> CRegistryStore::SetValue(std::u16string_view svKeyPath, const CWString& strName, SRegistryValue value)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked({EChange::SetValue, SplitRegistryPath(svKeyPath), strName, std::move(value), {}});
}

CResult<void> CRegistryStore::DeleteValue(std::u16string_view svKeyPath, std::u16string_view svName)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked({EChange::DeleteValue, SplitRegistryPath(svKeyPath), CWString(svName), SRegistryValue(), {}});
}

CResult<void> CRegistryStore::ClearValues(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked({EChange::ClearValues, SplitRegistryPath(svKeyPath), CWString(), SRegistryValue(), {}});
}

CResult<void> CRegistryStore::ReplaceValues(std::u16string_view svKeyPath,
                                            std::vector<CRegistryKeyNode::SNamedValue> aValues)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked(
        {EChange::ReplaceValues, SplitRegistryPath(svKeyPath), CWString(), SRegistryValue(), std::move(aValues)});
}

CResult<void> CRegistryStore::DeleteKey(std::u16string_view svKeyPath)
{
    std::lock_guard lock(m_mutex);
    return RecordLocked({EChange::DeleteKey, SplitRegistryPath(svKeyPath), CWString(), SRegistryValue(), {}});
}

// The common path of all edits. Success means that the change is in memory and queued; it reaches
// the disk only with Flush.
CResult<void> CRegistryStore::RecordLocked(SChange change)
{
    if (change.m_aPath.empty())
        return MakeError(EINVAL, "the settings store's root key cannot be changed");
    // Brings the tree up to date before the edit, and refuses the edit while the file cannot be
    // loaded.
    auto refreshed = RefreshLocked();
    if (!refreshed)
        return MakeError(refreshed.Error().m_nCode,
                         "settings are not written while the file cannot be read: " + refreshed.Error().m_strMessage);
    // Has to come before the push, which moves the change away.
    Apply(*m_spRoot, change);
    m_aChanges.push_back(std::move(change));
    return {};
}

// Runs on more than one tree for the same change: the one in memory, a reloaded one, and the one
// Flush builds. A change therefore names its key by path and never by pointer. Setting or
// replacing values creates a missing key, even one that another process has deleted meanwhile;
// deleting or clearing values in a missing key does nothing.
void CRegistryStore::Apply(CRegistryKeyNode& root, const SChange& change)
{
    switch (change.m_eKind) {
    case EChange::CreateKey:
        root.CreatePath(change.m_aPath);
        return;
    case EChange::SetValue:
        root.CreatePath(change.m_aPath).SetValue(change.m_strName, change.m_value);
        return;
    case EChange::DeleteValue:
        if (CRegistryKeyNode* pKey = root.FindPath(change.m_aPath))
            pKey->DeleteValue(change.m_strName.View());
        return;
    case EChange::ClearValues:
        if (CRegistryKeyNode* pKey = root.FindPath(change.m_aPath))
            pKey->ClearValues();
        return;
    case EChange::ReplaceValues: {
        CRegistryKeyNode& key = root.CreatePath(change.m_aPath);
        // Without this, old names would remain: replacing A and B with B and C has to leave B and
        // C.
        key.ClearValues();
        for (const auto& value : change.m_aValues)
            key.SetValue(value.m_strName, value.m_value);
        return;
    }
    case EChange::DeleteKey:
        root.DeletePath(change.m_aPath);
        return;
    }
}

bool CRegistryStore::HasPendingChanges() const
{
    std::lock_guard lock(m_mutex);
    return !m_aChanges.empty();
}

CResult<void> CRegistryStore::Flush()
{
    std::lock_guard lock(m_mutex);
    // With nothing pending, neither the lock file nor the settings file is touched.
    if (m_aChanges.empty())
        return {};

    // Held until the function returns, so that loading, replaying and writing form one step for
    // every process that takes this lock.
    CFileLock fileLock;
    auto locked = fileLock.Lock(m_strFilePathUtf8 + ".lock");
    if (!locked)
        return locked;

    // Start again from what is on disk now, so other processes' changes are kept.
    auto loaded = LoadFileLocked();
    // The list is kept, so a later Flush can try again.
    if (!loaded) {
        m_loadError = loaded.Error();
        return loaded.Error();
    }
    std::unique_ptr<CRegistryKeyNode> spRoot = std::move(loaded.Value().m_spRoot);
    for (const auto& change : m_aChanges)
        Apply(*spRoot, change);

    // The new tree stays apart from m_spRoot until the write has succeeded; on failure the tree in
    // memory and the list stand as they were.
    auto written = WriteFileLocked(FormatRegistryText(*spRoot));
    if (!written)
        return written.Error();
    // Remembering the identity of the file just written spares the next refresh from loading it
    // again.
    m_fileId = written.Value();
    m_loadError.reset();
    m_spRoot = std::move(spRoot);
    m_aChanges.clear();
    return {};
}

CResult<CRegistryStore::SFileId> CRegistryStore::WriteFileLocked(const std::string& strText) const
{
    // Made in the same folder because a rename is atomic only within one file system; readers then
    // see the whole old file or the whole new one. mkostemp fills in the six X's in place, so
    // strTemp afterwards holds the real name.
    std::string strTemp = m_strFilePathUtf8 + ".XXXXXX";
    CFileDescriptor fd(::mkostemp(strTemp.data(), O_CLOEXEC)); // mkostemp makes it 0600
    if (!fd.IsValid())
        return SystemError("cannot create a temporary file beside", m_strFilePathUtf8);

    // The argument is built before the body runs, so SystemError reads errno before unlink can
    // change it.
    auto fail = [&](CError error) -> CResult<SFileId> {
        ::unlink(strTemp.c_str());
        return error;
    };
    if (!WriteAllToFd(fd.Get(), strText.data(), strText.size()))
        return fail(SystemError("cannot write", strTemp));
    // The data must be on disk before the rename, or a crash could leave the settings file's name
    // on incomplete content.
    if (::fsync(fd.Get()) != 0)
        return fail(SystemError("cannot sync", strTemp));
    struct stat st;
    // Taken after the last write. The rename keeps inode, size and modification time, so a later
    // stat by path matches this identity.
    if (::fstat(fd.Get(), &st) != 0)
        return fail(SystemError("cannot look at", strTemp));
    if (::rename(strTemp.c_str(), m_strFilePathUtf8.c_str()) != 0)
        return fail(SystemError("cannot replace", m_strFilePathUtf8));

    // Make the rename itself durable.
    CFileDescriptor folder(::open(FolderOf(m_strFilePathUtf8).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is not reported, as the new file is already in place.
    if (folder.IsValid())
        ::fsync(folder.Get());
    return SFileId{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
}
