#pragma once
// CActionWindowPageNav: the action window's navigation page ("Navigation", and "Navigation
// Device" for one portable device). It lists task entries for the files the action window
// holds ("Tag", "Statistics", "Build Playlist", the devices ...) and acts on a click: an entry
// lists further entries in the same page (with Back, through the shared history), opens another
// action-window page, or posts a command. Files dropped on an entry go along with it.
// Thread: the UI thread.

#include <functional>

#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/actionwindow/NavigationHistory.h"

class CNavigationListCtrl;

// Display of an entry: its text, its icon in the "ActionWindowNavigation" strip, and whether
// files may be dropped on it.
struct SNavigationDisplay {
    CWString text;
    int icon = -1;
    bool dropFlag = true;
};

class CActionWindowPageNav : public CActionWindowPageBase {
public:
    // The main page starts at {0, "", 0, ""}; a device page at {6, device, 0, ""}.
    CActionWindowPageNav(CActionWindowPane& pane, const CTwoStringRecord& home);
    ~CActionWindowPageNav() override;

    const char* GetTypeName() const override { return "CActionWindowPageNav"; }

    // IActionWindowPage
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override { strTitle = m_CurrentTitle; }
    int CanClose() override { return m_Home.kind != kNavHome ? 1 : 0; }
    int CanGoBack() override;
    int GoBack() override;
    int OnExpanded() override;
    void OnGeneralChange() override;
    int IsValid() override;
    int SetParameter(const CWString& strParameter) override;
    int Drop(CTransferData& drop) override;

    // The entry's activation; pResult receives the pane of an opened page. 0 for a kind
    // outside the table.
    int Navigate(const CTwoStringRecord& entry, class CActionWindowPane** ppResult, const CMediaInfoArray* pDropped);
    void ShowList(const CWString& strTitle, const CTwoStringRecord& location);
    void AddEntry(const CTwoStringRecord& entry, bool bUnique);
    SNavigationDisplay GetEntryDisplay(const CTwoStringRecord& entry) const;
    // The entry under a point of the list; null when none.
    const CTwoStringRecord* HitTest(VXPoint ptList) const;
    const CTwoStringRecordArray& GetEntries() const { return m_Entries; }
    const CWString& GetHomeTitle() const { return m_HomeTitle; }
    CNavigationListCtrl* GetList() const { return m_List.get(); }
    bool WasDeviceOpened() const { return m_DeviceOpened; }

    // Information boxes (tests replace it): text and caption.
    std::function<void(const CWString&, const CWString&)> showMessage;

    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCreateChildren() override;

private:
    void ApplyListPresentation();
    CActionWindowPane* OpenPage(const CWString& strName, const CWString& strParameter, const CMediaInfoArray* pDropped);
    // Asks whether the command is available; shows the text and answers false when not.
    bool CommandAvailable(int nCode, const CWString& strMessage, const CWString& strCaption);
    bool HasMediaType(uint32_t nMask) const;
    void ListHome(const CTwoStringRecord& entry);
    void ListKinds(const CTwoStringRecord& entry, std::initializer_list<int> anKinds, const CWString& strTitle);
    void ListPlaylists(const CTwoStringRecord& entry);
    int NavigateDevices(const CTwoStringRecord& entry, CActionWindowPane** ppResult, const CMediaInfoArray* pDropped);

    VXWndPtr<CNavigationListCtrl> m_List;
    CWString m_CurrentTitle;
    CWString m_HomeTitle;
    CTwoStringRecord m_Home;
    bool m_DeviceOpened = false;
    CTwoStringRecordArray m_Entries;
};

// "Navigation" and "Navigation Device" in the page factory.
void RegisterNavigationPages();
