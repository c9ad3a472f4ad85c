#pragma once
// CLibraryView: the view of a place in a library view scheme (view information kind 2). The
// user narrows the library through the scheme's categories (filter panes, a list of one
// category's values, or the 3D wall), opens values to go a level deeper and plays the files
// at the bottom. The view owns its layout (the windows and the stack of levels) and keeps the
// levels in its view information ("Library View - Filters"), so a history entry re-shown while
// its tab holds 1 on its state stack reopens the same levels; otherwise a view starts at the
// stored mode ("Library View Mode Index").
//
// Rulings:
// - A place whose view can not offer the scheme's modes (below the scheme's root, or a
//   one-item path) has a single mode: Panes without categories, which shows the place's files.
// - In the Panes mode the panes own the view's saved files (they store their result there):
//   a content update clears them only when a level's search decides the files.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "library/organise/CategoryValues.h"
#include "ui/main/libraryview/LibraryViewMode.h"
#include "ui/main/views/ViewContainerWnd.h"

class CBrowserScheme;
class CLibraryViewLayout;
template <typename T>
class CRefPtr;

inline constexpr const char16_t* kLibraryViewFilters = u"Library View - Filters";
inline constexpr const char16_t* kLibraryViewShowFilesAtBottom = u"Library View - Show Files At Bottom";
inline constexpr const char16_t* kLibraryViewGroupName = u"Library View";
inline constexpr const char16_t* kLibraryViewModeIndex = u"Library View Mode Index";
inline constexpr char16_t kLibraryLevelSeparator = u'\x0001';
inline constexpr int HVC_PANES_REFRESH = 26023;
// The splitter position the bottom files get at least when shown.
inline constexpr int kFilesAtBottomMinimum = 135;

enum ELibraryChoiceKind : int { eLibraryChoiceIn = 0, eLibraryChoiceCategory = 1, eLibraryChoiceFile = 2 };

struct CLibraryViewChoice {
    int Kind = eLibraryChoiceIn;
    CWString Text;
    int CategoryIndex = -1;
};

class CLibraryView final : public CHVViewContainerWnd {
public:
    CLibraryView();
    ~CLibraryView() override;

    const char* GetTypeName() const override { return "CLibraryView"; }

    // ---- CHVViewContainerWnd
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int OnViewNotify(int nCode, intptr_t nParam) override;
    int BuildLayout() override;

    // Applies the levels: optionally back to the current level's start, a history entry, the
    // files revealed under a category list that opens no further. 1.
    int Update(bool bResetLevels, bool bPushHistory, bool bRevealFiles);
    // 0 for an index outside the modes or a 3D mode without a 3D engine.
    int SwitchMode(int nIndex);
    // The view's modes and the stored index (clamped; 0 when none is stored).
    int GetModeIndex(std::vector<CLibraryViewMode>& aModes) const;
    std::vector<CLibraryViewMode> BuildModes() const;
    // What opening the item (null: no item) can lead to.
    int BuildChoices(std::vector<CLibraryViewChoice>& aChoices, const CBrowserCategoryValue* pItem,
                     bool bIncludeFiles) const;
    // Opens the items with the choice (null: the first choice of the first item). 0 without
    // items or a level.
    int OpenItems(const std::vector<const CBrowserCategoryValue*>& apItems, const CLibraryViewChoice* pChoice);

    bool IsPanesMode() const;
    void GetLevelNames(CWStringArray& aNames) const;
    // The alphabet bar is wanted: the setting on, outside the Panes mode, and a category list
    // (when there is one) of at least ten values.
    bool ShowAlphabet() const;
    // The view's "Show Alphabet" setting alone.
    bool IsAlphabetSettingOn() const;
    bool AreFilesAtBottom() const;
    void SetFilesAtBottom(bool bOn, bool bRebuild);
    bool AlwaysShowFilesAtBottom() const;
    bool IsBidirectionalFiltering() const;
    bool ShowFannedThumbnails() const;
    // Panes and the scheme's modes belong to a scheme's own place.
    bool ArePanesEnabled() const { return m_bRootPosition && !m_bSingleItemPath; }
    bool IsSingleArtistCaption() const { return m_bSingleArtistCaption; }
    CLibraryViewLayout* GetLayout() const { return m_spLayout.get(); }
    // The category the current level shows, null without one.
    CBrowserCategory* GetCurrentCategory() const;
    // The files of the current level (its search over the place's files, narrowed to the
    // category list's selected values).
    void GetLevelFiles(CMediaInfoArray& files) const;
    // Stores the current level's files as the view's saved files for the files list; the
    // panes keep their own result there.
    void SaveLevelFiles();
    int RebuildLayout() override;

private:
    int ReadSettingInt(const char16_t* pszName, int nDefault) const;
    void PushLevelOfMode(const CLibraryViewMode& mode);
    void RestoreLevels();
    void StoreLevels();
    // The current level's search with the category list's selected values.
    CWString GetLevelSearch() const;
    bool IsInRestoredTab() const;

    std::unique_ptr<CLibraryViewLayout> m_spLayout;
    std::unique_ptr<CRefPtr<CBrowserScheme>> m_spScheme;
    bool m_bRootPosition = false;
    bool m_bSingleItemPath = false;
    mutable bool m_bSingleArtistCaption = true;
    int m_nCategoryContext = 0;
};

// Start-up: library view informations make this view.
void InstallLibraryView();
