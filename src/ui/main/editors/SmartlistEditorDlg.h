#pragma once
// CSmartlistEditorDlg: the editor in which the user builds a search in rows instead of typing
// it: rule rows (field, comparison, value, units, group marks) and "Modify Results" rows
// (limits, sorting, duplicates, ...). It edits the "Search" of a smartlist ("Edit
// Smartlist") or any other search ("Edit Search": the search box, the radio files, view
// searches). It runs modally in a container dialog; Apply, OK and Enter write the rows back
// into one search text.
//
// How others open it:
// - a smartlist: EditSmartlist(hOwner, smartlist) stores the new search in the smartlist;
// - a search: RunSearchEditor(hOwner, search, result) (the search box's wizard), or a
//   CSmartlistEditorDlg of the "Edit Search" form, DoModal, then GetSearch when it gave 1.
//
// Rulings:
// - The editor window is a window of the class library with standard controls in it.
// - The placement record is checked for its 44 bytes before it is used.
// - Help opens the smartlists' help topic; SetSmartlistEditorHelp puts another opener in place (tests).
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/RefCounted.h"
#include "core/WString.h"
#include "platform/afx/Wnd.h"
#include "ui/main/editors/SmartlistRuleRows.h"

class CContainerDlg;
class CMediaInfoArray;
class CPlaylistEx;
class CSmartlistRules;

inline constexpr char16_t kSmartlistEditorPlacementSetting[] = u"SmartlistEditorDlg - Window Placement";
inline constexpr char16_t kSmartlistEditorNotesSetting[] = u"SmartlistEditorDlg - Update Notes";
inline constexpr char16_t kSmartlistEditorClassName[] = u"Vantrel Owner Draw Class";

// Command ids of the editor.
inline constexpr int kEditorNotesBoxId = 100;
inline constexpr int kEditorImportExportId = 101;
inline constexpr int kEditorAddRuleId = 102;
inline constexpr int kEditorAddStockRuleId = 103;
inline constexpr int kEditorAddModifierId = 104;
inline constexpr int kEditorApplyId = kEditorApplyButtonId;
inline constexpr int kEditorHelpId = 9;
inline constexpr int kEditorNameId = 7000;
inline constexpr int kEditorHelpTopic = 34;

// Opens a help topic by number.
using FEditorHelp = std::function<void(int nTopic)>;
void SetSmartlistEditorHelp(FEditorHelp fnHelp);

// Picks a stock search below the button (screen rectangle); empty when none was chosen.
using FStockSearchPicker = std::function<CWString(HWND hOwner, const RECT& rcButton)>;
// Replaces the kit menu (tests); returns the previous picker.
FStockSearchPicker SetStockSearchPicker(FStockSearchPicker fnPicker);

class CSmartlistEditorDlg : public CWnd {
public:
    // "Edit Search": the file list (may be null) is copied and the suggestions come from it.
    CSmartlistEditorDlg(HWND hParent, const CWString& strSearch, const CMediaInfoArray* pFiles);
    // "Edit Smartlist".
    CSmartlistEditorDlg(HWND hParent, CRefPtr<CPlaylistEx> spSmartlist);
    // General: mode 1 titles the importer for a smartlist.
    CSmartlistEditorDlg(HWND hParent, const CWString& strSearch, int nMode, const CWString& strName,
                        const CWString& strTitle);
    ~CSmartlistEditorDlg() override;

    // 1 when closed by OK or Enter, else 0.
    int DoModal();
    // The composed search after the editor closed (empty without rule set).
    CWString GetSearch() const;
    // The Name box's text at the last Apply (OK applies).
    const CWString& GetEnteredName() const { return m_strEnteredName; }
    // Without a smartlist, receives the new search after Apply (WM_SETTEXT-free: called).
    void SetNotificationTarget(std::function<void(const CWString&)> fnTarget) { m_fnTarget = std::move(fnTarget); }

    // ---- Commands (also for tests)
    void AddNewRule();
    // Adds the stock search's rule, or its first modifier for a text beginning with "~".
    void AddStockRule(const CWString& strStockSearch);
    void AddNewModifier();
    bool Apply();
    void ImportExport();
    // Replaces every row by the rows of the search text.
    void SetCurrentSearch(const CWString& strSearch);
    void UpdateDialog(bool bResize);
    CWString ComposeSearch();
    void OnRowNotify(int nControlId, int nCode);

    CSmartlistRuleControlSetArray* GetRuleRows() const { return m_spRuleRows.get(); }
    CSmartlistModifierControlSetArray* GetModifierRows() const { return m_spModifierRows.get(); }
    int GetContentHeight() const;
    const CWString& GetTitle() const { return m_strTitle; }
    HWND GetToolTip() const { return m_context.hToolTip; }

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void Init(const CWString& strSearch);
    void OnCreate();
    void CreateRows();
    void Close(bool bOK);
    void OnAddStockRuleButton();
    void OnDestroy();
    void PlaceContainer();
    HWND Control(int nId) const;

    std::unique_ptr<CSmartlistRules> m_spRules;
    SRowContext m_context;
    std::unique_ptr<CSmartlistRuleControlSetArray> m_spRuleRows;
    std::unique_ptr<CSmartlistModifierControlSetArray> m_spModifierRows;
    std::unique_ptr<CMediaInfoArray> m_spSourceFiles;
    std::function<void(const CWString&)> m_fnTarget;
    CWString m_strSearch;
    // A multi-value drop-down's text when its list opened: a pick adds to it.
    CWString m_strValueBeforeDrop;
    int m_bEditing = 0;
    int m_nFrameHeight = -1;
    int m_bShowNotesBox = 0;
    int m_bShowImportExport = 1;
    CWString m_strName;
    CWString m_strEnteredName;
    CWString m_strTitle;
    int m_nMode = 0;
    CRefPtr<CPlaylistEx> m_spSmartlist;
    int m_nResult = 0;
    HWND m_hParent = nullptr;
    CContainerDlg* m_pContainer = nullptr;
};

// The search box's wizard: "Edit Search" over the text; false when cancelled.
bool RunSearchEditor(HWND hOwner, const CWString& strSearch, CWString& strResult);
// "Edit Smartlist"; true when the user confirmed (the smartlist then holds the search).
bool EditSmartlist(HWND hOwner, CRefPtr<CPlaylistEx> spSmartlist);
