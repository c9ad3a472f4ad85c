#pragma once
// The settings of a view and of each of its lists, as the menus, editors and saved views
// change them. CListSettings: one list's columns, sort and named values ("List Mode",
// "Grouping", the thumbnail geometry ...). CViewSettings: a whole view: its lists, for a
// library place also the grouping lists, a working copy of its view scheme and the library
// layout settings. Both load from a place's view state (or a saved view's property bag) and
// write back only what differs; Apply guards locked schemes with a prompt and announces what
// changed with one notification (34078 and the change bits).
// Rulings:
// - A list value in a property bag is kept under the group and the name as two counted tokens.
// - Writing compares texts case-sensitively; an equal value is neither written nor counted.
// Thread: the UI thread.

#include <map>
#include <memory>

#include "core/PropertyObject.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class CBrowserScheme;
class CFileColumnArray;
class CHVViewInfo;
class CMediaInfoArray;
class CSortInfo;

// Change bits of the view-settings notification.
inline constexpr int kViewSettingsListValues = 0x01;
inline constexpr int kViewSettingsColumns = 0x02;
inline constexpr int kViewSettingsSorting = 0x04;
inline constexpr int kViewSettingsScheme = 0x08;
inline constexpr int kViewSettingsLibrary = 0x40;

// The lists of a view.
inline constexpr int kListSettingsFiles = 0;
inline constexpr int kListSettingsGrouping = 1;
inline constexpr int kListSettingsGroupingDetails = 2;

// List modes: 0 stands for the list's default.
inline constexpr int kListModeDefault = 0;
inline constexpr int kListModeDetails = 1;
inline constexpr int kListModeThumbnails = 2;

// The group under which a list's values are stored; a level of 0 or more names a level of
// the grouping list.
CWString GetListGroupName(int nListIndex, int nLevel = -1);
// The named values of a list, in the order every load and save walks them.
const CWStringArray& GetListSettingNames();
// The view-state group of the library settings, and the name under which the library setting
// of that record name ("Show Fanned Thumbnails") is stored there; empty for other names.
inline constexpr char16_t kLibraryViewGroup[] = u"Library View";
CWString GetLibrarySettingStoredName(const CWString& strName);
// 2 when every file is an image (or a video while the product says so), else 1; 1 for none.
int GetDefaultListMode(const CMediaInfoArray& files);
// Sends the view-settings notification with the change bits.
void NotifyViewSettingsChanged(int nFlags);
// Start-up: the library places join the view-info factory, the tools core gets the media-mode
// helper, file lists of places keep their settings in the place and read their modes'
// settings (grouping, default mode) through the view settings.
void InstallViewSettings();

class CListSettings {
public:
    explicit CListSettings(int nListIndex);
    ~CListSettings();
    CListSettings(const CListSettings&) = delete;
    CListSettings& operator=(const CListSettings&) = delete;

    int GetListIndex() const { return m_nListIndex; }
    // From the bag when one is given, else from the place; the files decide the default mode.
    void Load(const CHVViewInfo* pViewInfo, const CPropertyObject* pBag, const CMediaInfoArray* pFiles);
    // Into each of the two that is given; the change bits of what was written go into nChanged.
    void Save(CHVViewInfo* pViewInfo, CPropertyObject* pBag, int& nChanged) const;

    // "List Mode", or the default list mode when it is 0.
    int GetListMode() const;
    // Stores the mode, 0 when it is the default one.
    void SetListMode(int nMode);
    int GetDefaultListMode() const { return m_nDefaultListMode; }
    // For a caller that worked it out once for several lists of the same files.
    void SetDefaultListMode(int nMode) { m_nDefaultListMode = nMode; }
    CWString GetValue(const CWString& strName) const { return m_values.GetString(strName); }
    void SetValue(const CWString& strName, const CWString& strValue) { m_values.SetString(strName, strValue); }
    // Replaces the sort by the one of the text.
    void SetSortText(const CWString& strSortText);
    CFileColumnArray* GetColumns() const { return m_spColumns.get(); }
    void SetColumns(std::unique_ptr<CFileColumnArray> spColumns);
    CSortInfo* GetSort() const { return m_spSort.get(); }
    const CWString& GetDefaultSort() const { return m_strDefaultSort; }

private:
    int m_nListIndex;
    std::unique_ptr<CFileColumnArray> m_spColumns;
    std::unique_ptr<CSortInfo> m_spSort;
    CWString m_strDefaultSort;
    int m_nDefaultListMode = kListModeDetails;
    CPropertyObject m_values;
};

// "Sort Inside Groups By" for a grouped file list, else "Sort By".
CWString GetSortByLabel(const CListSettings& list);

// The five layout settings of a library view: "Mode Index", "Pane Alignment", "Show Fanned
// Thumbnails", "Always Show Files At Bottom", "Show Alphabet".
void LoadLibrarySettings(CPropertyObject& settings, const CHVViewInfo* pViewInfo);
// 1 when something was written (all five are then written).
int SaveLibrarySettings(CHVViewInfo* pViewInfo, const CPropertyObject& settings);

class CViewSettings {
public:
    CViewSettings();
    ~CViewSettings();
    CViewSettings(const CViewSettings&) = delete;
    CViewSettings& operator=(const CViewSettings&) = delete;

    void Reset();
    // Binds the record to the place and loads everything; with bKeepSnapshot a second record
    // keeps the stored state for RestoreSnapshot.
    void Load(CHVViewInfo* pViewInfo, bool bKeepSnapshot);
    // Writes the record into the place. 1.
    int Apply(CHVViewInfo* pViewInfo, bool bNotify, bool bCheckLock);
    // Loads again from the bound place, keeping the snapshot.
    void Reload();
    // Applies the snapshot; 0 without one.
    int RestoreSnapshot(bool bNotify, CHVViewInfo* pViewInfo);

    CListSettings& GetListSettings(int nListIndex);
    CHVViewInfo* GetViewInfo() const { return m_pViewInfo; }
    uint32_t GetMediaTypes() const { return m_nMediaTypes; }
    int GetChangedFlags() const { return m_nChangedFlags; }
    // The working copy of the place's scheme (its categories are the view's panes); null
    // unless the place ends at a scheme.
    CBrowserScheme* GetSchemeCopy() const { return m_bHasScheme ? m_spSchemeCopy.Get() : nullptr; }
    CPropertyObject& GetLibrarySettings() { return m_librarySettings; }
    CWString m_strName;
    CWString m_strDescription;

private:
    // Load without the snapshot, from the place's files.
    void LoadWithFiles(CHVViewInfo* pViewInfo, const CMediaInfoArray& files);
    static bool IsLibraryPlace(const CHVViewInfo* pViewInfo);
    int ApplyScheme(CHVViewInfo& viewInfo);
    // The user's answer to editing a locked scheme: 0 save as new, 1 overwrite, 2 discard.
    static int AskLockedView();
    void SaveAsNewView(bool bNotify);

    CHVViewInfo* m_pViewInfo = nullptr;
    uint32_t m_nMediaTypes = 0;
    int m_nChangedFlags = 0;
    CRefPtr<CBrowserScheme> m_spSchemeNode;
    CRefPtr<CBrowserScheme> m_spSchemeCopy;
    bool m_bHasScheme = false;
    CPropertyObject m_librarySettings;
    std::map<int, std::unique_ptr<CListSettings>> m_lists;
    std::unique_ptr<CViewSettings> m_spSnapshot;
};
