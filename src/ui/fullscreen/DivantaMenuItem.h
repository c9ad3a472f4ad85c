#pragma once
// CDivantaMenuItem: one level of the full-screen interface's menus: the home level (kind 0), a
// library view (1), a list of files (2), a web page (3), a plug-in screen (4) or a search (5),
// with the path of names the user took to reach it, its place in the view tree, its captions
// and its saved per-level state.
//
// Rulings:
// - The entries, the view node and the file list of a level come with the menu list and the
//   view tree; until then a view is known by its paths alone, and SetPath makes no file list.
//   A list of files that no view holds (a search's album, an entry's files) is the level's own.
// - Per-view settings live on the view's node of the interface's view tree; a level without a
//   node keeps them in the settings section "Divanta" under their key.
// Thread: the UI thread.

#include <memory>

#include "core/PropertyObject.h"
#include "core/RefCounted.h"
#include "core/WStringArray.h"

class CBrowserScheme;
class CDivantaTheme;
class CMediaInfoArray;

enum EDivantaItemKind {
    eDivantaItemHome = 0,
    eDivantaItemView = 1,
    eDivantaItemFiles = 2,
    eDivantaItemWebPage = 3,
    eDivantaItemPlugin = 4,
    eDivantaItemSearch = 5,
};

// Product texts the levels are named by.
inline constexpr int kDivantaLibraryText = 26;
inline constexpr int kDivantaDiscText = 27;
inline constexpr int kDivantaTelevisionText = 28;
inline constexpr int kDivantaPlaylistsText = 29;
inline constexpr int kDivantaPlayingNowText = 30;
inline constexpr int kDivantaAudioText = 31;
inline constexpr int kDivantaImagesText = 32;
inline constexpr int kDivantaVideoText = 33;

class CDivantaMenuItem {
public:
    CDivantaMenuItem();
    ~CDivantaMenuItem();
    explicit CDivantaMenuItem(const CWStringArray& astrPath) { SetPath(eDivantaItemHome, astrPath); }
    CDivantaMenuItem(const CDivantaMenuItem& other) { CopyFrom(other); }
    CDivantaMenuItem& operator=(const CDivantaMenuItem& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void CopyFrom(const CDivantaMenuItem& other);
    // Kind 0 with empty paths, captions and value and no plug-in; the theme and the saved state stay.
    int Reset();
    // A view (kind 1) takes the path as its tree path too; other kinds have no tree path.
    int SetPath(int nKind, const CWStringArray& astrPath);
    // A view shown under the path at the tree path, both resolved by the theme's view tree: a
    // position without views below becomes a list of its files.
    int SetView(const CWStringArray& astrPath, const CWStringArray& astrTreePath);
    // A list of files; the playing-now path makes the playing-now view instead.
    int SetFiles(const CWStringArray& astrPath, const CWStringArray& astrTreePath);
    // A list of these files, a copy kept by the level.
    int SetFiles(const CWStringArray& astrPath, const CMediaInfoArray& files, const CWStringArray& astrTreePath);
    // Null unless the level keeps its own files.
    const CMediaInfoArray* GetOwnFiles() const { return m_spFiles.get(); }

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    const CWStringArray& GetPath() const { return m_astrPath; }
    const CWStringArray& GetTreePath() const { return m_astrTreePath; }
    const CWString& GetCaption(int nIndex) const { return m_astrCaptions[nIndex & 1]; }
    void SetCaption(int nIndex, const CWString& strCaption) { m_astrCaptions[nIndex & 1] = strCaption; }
    const CWString& GetValue() const { return m_strValue; }
    void SetValue(const CWString& strValue) { m_strValue = strValue; }
    int GetPluginIndex() const { return m_nPluginIndex; }
    void SetPluginIndex(int nIndex) { m_nPluginIndex = nIndex; }
    CDivantaTheme* GetTheme() const { return m_pTheme; }
    void SetTheme(CDivantaTheme* pTheme) { m_pTheme = pTheme; }
    CPropertyObject& GetState() { return m_state; }
    const CPropertyObject& GetState() const { return m_state; }

    // The first element of the path, or "Unknown".
    CWString GetName() const;
    // The path joined with "\"; with the button, the current navigation button's text follows.
    CWString GetPathText(bool bWithButton) const;
    // The menu list's place under "List" and the navigation buttons' under "Buttons"; with
    // bPlayingNowToo the playing-now view keeps no "List" (it opens at the playing file).
    int SaveListState(bool bPlayingNowToo);
    int RestoreListState();
    // A setting of the level's view: a property of its view-tree node, kept with the tree;
    // levels without a node keep it as an integer in the interface's settings.
    CWString GetSetting(const CWString& strKey, const CWString& strDefault) const;
    void SetSetting(const CWString& strKey, const CWString& strValue) const;

    bool IsPlayingNowView() const;
    bool IsTelevisionItem() const;
    bool IsLibraryView() const;
    bool IsPlaylistsView() const;
    bool IsBrowsableCategory() const;
    bool SupportsViewStyles() const;

private:
    // The view-tree node of the level's view, or null.
    CRefPtr<CBrowserScheme> FindViewScheme() const;

    int m_nKind = eDivantaItemHome;
    CWStringArray m_astrPath;
    CWString m_astrCaptions[2];
    CWStringArray m_astrTreePath;
    CWString m_strValue;
    int m_nPluginIndex = -1;
    CDivantaTheme* m_pTheme = nullptr;
    CPropertyObject m_state;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};
