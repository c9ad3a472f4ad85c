#pragma once
// The base of every page of the Options dialog. CPropertiesPageWnd: a kit window of 614 x 476
// that answers the dialog's save message (0x88A9, OnOK: non-zero consents, 0 keeps the dialog
// open at this page), its forwarded Help command (WM_COMMAND 9, OnHelp) and row events of its
// row list (0x88A4, OnOptionsTreeCtrlEvent); by default it shows only while no search text is
// typed. CPropertiesBaseDlg: a page whose settings are option rows in one VXPropertyList
// (control id 1876) filling the page; its rows answer the search.
//
// A row page fills its rows once in its constructor, without a window: the values land in the
// list's maps, so other parts of the program make a page only to read a setting by path. Its
// OnInitialize fills again, now creating the rows. Settings are written only in OnOK.
// Thread: the UI thread.

#include "ui/framework/ContainerWnd.h"
#include "ui/framework/lists/PropertyList.h"

class CSettingsHelper;

inline constexpr UINT WM_OPTIONS_PAGE_SAVE = 0x88A9;
inline constexpr int kOptionsPageWidth = 614;
inline constexpr int kOptionsPageHeight = 476;
inline constexpr int kOptionsRowListId = 1876;
inline constexpr int kOptionsHelpCommand = 9;

class IOptionsPageSearch {
public:
    virtual ~IOptionsPageSearch() = default;
    // 1 when the page shows for the search text, else 0.
    virtual int MatchesSearch(const CWString& strText) = 0;
};

class CPropertiesPageWnd : public VXContainerWnd, public IOptionsPageSearch {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Control Class";

    const char* GetTypeName() const override { return "CPropertiesPageWnd"; }

    // The page's window, hidden, as a child of the dialog; false when it could not be made.
    bool CreatePage(const VXWndRef& refParent);

    // The kit's child-creation step.
    virtual void OnInitialize();
    virtual void OnHelp() {}
    virtual int OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
    virtual int OnOptionsTreeCtrlEvent(int /*nEvent*/, const CWString& /*strPath*/) { return 1; }

    int MatchesSearch(const CWString& strText) override { return strText.IsEmpty() ? 1 : 0; }
    void OnCreateChildren() override { OnInitialize(); }
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    // A page showing a dialog form at its top left asks for the room of all of it.
    void SetFormWindow(HWND hForm);
};

class CPropertiesBaseDlg : public CPropertiesPageWnd {
public:
    CPropertiesBaseDlg();
    ~CPropertiesBaseDlg() override;
    const char* GetTypeName() const override { return "CPropertiesBaseDlg"; }

    VXPropertyList& GetRows() { return *m_spRows; }
    const VXPropertyList& GetRows() const { return *m_spRows; }

    // Creates the row list (id 1876) over the page.
    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    // Hides every row whose label does not hold the text, keeping matches' groups and a
    // matching group's rows; 1 when the text is empty or a row matched.
    int MatchesSearch(const CWString& strText) override;

    // A group path (labels joined by the list's separator).
    CWString MakePath(const CWString& strGroup, const CWString& strRow) const;

protected:
    void OnDestroy() override;

private:
    VXWndPtr<VXPropertyList> m_spRows;
};

// The rows' settings source over the global settings helper.
IVXPropertySettings& GetOptionsSettingsSource();
