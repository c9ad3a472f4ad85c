#pragma once
// The two file lists of a library view laid out by grouping, one above the other: the
// grouping list, whose rows are the values of the current grouping level (albums, artists...,
// thumbnails by default) and whose double-click opens a value one level down instead of
// playing; and the details list, which shows the media files of the values selected in the
// grouping list (of every value while none is). The view layout owns both, holds the stack of
// grouping levels and learns of selection changes and of the details list's size through its
// notice.
// Thread: the UI thread.

#include "ui/framework/speciallists/ViewFileListCtrl.h"

class CBrowserCategory;

inline constexpr char16_t kGroupingListKey[] = u"List (grouping)";
inline constexpr char16_t kGroupingDetailsListKey[] = u"List (grouping details)";
inline constexpr char16_t kGroupingValueProperty[] = u"Browser Component Item Value (!$#@)";

// The view layout as the grouping lists see it.
class CGroupingViewLayout {
public:
    virtual ~CGroupingViewLayout() = default;
    // The current (last) level of the stack: its number and its current category (null:
    // none); false without levels.
    virtual bool GetCurrentLevel(int& nLevel, const CBrowserCategory*& pCategory)
    {
        (void)nLevel;
        (void)pCategory;
        return false;
    }
    // The grouping selection changed, or the details list got a size.
    virtual void OnGroupingNotice(CZNFileListCtrl& list) { (void)list; }
};

// Takes a chosen value and opens it one level down.
class IGroupingNavigationTarget {
public:
    virtual ~IGroupingNavigationTarget() = default;
    virtual void OpenValue(const CWString& strValue) = 0;
};

class CZNGroupingFileListCtrl : public CZNViewFileListCtrl {
public:
    CZNGroupingFileListCtrl(HVDB* pLibrary, IGroupingNavigationTarget* pTarget, CGroupingViewLayout* pOwner,
                            IFileListView* pViewInfo);

    const char* GetTypeName() const override { return "CZNGroupingFileListCtrl"; }

    // The view's files folded into one row per value of the current level's category.
    void LoadFiles(int nValue) override;
    // The default double-click opens the first selected value one level down.
    int OpenFiles(bool bAll, int nAction) override;
    int OnSelectionNotice() override;

private:
    IGroupingNavigationTarget* m_pTarget;
    CGroupingViewLayout* m_pOwner;
};

class CZNGroupingDetailsFileListCtrl : public CZNFileListCtrl {
public:
    // The layout switches loading on once it is ready.
    CZNGroupingDetailsFileListCtrl(HVDB* pLibrary, CZNFileListCtrl* pSource, CGroupingViewLayout* pOwner);

    const char* GetTypeName() const override { return "CZNGroupingDetailsFileListCtrl"; }

    // The files of the source's selected values (of all while none is); the same files again
    // keep the scroll position.
    void LoadFiles(int nValue) override;
    void NotifySelectionChanged() override;

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CZNFileListCtrl* m_pSource;
    CGroupingViewLayout* m_pOwner;
    uint64_t m_nLastHash = 0;
    bool m_bLoading = false;
};
