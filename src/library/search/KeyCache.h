#pragma once
// CKeyCache: stored orders of file lists, one data file per key in a folder of the library
// ("Cache/File List Sort/"), listed in "Index.dat". An entry names the fields its order
// depends on; a change of one of them drops it, as do seven days, a new library identity
// and storing the same key again. An order's data file is written on a thread of its own
// (StoreOrder); whatever reads or deletes the file waits for its write first.
// Thread: only under the library's database lock (the writing threads touch only their file).

#include <cstdint>
#include <future>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

inline constexpr const char16_t* kFileListSortCache = u"File List Sort";
inline constexpr int kKeyCacheFormat = 4;
inline constexpr int64_t kKeyCacheLifetimeSeconds = 604800;

struct CKeyCacheEntry {
    CWString strFileName; // within the folder
    CWString strKey;
    CWStringArray aFieldNames;
    int64_t nExpiry = 0; // seconds since 1970 (UTC); 0 never expires
    int nFormat = kKeyCacheFormat;
    CWString strIdentity; // the media database's GUID text
};

class CKeyCache {
public:
    // Loads and prunes the index of the folder.
    CKeyCache(HVDB* pDatabase, const CWString& strFolder);
    // Saves the index.
    ~CKeyCache();
    CKeyCache(const CKeyCache&) = delete;
    CKeyCache& operator=(const CKeyCache&) = delete;

    const CWString& GetFolder() const { return m_strFolder; }
    int GetEntryCount() const { return static_cast<int>(m_aEntries.size()); }
    const CKeyCacheEntry& GetEntry(int nIndex) const { return m_aEntries[size_t(nIndex)]; }

    // The path of the data file stored for the key (exact comparison); empty when none.
    CWString Lookup(const CWString& strKey);
    // A new entry for the key (an old one goes first); the path to write its data to, or
    // empty when the order must not be stored. Null names mean every field.
    CWString Add(const CWString& strKey, const CWStringArray* pFieldNames);
    // Add, with the order written to the entry's file on a thread of its own, so that the
    // caller need not wait for a long order to reach the disk. False when it is not stored.
    bool StoreOrder(const CWString& strKey, const CWStringArray* pFieldNames, std::vector<int> anOrder);
    // Waits until every order StoreOrder took is written (or has failed, leaving no file).
    void FinishWrites();
    // Drops every entry that depends on the field (all entries for an empty name).
    bool InvalidateField(const CWString& strFieldName);
    // Drops expired entries, entries without their file, of another format or library.
    bool Prune();
    bool DeleteEntry(int nIndex);
    void LoadIndex();
    bool SaveIndex();

private:
    struct SPendingWrite {
        CWString strFileName;
        std::future<bool> written;
    };
    // The first numbered file name that neither a file nor an entry takes: an entry's file may
    // still be on its way, or have failed.
    CWString NewDataFileName() const;
    void FinishWrite(const CWString& strFileName);

    HVDB* m_pDatabase;
    CWString m_strFolder;
    std::vector<CKeyCacheEntry> m_aEntries;
    std::vector<SPendingWrite> m_aWrites;
    uint64_t m_nLastUse = 0;
};

// The order file: "MFIA CACHE", 1, N, then the former index of the entry at each position.
bool LoadCachedOrder(CMediaInfoArray& list, const CWString& strPath);
bool SaveCachedOrder(const CWString& strPath, const std::vector<int>& anOrder);
