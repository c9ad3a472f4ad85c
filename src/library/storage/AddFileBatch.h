#pragma once
// CAddFileBatch: a scope in which files are added to one library, such as an import's loop
// of AddFile calls. What does not depend on the file is settled once per batch: the picture
// settings, the product's audio-only rule, the folders pictures are stored in, and the
// pictures each media folder holds (listed once, and again whenever the folder's modification
// time changes, so a picture that arrives during the batch is still found). AddFile opens a
// batch of its own when its caller has none: a lone add is a batch of one.
// Thread: a batch belongs to the thread that opened it; other threads do not see it.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

// What the threads that prepare one import's files share about the disk, held for the run:
// each folder's pictures listed once, whether it is remote, and whether a picture location
// is there, looked at once by whichever thread asks first while the others wait for it.
// Thread: any.
class CSharedFolderLooks {
public:
    const CWStringArray& ListFolderPictures(const CWString& strFolder);
    bool IsRemoteFolder(const CWString& strFolder);
    bool FileExists(const CWString& strPath);

private:
    struct SFolder {
        std::once_flag m_listed;
        CWStringArray m_aPictures;
        std::once_flag m_looked;
        bool m_bRemote = false;
    };
    struct SFile {
        std::once_flag m_looked;
        bool m_bExists = false;
    };
    // The entries are spread over shards by their text's hash, each with a lock of its own:
    // eight readers asking about different pictures seldom meet on one lock.
    struct SShard {
        std::mutex m_mutex;
        // Entries are never removed: a reference stays good for the cache's life.
        std::map<CWString, SFolder> m_mapFolders;
        std::map<CWString, SFile> m_mapFiles;
    };
    static constexpr size_t kShards = 16;

    SShard& ShardOf(const CWString& strText);
    SFolder& FolderOf(const CWString& strFolder);

    std::array<SShard, kShards> m_aShards;
};

class CAddFileBatch {
public:
    // A batch opened while one for the same library is open on this thread joins that one.
    // pShared (may be null): the looks at folders this batch shares with other threads'.
    explicit CAddFileBatch(HVDB* pDatabase, CSharedFolderLooks* pShared = nullptr);
    ~CAddFileBatch();
    CAddFileBatch(const CAddFileBatch&) = delete;
    CAddFileBatch& operator=(const CAddFileBatch&) = delete;

    // The batch open on this thread for the library; null outside one.
    static CAddFileBatch* GetCurrent(const HVDB* pDatabase);

    // "File Location - Image File Location Rule" and the cover-art folder, read on first use.
    int GetImageLocationRule();
    const CWString& GetCoverArtFolder();
    // The product definition's "/*/SpecialFeatures/AudioOnly".
    bool IsAudioOnly();

    // The folder's "*.jpg" files, as ListFolderFiles gives them.
    const CWStringArray& ListFolderPictures(const CWString& strFolder);
    // IsRemotePath of the folder.
    bool IsRemoteFolder(const CWString& strFolder);
    // FileExists of a picture location; once per run where the looks are shared. The batch
    // keeps the shared looks' answers, which stand for the run: asking again would take their
    // lock for each file.
    bool PictureExists(const CWString& strPath);
    // IsFolderWritable without the write test; only a yes is kept.
    bool EnsureFolder(const CWString& strFolder);
    // A picture location by a key of everything it is made from (the settings above aside):
    // made by make() on the first ask for the key.
    template <class TMake>
    CWString GetImageLocation(const CWString& strKey, TMake make)
    {
        auto it = m_mapImageLocations.find(strKey);
        if (it == m_mapImageLocations.end())
            it = m_mapImageLocations.emplace(strKey, make()).first;
        return it->second;
    }

private:
    struct SFolder {
        bool m_bListed = false;
        // The folder's modification time when it was listed, and when the listing began.
        int64_t m_nModifiedNs = 0;
        int64_t m_nListedNs = 0;
        CWStringArray m_aPictures;
        std::optional<bool> m_obRemote;
        // The shared listing, once had.
        const CWStringArray* m_paShared = nullptr;
    };

    // The folder's entry; the files of a folder come together, so the last one asked for is
    // kept at hand.
    SFolder& FolderOf(const CWString& strFolder);

    HVDB* m_pDatabase;
    CSharedFolderLooks* m_pShared;
    // The batch this one stands in for on the thread, restored when this one ends.
    CAddFileBatch* m_pPrevious;
    bool m_bJoined;
    std::optional<int> m_onImageLocationRule;
    std::optional<CWString> m_ostrCoverArtFolder;
    std::optional<bool> m_obAudioOnly;
    std::map<CWString, SFolder> m_mapFolders;
    std::pair<const CWString, SFolder>* m_pLastFolder = nullptr;
    // The shared looks' answers about picture locations.
    std::map<CWString, bool> m_mapSharedPictures;
    std::set<CWString> m_setMadeFolders;
    std::map<CWString, CWString> m_mapImageLocations;
};
