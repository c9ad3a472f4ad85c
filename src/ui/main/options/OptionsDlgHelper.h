#pragma once
// COptionsDlgHelper: what every "Options" command makes to run the Options dialog: a page
// mask, a caption and whether to remember the page, with the pages' parameters (start page,
// zone, Encoding and Handheld texts, Burning flags). ShowOptions lists the pages the mask and
// the product options allow, opens on the start page (or the remembered one), runs the dialog
// and, on OK, tells the program (34006, then 22007). The helper owns the page objects it made;
// they live until it is destroyed.
//
// Pages plug in by create id (RegisterOptionsPage): the list keeps its fixed order, ids,
// labels and icons, and shows a page only once its maker is registered.
// Thread: the UI thread.

#include <functional>
#include <map>

#include "app/core/OptionsDialogRunner.h"
#include "ui/main/options/OptionsDlg.h"
#include "ui/main/options/OptionsPage.h"

class COptionsDlgHelper;

// The page table in list order.
struct SOptionsPageEntry {
    const char16_t* pszName;
    int nPageId;
    int nCreateId;
    int nIcon;
    // The product option the page needs; -1 for none.
    int nProductOption;
};
inline constexpr int kOptionsPageEntryCount = 17;
const SOptionsPageEntry* GetOptionsPageEntries();

inline constexpr char16_t kSelectedOptionsPageSetting[] = u"Selected Options Page";
inline constexpr char16_t kOptionsPlacementName[] = u"Window Placement - Options";

using OptionsPageMaker = std::function<VXWndPtr<CPropertiesPageWnd>(const COptionsDlgHelper& helper)>;
// The maker of the pages of a create id; an empty maker removes it.
void RegisterOptionsPage(int nCreateId, OptionsPageMaker fnMaker);
bool IsOptionsPageRegistered(int nCreateId);
// True when the mask lists at least one page (registered, allowed by the product).
bool OptionsMaskHasPages(int nPageMask);

class COptionsDlgHelper : public IOptionsPageCreator {
public:
    COptionsDlgHelper(HWND hParent, int nPageMask, const CWString& strCaption, int bRememberPage);
    ~COptionsDlgHelper() override;

    // 1 when the dialog ended with OK; 0 otherwise, at once when an Options dialog is open.
    int ShowOptions();
    virtual void FillPageList(COptionsDlg& dialog);
    int CreatePage(COptionsDlg& dialog, VXOptionsPageInfo& info) override;

    // The page object of a create id; null before it was made.
    CPropertiesPageWnd* GetPage(int nCreateId) const;
    // The dialog while ShowOptions runs.
    COptionsDlg* GetDialog() const { return m_pDialog; }
    static bool IsDialogOpen();

    int m_nStartPage = -1;
    int m_nZoneIndex = -1;
    CWString m_strEncodingText;
    CWString m_strHandheldText;
    int m_bBurningFlag1 = 1;
    int m_bBurningFlag2 = 1;

private:
    int GetStartIndex(const COptionsDlg& dialog) const;

    HWND m_hParent;
    int m_nPageMask;
    CWString m_strCaption;
    int m_bRememberPage;
    std::map<int, VXWndPtr<CPropertiesPageWnd>> m_mapPages;
    COptionsDlg* m_pDialog = nullptr;
};

// Runs the dialog for a caller's request.
bool RunOptionsRequest(const SOptionsRequest& request);
// Start-up: the General and File Location pages and the runner of every Options command.
void InstallOptionsDialog();
