#pragma once
// CTreeRootProvider: the top-level items of a view-info tree, added through the tree handler
// that owns it: the places of the "Navigation" tree in the product's order (the default place,
// the library's schemes, Playing Now, Home, the playlists, the drives and devices, the
// services), or the playlists of a "Playlists" tree. CPlayerAppTreeRootProvider is the
// application's: Playing Now always, the suggestion page's Home before the podcasts' Home. The
// factory makes one per tree (CreateTreeRoot); a handler given none uses the base.
// Thread: the UI thread.

#include "core/WString.h"

class CHVTreeHandler;

class CTreeRootProvider {
public:
    CTreeRootProvider(CHVTreeHandler& owner, const CWString& strRootName);
    virtual ~CTreeRootProvider() = default;
    CTreeRootProvider(const CTreeRootProvider&) = delete;
    CTreeRootProvider& operator=(const CTreeRootProvider&) = delete;

    // Adds the top-level items to the owner's empty tree.
    virtual void AddTopLevelItems();

protected:
    // The factory's default place, then the owner's OnDefaultItemAdded.
    void AddDefaultItem();
    void AddPlayingNowItems();
    void AddHomeItem();
    void AddLibraryItems();
    void AddPlaylists();
    // One top-level item of the kind (none when the kind is not built).
    void AddKindItem(int nKind, bool bExpandable);

    CHVTreeHandler& m_owner;
    const CWString m_strRootName;
};

class CPlayerAppTreeRootProvider : public CTreeRootProvider {
public:
    using CTreeRootProvider::CTreeRootProvider;

    void AddTopLevelItems() override;
};
