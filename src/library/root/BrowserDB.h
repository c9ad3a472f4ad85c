#pragma once
// CBrowserDB: the view-scheme database of one library, kept in "browser.zrd" in the library
// folder: a container file with the string "BSDB", the int32 version 1, the int32 count of
// scheme records and then each scheme's "BSID" record. It owns the schemes by ID in one tree
// map (parents by ID) and orders siblings by their sort keys. A missing file gives the
// standard tree (the top-level scheme and the Audio, Images, Video and Documents schemes);
// a file it could not read is never written over.
// Thread: every operation takes the database lock; handles may be used on any thread.

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/organise/TreeItems.h"

// Media types of the standard schemes.
enum EMediaTypeScheme : int {
    MEDIA_TYPE_SCHEME_AUDIO = 0,
    MEDIA_TYPE_SCHEME_IMAGES = 1,
    MEDIA_TYPE_SCHEME_VIDEO = 2,
    MEDIA_TYPE_SCHEME_DOCUMENTS = 3,
};

class CBrowserDB {
public:
    explicit CBrowserDB(HVDB* pDatabase);
    ~CBrowserDB();
    CBrowserDB(const CBrowserDB&) = delete;
    CBrowserDB& operator=(const CBrowserDB&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool bDirty) { m_bDirty = bDirty; }
    // Repeatable IDs, for tests.
    void SeedRandom(uint32_t nSeed) { m_items.SeedRandom(nSeed); }

    // True when the file was read or does not exist (then the standard tree is made and the
    // database is dirty). A damaged file gives false and the schemes read before the damage
    // (a scheme whose parent was not read goes to the top level); it is kept aside and noted
    // for the user (HVDB::NoteDamagedFile). A file of another version, or a damaged one of
    // which no copy could be kept, gives false and an empty database, and is left alone, also
    // by SaveFile.
    bool LoadFile(const CWString& strPath);
    // Writes the file through a temporary file; true when it is in place (the dirty flag then
    // clears). False without writing for a file that LoadFile could not read.
    bool SaveFile(const CWString& strPath);
    // Drops every scheme.
    void ReleaseAll();
    // Drops every scheme and what the last file load noted: as new, for the next library.
    void Clear();

    // The first top-level scheme in sibling order; made with the categories "Artist" and
    // "Album" when there is none.
    CRefPtr<CBrowserScheme> GetFirstScheme();
    // Empty when no scheme has the ID.
    CRefPtr<CBrowserScheme> GetScheme(int nID);
    // The scheme whose names from the top, joined with "\", equal the path (one trailing "\"
    // ignored); empty when none.
    CRefPtr<CBrowserScheme> FindSchemeByPath(const CWString& strPath);
    // Names from the top joined with "\"; empty for an unknown ID.
    CWString GetSchemePath(int nID);
    // Children of the parent (0: the top level) in sibling order; recursive: each child
    // followed by its own descendants.
    void GetSortedChildIDs(int nParentID, bool bRecursive, CDynArray<int>& anOut);
    // Display name: the top level shows product text 7, a first-level "Audio", "Images" or
    // "Video" (any case) product text 8, 9 or 10; other names translated when asked.
    CWString GetSchemeName(int nID, bool bTranslate);
    // The scheme's "Show In Divanta" (default 1), or that of any descendant.
    bool IsShownInDivanta(int nID);
    // ID of the standard scheme of the media type below the first scheme; made when missing
    // and asked; 0 when missing.
    int GetMediaTypeSchemeID(bool bCreate, int nType);
    // Levels below the top (a top-level scheme: 0); -1 for an unknown ID.
    int GetDepth(int nID);
    // True when the IDs are equal or the first is an ancestor of the second.
    bool IsAncestor(int nAncestorID, int nID);

    // Adds the scheme under the parent (0: the top level), with a new ID when it has none;
    // marks the database dirty; returns the ID (0 for an empty handle).
    int AddScheme(int nParentID, CRefPtr<CBrowserScheme> spScheme);
    // Removes the scheme and its subtree; false for an unknown ID.
    bool RemoveScheme(int nID);
    // False for an unknown item or a target inside its own subtree.
    bool MoveScheme(int nID, int nNewParentID);

private:
    // Puts schemes read from the file in place; one whose ID does not fit gets a new one.
    void AddLoadedSchemes(const CRefPtrArray<CBrowserScheme>& aSchemes);
    CRefPtr<CBrowserScheme> FindChildByName(int nParentID, const CWString& strName);
    CRefPtr<CBrowserScheme> CreateFirstScheme();
    // Appends the children in sibling order (recursive: each followed by its descendants),
    // each ID once.
    void AppendSortedChildIDs(int nParentID, bool bRecursive, CDynArray<int>& anOut, CHashMap<int>& mapSeen);

    HVDB* m_pDatabase;
    CTreeItemMap m_items;
    bool m_bDirty = false;
    CWString m_strUnreadFile; // a file that holds what this database could not read
};
