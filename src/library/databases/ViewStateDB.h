#pragma once
// CViewStateDB (VSDB): how the user left each view of the library (list mode, columns,
// sorting, thumbnail sizes, and for the moment scroll position, selection and search), as
// texts under a key name for a view identified by its path in the navigation tree.
// Look values persist in "view state" of the library folder and are inherited from the
// nearest marked ancestor; values of the moment go to "view state temporary", which a save
// with clean-up empties. A playlist or view scheme on the path keeps its own look values in
// its properties (a smartlist's list sorting is its own sort).
// Only the key names of the fixed key table are read or written.
// Thread: every operation takes the library's database lock.

#include <cstdint>
#include <memory>

#include "core/DynArray.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/Forward.h"

class CIndexedDataFile;

// Kinds of a path item.
enum EViewStateItemKind : int {
    VIEW_STATE_ITEM_NODE = 0,
    VIEW_STATE_ITEM_PLAYLIST = 1,
    VIEW_STATE_ITEM_SCHEME = 2,
};

// The default the navigation tree passes: a result equal to it means that nothing is stored.
inline constexpr char16_t kViewStateUnknown[] = u"<$$$unknown$$$>";

// One item of a view's path, root first: its name is its identity in stored keys; a marked
// item holds view state of its own; playlists and schemes are named by their ID.
struct CViewStatePathItem {
    CWString m_strName;
    int32_t m_bMarked = 1;
    int32_t m_nKind = VIEW_STATE_ITEM_NODE;
    int32_t m_nID = 0;
};
using CViewStatePath = CDynArray<CViewStatePathItem>;

class CViewStateDB {
public:
    explicit CViewStateDB(HVDB* pDatabase);
    ~CViewStateDB();
    CViewStateDB(const CViewStateDB&) = delete;
    CViewStateDB& operator=(const CViewStateDB&) = delete;

    // Makes both stores in the folder (ending with '/') and opens them; false when one could
    // not be read whole (it keeps what was read and still works; the damage is noted for the
    // user through HVDB::NoteDamagedFile).
    bool Open(const CWString& strLibraryFolder);
    // Writes the index of both stores when changed or forced; true when both succeeded.
    bool SaveIndexes(bool bForce);
    // Empties the temporary store, and the persistent one too unless bTemporaryOnly.
    void Clear(bool bTemporaryOnly);

    // The stored value, or strDefault when none is found or the key name is unknown.
    CWString GetViewState(const CWString& strViewType, const CWString& strKeyName, const CViewStatePath& aPath,
                          const CWString& strDefault);
    // False for an unknown key name, an item without a name, or a playlist or scheme that
    // does not exist.
    bool SetViewState(const CWString& strViewType, const CWString& strKeyName, const CViewStatePath& aPath,
                      const CWString& strValue);

private:
    struct SKeyDefinition {
        bool m_bPersistent;
        bool m_bMarkedOnly;
        bool m_bInherit;
    };

    // The value a playlist or scheme holds for the key; false when it holds none.
    bool GetOwnerValue(const CViewStatePathItem& item, const CWString& strViewType, const CWString& strKeyName,
                       CWString& strValue);
    bool SetOwnerValue(const CViewStatePathItem& item, const CWString& strViewType, const CWString& strKeyName,
                       const CWString& strValue);
    CIndexedDataFile* GetStore(bool bPersistent) const;
    static void ClearStore(CIndexedDataFile& store);

    HVDB* m_pDatabase;
    CStringMapNoCase<SKeyDefinition> m_mapKeys;
    std::unique_ptr<CIndexedDataFile> m_spPersistent;
    std::unique_ptr<CIndexedDataFile> m_spTemporary;
};
