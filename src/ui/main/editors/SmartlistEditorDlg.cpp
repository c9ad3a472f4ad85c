/*
 * Turns a search text into rows of rule and modifier controls in a modal window and composes the
 * rows back into one text. Every constructor parses the text into m_spRules through Init; DoModal
 * creates the window, fills it through OnCreate and lets a container dialog run the modal loop
 * around it. Clicks arrive in OnCmdMsg, drop-down changes in OnRowNotify and posted follow-ups in
 * OnMessage, and a change in the number of rows ends in UpdateDialog, which lays everything out
 * again. ComposeSearch reads the rows and refreshes m_spRules, so GetSearch can still answer after
 * the window and its rows are gone.
 */
#include "ui/main/editors/SmartlistEditorDlg.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/search/SmartlistRules.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/controls/Tooltip.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/ContainerDlg.h"
#include "ui/main/editors/RulesImportExportDlg.h"
#include "ui/main/editors/StockRulesMenu.h"

namespace {

constexpr int kEditorWidth = 760;
constexpr int kMargin = 8;
constexpr int kLineHeight = 22;
constexpr int kCaptionHeight = 18;
constexpr int kEditorButtonHeight = 24;
constexpr int kButtonWidth = 110;
constexpr int kSmallButtonWidth = 80;
constexpr int kNameLabelWidth = 50;
constexpr int kNameWidth = 320;
constexpr int kNotesWidth = 270;
constexpr int kCommandUpdateViews = 34007;
constexpr intptr_t kUpdateSmartlists = 16;
// The size of a WINDOWPLACEMENT: three 4-byte fields, two points of 8 bytes and a rectangle of 16
// give 12 + 16 + 16 = 44.
constexpr int kPlacementSize = 44;
// Posted to the editor: focus the first row; add the picked suggestion (wParam the control id).
constexpr UINT kFocusFirstRowMessage = WM_APP + 0x3A1;
constexpr UINT kAddPickedValueMessage = WM_APP + 0x3A2;
constexpr int kRuleCaptionId = 7001;
constexpr int kModifierCaptionId = 7002;
constexpr int kNameLabelId = 7003;

// One holder shared by all editors, made at first use. While it is empty, Help goes to
// OpenHelpTopic.
FEditorHelp& EditorHelp()
{
    static FEditorHelp s_fnHelp;
    return s_fnHelp;
}

// Empty means that OnAddStockRuleButton shows the stock rules menu.
FStockSearchPicker& StockSearchPicker()
{
    static FStockSearchPicker s_fnPicker;
    return s_fnPicker;
}

// The range is half open: nBase itself belongs to it, nBase + kRowIdRange does not. Callers
// subtract the base to get the row's id, so the ranges of two bases must not overlap.
bool InRange(int nId, int nBase)
{
    return nId >= nBase && nId < nBase + kRowIdRange;
}

// The stored placement record when it is whole and its corner lies on a monitor.
bool ReadPlacement(WINDOWPLACEMENT& placement)
{
    WINDOWPLACEMENT stored{};
    // Both the size read and the length inside the record must be 44, so a missing, cut or foreign
    // record is refused and the caller's placement stays untouched.
    if (g_PreferencesKey.ReadBinary(kSmartlistEditorPlacementSetting, &stored, sizeof(stored)) != kPlacementSize ||
        stored.length != kPlacementSize)
        return false;
    const POINT ptCorner{stored.rcNormalPosition.left, stored.rcNormalPosition.top};
    // MONITOR_DEFAULTTONULL gives null for a point on no monitor, for example when the window was
    // last closed on a screen that is now unplugged. The editor then opens at the container's own
    // position.
    if (!MonitorFromPoint(ptCorner, MONITOR_DEFAULTTONULL))
        return false;
    placement = stored;
    return true;
}

} // namespace

void SetSmartlistEditorHelp(FEditorHelp fnHelp)
{
    EditorHelp() = std::move(fnHelp);
}

// The previous picker is handed back so that a caller can put it in place again afterwards.
FStockSearchPicker SetStockSearchPicker(FStockSearchPicker fnPicker)
{
    FStockSearchPicker fnPrevious = std::move(StockSearchPicker());
    StockSearchPicker() = std::move(fnPicker);
    return fnPrevious;
}

// ---- Construction

CSmartlistEditorDlg::CSmartlistEditorDlg(HWND hParent, const CWString& strSearch, const CMediaInfoArray* pFiles)
    : m_strTitle(Translate(u"Edit Search")), m_hParent(hParent)
{
    // The copy must exist before Init, which puts its raw pointer into m_context. The caller's
    // list is not needed after construction.
    if (pFiles)
        m_spSourceFiles = std::make_unique<CMediaInfoArray>(*pFiles);
    Init(strSearch);
}

CSmartlistEditorDlg::CSmartlistEditorDlg(HWND hParent, CRefPtr<CPlaylistEx> spSmartlist)
    : m_bShowNotesBox(1),
      m_strTitle(Translate(u"Edit Smartlist")),
      m_nMode(1),
      m_spSmartlist(std::move(spSmartlist)),
      m_hParent(hParent)
{
    CWString strSearch;
    // A null smartlist leaves the search and the name empty, and Apply then takes the path for a
    // plain search.
    if (m_spSmartlist) {
        strSearch = m_spSmartlist->GetProperties().GetString(u"Search");
        m_strName = m_spSmartlist->GetName();
        m_context.nEditedPlaylistID = m_spSmartlist->GetID();
    }
    Init(strSearch);
}

CSmartlistEditorDlg::CSmartlistEditorDlg(HWND hParent, const CWString& strSearch, int nMode, const CWString& strName,
                                         const CWString& strTitle)
    : m_strName(strName), m_strTitle(strTitle), m_nMode(nMode), m_hParent(hParent)
{
    Init(strSearch);
}

CSmartlistEditorDlg::~CSmartlistEditorDlg()
{
    // The window has to go while this class's members are alive: WM_DESTROY then still reaches the
    // OnMessage override and OnDestroy. In the base destructor the override would no longer be
    // called.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_spRuleRows.reset();
    m_spModifierRows.reset();
}

void CSmartlistEditorDlg::Init(const CWString& strSearch)
{
    // The context is what CreateRows later hands to both row arrays, so it is filled here, before
    // any window exists. Only the host window and the tooltip are added afterwards, in OnCreate.
    m_context.pDatabase = GetHVDB();
    m_context.pSourceFiles = m_spSourceFiles.get();
    BuildRuleFieldList(m_context.pDatabase, m_context.aFieldNames, m_context.aFieldTexts);
    CHVToolsCore* pTools = GetToolsCore();
    // GetHandheldEngine may give null; the device names then simply stay empty.
    if (CHHManagerMap* pDevices = pTools ? pTools->GetHandheldEngine(false) : nullptr)
        (void)pDevices->GetDeviceList(m_context.aDeviceNames, 1, 0);
    m_strSearch = strSearch;
    m_spRules = std::make_unique<CSmartlistRules>(m_context.pDatabase, strSearch);
}

CWString CSmartlistEditorDlg::GetSearch() const
{
    // Answers from the rule set and not from the controls, so edits in the rows count only after
    // ComposeSearch has run, as Apply and ImportExport do.
    return m_spRules ? m_spRules->GetSearch() : CWString();
}

// ---- Showing

int CSmartlistEditorDlg::DoModal()
{
    // Reset on each run, so an earlier OK cannot show through when the window fails to open or is
    // cancelled.
    m_nResult = 0;
    // The height of 200 is provisional. The real one depends on the number of rows, which is known
    // only after OnCreate.
    const RECT rc{0, 0, kEditorWidth, 200};
    // A control parent: Tab in the container walks through the rows' controls.
    if (!CreateEx(WS_EX_CONTROLPARENT, GetDefaultClassName(), m_strTitle.GetString(), WS_POPUP | WS_CLIPCHILDREN, rc,
                  nullptr, 0))
        return 0;
    OnCreate();
    const int cyContent = GetContentHeight();
    CContainerDlg container(m_hParent ? CWnd::FromHandle(m_hParent) : nullptr, m_hWnd, kEditorWidth, cyContent,
                            kEditorWidth, cyContent, kContainerWidthOnly, kContainerFrameHeight);
    WINDOWPLACEMENT placement{};
    // Only the corner is restored. SWP_NOSIZE keeps the size that was just computed from the
    // content.
    if (ReadPlacement(placement))
        container.SetWindowPos(nullptr, placement.rcNormalPosition.left, placement.rcNormalPosition.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER);
    // Points to a local object, so it is valid only while the modal loop runs. PlaceContainer and
    // OnDestroy use it to resize the container and to store its placement, and both skip that work
    // when it is null.
    m_pContainer = &container;
    container.DoModal();
    m_pContainer = nullptr;
    // Catches a loop that ended without the editor window being destroyed. OnDestroy then runs
    // without a container and stores no placement.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    return m_nResult;
}

void CSmartlistEditorDlg::OnCreate()
{
    const HWND hWnd = m_hWnd;
    MakeRowControl(hWnd, u"Static", Translate(u"Name:"), SS_LEFT, kNameLabelId);
    MakeRowControl(hWnd, u"Edit", m_strName, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEditorNameId);
    // Only the smartlist constructor sets the flag. In other modes the control does not exist and
    // Control gives null for its id.
    if (m_bShowNotesBox) {
        const HWND hNotes = MakeRowControl(hWnd, u"Button", Translate(u"Set 'Notes' to description of Smartlist"),
                                           WS_TABSTOP | BS_AUTOCHECKBOX, kEditorNotesBoxId);
        ::SendMessageW(hNotes, BM_SETCHECK,
                       g_PreferencesKey.ReadInt(kSmartlistEditorNotesSetting, 0) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    MakeRowControl(hWnd, u"Static", Translate(u"Rules"), SS_LEFT, kRuleCaptionId);
    MakeRowControl(hWnd, u"Button", Translate(u"Add New Rule"), WS_TABSTOP, kEditorAddRuleId);
    MakeRowControl(hWnd, u"Button", Translate(u"Add Stock Rule"), WS_TABSTOP, kEditorAddStockRuleId);
    MakeRowControl(hWnd, u"Static", Translate(u"Modify Results"), SS_LEFT, kModifierCaptionId);
    MakeRowControl(hWnd, u"Button", Translate(u"Add New Modifier"), WS_TABSTOP, kEditorAddModifierId);
    MakeRowControl(hWnd, u"Button", Translate(u"OK"), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    MakeRowControl(hWnd, u"Button", Translate(u"Cancel"), WS_TABSTOP, IDCANCEL);
    MakeRowControl(hWnd, u"Button", Translate(u"Apply"), WS_TABSTOP, kEditorApplyId);
    // Help is offered when its topic has a page to open (or a test put its own opener in place).
    const HWND hHelp = MakeRowControl(hWnd, u"Button", Translate(u"Help"), WS_TABSTOP, kEditorHelpId);
    if (hHelp && !EditorHelp() && GetHelpTopicAddress(kEditorHelpTopic).IsEmpty())
        ::EnableWindow(hHelp, FALSE);
    if (m_bShowImportExport)
        MakeRowControl(hWnd, u"Button", Translate(u"Import / Export"), WS_TABSTOP, kEditorImportExportId);
    // Host and tooltip must be in the context before CreateRows passes it to the row arrays.
    m_context.hHost = hWnd;
    m_context.hToolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                                           0, hWnd, nullptr, nullptr, nullptr);
    CreateRows();
    UpdateDialog(false);
    ::PostMessageW(hWnd, kFocusFirstRowMessage, 0, 0);
}

// The rule array is given the rule set itself, while the modifier array starts from the context
// alone and gets one row for each parsed modifier. Needs m_spRules and a filled m_context.
void CSmartlistEditorDlg::CreateRows()
{
    m_spRuleRows = std::make_unique<CSmartlistRuleControlSetArray>(m_context, *m_spRules);
    m_spModifierRows = std::make_unique<CSmartlistModifierControlSetArray>(m_context);
    for (const auto& spModifier : m_spRules->m_aModifiers)
        m_spModifierRows->AddRow(*spModifier);
}

HWND CSmartlistEditorDlg::Control(int nId) const
{
    return m_hWnd ? ::GetDlgItem(m_hWnd, nId) : nullptr;
}

// Adds up the same vertical steps that UpdateDialog takes, so a change to one needs the same
// change in the other. The fixed part is 8 + 22 + 16 for the name line, 2 * 18 for the captions, 2
// * 40 for the two button lines and 24 + 8 at the bottom: 194, plus two row spacings and the rows.
// Before the rows exist, each group counts as one row.
int CSmartlistEditorDlg::GetContentHeight() const
{
    const int cyRules = m_spRuleRows ? m_spRuleRows->GetTotalHeight(kRuleRowHeight) : kRuleRowHeight + kRowSpacing;
    const int cyModifiers = m_spModifierRows ? m_spModifierRows->GetTotalHeight(kRuleRowHeight)
                                             : kRuleRowHeight + kRowSpacing;
    return kMargin + kLineHeight + 2 * kMargin + 2 * (kCaptionHeight + kRowSpacing) + cyRules + cyModifiers +
           2 * (kEditorButtonHeight + 2 * kMargin) + kEditorButtonHeight + kMargin;
}

void CSmartlistEditorDlg::PlaceContainer()
{
    if (!m_pContainer || !m_pContainer->m_hWnd)
        return;
    RECT rcWindow{};
    RECT rcClient{};
    ::GetWindowRect(m_pContainer->m_hWnd, &rcWindow);
    // Measured once, with -1 meaning not yet known. The difference is the height of title bar and
    // borders: a window of 500 with a client area of 460 gives 40, which is then added to every
    // new content height.
    if (m_nFrameHeight < 0) {
        ::GetClientRect(m_pContainer->m_hWnd, &rcClient);
        m_nFrameHeight = (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
    }
    // Width and position stay as the user left them; only the height follows the content.
    m_pContainer->SetWindowPos(nullptr, 0, 0, rcWindow.right - rcWindow.left, GetContentHeight() + m_nFrameHeight,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSmartlistEditorDlg::UpdateDialog(bool bResize)
{
    // WM_SIZE can arrive while the window is being created, before there are rows, and after
    // OnDestroy has dropped them.
    if (!m_hWnd || !m_spRuleRows)
        return;
    // Resizing and placing controls can bring WM_SIZE and row notifications back into this object.
    // While the flag is set, OnMessage and OnRowNotify ignore them, which keeps the layout from
    // starting again inside itself.
    m_bEditing = 1;
    // The container is resized before the client rectangle is read, so the layout below uses the
    // new size.
    if (bResize)
        PlaceContainer();
    RECT rcClient{};
    ::GetClientRect(m_hWnd, &rcClient);
    // Keeps the layout at least 380 wide, so the row area keeps a positive width in a very small
    // window.
    const int cx = std::max<int>(rcClient.right - rcClient.left, kEditorWidth / 2);
    int y = kMargin;
    PlaceControl(Control(kNameLabelId), kMargin, y + 3, kNameLabelWidth, kLineHeight - 4);
    PlaceControl(Control(kEditorNameId), kMargin + kNameLabelWidth, y, kNameWidth, kLineHeight);
    y += kLineHeight + 2 * kMargin;
    PlaceControl(Control(kRuleCaptionId), kMargin, y, 200, kCaptionHeight);
    y += kCaptionHeight + kRowSpacing;
    // The rectangle gives only left, top and right; its bottom equals its top because the height
    // used comes back as the return value and moves y on.
    y += m_spRuleRows->LayoutRows(RECT{kMargin, y, cx - kMargin, y}, kRuleRowHeight);
    PlaceControl(Control(kEditorAddRuleId), kMargin, y, kButtonWidth, kEditorButtonHeight);
    PlaceControl(Control(kEditorAddStockRuleId), kMargin + kButtonWidth + kMargin, y, kButtonWidth,
                 kEditorButtonHeight);
    y += kEditorButtonHeight + 2 * kMargin;
    PlaceControl(Control(kModifierCaptionId), kMargin, y, 200, kCaptionHeight);
    y += kCaptionHeight + kRowSpacing;
    y += m_spModifierRows->LayoutRows(RECT{kMargin, y, cx - kMargin, y}, kRuleRowHeight);
    PlaceControl(Control(kEditorAddModifierId), kMargin, y, kButtonWidth, kEditorButtonHeight);
    y += kEditorButtonHeight + 2 * kMargin;
    // The last line is filled from both ends. At a width of 760, Help starts at 8, Import / Export
    // at 96 and the notes box at 214, ending at 484.
    int x = kMargin;
    PlaceControl(Control(kEditorHelpId), x, y, kSmallButtonWidth, kEditorButtonHeight);
    x += kSmallButtonWidth + kMargin;
    PlaceControl(Control(kEditorImportExportId), x, y, kButtonWidth, kEditorButtonHeight);
    x += kButtonWidth + kMargin;
    PlaceControl(Control(kEditorNotesBoxId), x, y, kNotesWidth, kEditorButtonHeight);
    int xRight = cx - kMargin;
    // Placed from right to left, so on screen they read OK, Cancel, Apply. At a width of 760 they
    // start at 496, 584 and 672, which leaves 12 free after the notes box.
    for (const int nId : {kEditorApplyId, int(IDCANCEL), int(IDOK)}) {
        xRight -= kSmallButtonWidth;
        PlaceControl(Control(nId), xRight, y, kSmallButtonWidth, kEditorButtonHeight);
        xRight -= kMargin;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_bEditing = 0;
}

// ---- Commands

void CSmartlistEditorDlg::AddNewRule()
{
    m_spRuleRows->AddRow(std::make_unique<CSmartlistRule>());
    UpdateDialog(true);
}

void CSmartlistEditorDlg::AddStockRule(const CWString& strStockSearch)
{
    if (strStockSearch.IsEmpty())
        return;
    if (strStockSearch.StartsWith(u"~", ECase::Sensitive)) {
        // The text is parsed as a whole search to get at its modifiers. One that yields none adds
        // no row.
        const CSmartlistRules modifiers(m_context.pDatabase, strStockSearch);
        if (!modifiers.m_aModifiers.empty())
            m_spModifierRows->AddRow(*modifiers.m_aModifiers.front());
    } else {
        m_spRuleRows->AddRow(std::make_unique<CSmartlistRule>(m_context.pDatabase, strStockSearch));
    }
    UpdateDialog(true);
}

void CSmartlistEditorDlg::AddNewModifier()
{
    // The row starts as eModifyNothing without values, until the user picks a kind in its
    // drop-down.
    m_spModifierRows->AddRow(CSmartlistModifier(eModifyNothing, CWStringArray()));
    UpdateDialog(true);
}

void CSmartlistEditorDlg::OnAddStockRuleButton()
{
    RECT rcButton{};
    ::GetWindowRect(Control(kEditorAddStockRuleId), &rcButton);
    const FStockSearchPicker& fnPicker = StockSearchPicker();
    // An empty answer means that nothing was chosen, and AddStockRule returns on it without
    // touching the rows.
    AddStockRule(fnPicker ? fnPicker(m_hWnd, rcButton) : CStockRulesMenu(m_hWnd).Pick(rcButton));
}

// Joins the rule text and the modifier texts with single spaces and leaves out modifiers that
// format to nothing: rule text R with modifiers M1, empty and M2 gives "R M1 M2". With no rule
// text there is no leading space.
CWString CSmartlistEditorDlg::ComposeSearch()
{
    CWString strSearch = m_spRuleRows->ComposeText();
    for (const SModifierRowText& row : m_spModifierRows->GetRowTexts()) {
        const CWString strModifier = FormatModifierText(row);
        if (strModifier.IsEmpty())
            continue;
        if (strSearch.IsNotEmpty())
            strSearch += u' ';
        strSearch += strModifier;
    }
    // Keeps the rule set in step with the controls. GetSearch and the notes text in Apply read
    // from it, not from the rows.
    m_spRules->SetSearch(strSearch);
    return strSearch;
}

// Composes first, then either hands the text to the target or stores it in the smartlist. Both
// paths return true, so OK closes the editor after it.
bool CSmartlistEditorDlg::Apply()
{
    const CWString strSearch = ComposeSearch();
    const CWString strName = GetControlText(Control(kEditorNameId));
    m_strEnteredName = strName;
    if (!m_spSmartlist) {
        if (m_fnTarget)
            m_fnTarget(strSearch);
        return true;
    }
    CPlaylistsExDB* pPlaylists = m_context.pDatabase ? m_context.pDatabase->GetPLDB() : nullptr;
    // An empty name box keeps the smartlist's present name, and an unchanged one causes no rename.
    if (pPlaylists && strName.IsNotEmpty() && strName != m_spSmartlist->GetName()) {
        const CWString strGiven = pPlaylists->RenamePlaylist(m_spSmartlist->GetID(), strName);
        // The database may give another name than the one asked for, and the box then shows the
        // name given. A difference in case alone is not written back.
        if (strGiven.IsNotEmpty() && strGiven.CompareNoCase(strName) != 0)
            ::SetWindowTextW(Control(kEditorNameId), strGiven.GetString());
    }
    m_spSmartlist->SetProperty(u"Search", strSearch);
    if (::SendMessageW(Control(kEditorNotesBoxId), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        // Relies on ComposeSearch having just put the new text into m_spRules. The description
        // replaces whatever the notes held before.
        const std::unique_ptr<CZNSearchHelper> spHelper = m_spRules->MakeSearchObject();
        m_spSmartlist->SetProperty(u"Notes", DescribeSearch(*spHelper, true));
    }
    // Runs after the properties are set, so that smartlists evaluated again from here on find the
    // new search.
    if (pPlaylists) {
        (void)pPlaylists->InvalidateSmartlists();
        pPlaylists->SetChanged();
    }
    (void)PostHVCommandArgs(kCommandUpdateViews, kUpdateSmartlists);
    return true;
}

void CSmartlistEditorDlg::ImportExport()
{
    // The dialog gets the rows as they stand now, not the text the editor was opened with. On
    // cancel the rows stay as they are.
    const CWString strSearch = ComposeSearch();
    const CWString strName = m_nMode == 1 ? GetControlText(Control(kEditorNameId)) : Translate(u"Search");
    CRulesImportExportDlg dialog(m_pContainer ? static_cast<CWnd*>(m_pContainer) : this, m_nMode, strName, strSearch);
    if (dialog.DoModal() == IDOK)
        SetCurrentSearch(dialog.GetRulesText());
}

void CSmartlistEditorDlg::SetCurrentSearch(const CWString& strSearch)
{
    // The row arrays go first, because CreateRows built the rule array on the rule set that is
    // replaced below.
    m_spRuleRows.reset();
    m_spModifierRows.reset();
    m_strSearch = strSearch;
    m_spRules = std::make_unique<CSmartlistRules>(m_context.pDatabase, strSearch);
    CreateRows();
    UpdateDialog(true);
}

void CSmartlistEditorDlg::Close(bool bOK)
{
    // The result is set before DestroyWindow, which sends WM_DESTROY at once and through it
    // notifies the container. The rows are gone when the call returns.
    if (bOK)
        m_nResult = 1;
    DestroyWindow();
}

void CSmartlistEditorDlg::OnRowNotify(int nControlId, int nCode)
{
    if (m_bEditing)
        return;
    if (nCode == CBN_SELCHANGE) {
        if (InRange(nControlId, kRuleFieldIdBase)) {
            // The array takes the row's id within its range, not the control id: kRuleFieldIdBase
            // + 3 arrives as 3.
            m_spRuleRows->OnRuleChanged(nControlId - kRuleFieldIdBase, kRowFieldChanged);
            UpdateDialog(false);
        } else if (InRange(nControlId, kRuleComparisonIdBase)) {
            m_spRuleRows->OnRuleChanged(nControlId - kRuleComparisonIdBase, kRowComparisonChanged);
            UpdateDialog(false);
        } else if (InRange(nControlId, kModifierKindIdBase)) {
            UpdateDialog(true);
        }
    } else if (nCode == CBN_DROPDOWN) {
        if (InRange(nControlId, kRuleFieldIdBase))
            m_spRuleRows->OnBeforeShowDropDown(nControlId - kRuleFieldIdBase, kRowFieldChanged);
        else if (InRange(nControlId, kRuleValueIdBase) || InRange(nControlId, kRuleSecondValueIdBase)) {
            const int nRow = nControlId -
                             (InRange(nControlId, kRuleValueIdBase) ? kRuleValueIdBase : kRuleSecondValueIdBase);
            m_spRuleRows->OnBeforeShowDropDown(nRow, kRowValueDropDown);
            // Remembers the text before the user picks from the list, since the pick replaces it
            // in the box. The handler of kAddPickedValueMessage builds the new text from this
            // copy.
            m_strValueBeforeDrop = GetControlText(Control(nControlId));
        }
    } else if (nCode == CBN_SELENDOK && InRange(nControlId, kRuleValueIdBase)) {
        const CSmartlistRuleControlSet* pRow = m_spRuleRows->FindRow(nControlId - kRuleValueIdBase);
        // Posted rather than done here: at CBN_SELENDOK the combo box has not yet put the picked
        // text into its edit field and would overwrite anything set now.
        if (pRow && pRow->GetValueKind() == kValueControlMulti)
            ::PostMessageW(m_hWnd, kAddPickedValueMessage, WPARAM(nControlId), 0);
    }
}

BOOL CSmartlistEditorDlg::OnCmdMsg(UINT nID, int nCode)
{
    const int nId = int(nID);
    // Drop-downs and edits tell of changes; only buttons send a click.
    if (nCode != BN_CLICKED) {
        OnRowNotify(nId, nCode);
        return TRUE;
    }
    switch (nId) {
    case kEditorImportExportId:
        ImportExport();
        return TRUE;
    case kEditorAddRuleId:
        AddNewRule();
        return TRUE;
    case kEditorAddStockRuleId:
        OnAddStockRuleButton();
        return TRUE;
    case kEditorAddModifierId:
        AddNewModifier();
        return TRUE;
    case IDOK:
        if (Apply())
            Close(true);
        return TRUE;
    case IDCANCEL:
        // Apply disables the button because what it stored is not taken back, and from then on a
        // cancel command is ignored too.
        if (::IsWindowEnabled(Control(IDCANCEL)))
            Close(false);
        return TRUE;
    case kEditorApplyId:
        if (Apply())
            ::EnableWindow(Control(IDCANCEL), FALSE);
        return TRUE;
    case kEditorHelpId:
        if (EditorHelp())
            EditorHelp()(kEditorHelpTopic);
        else if (!OpenHelpTopic(kEditorHelpTopic))
            LogLine(eLogGeneral, u"CSmartlistEditorDlg", u"Help topic %d could not be opened", kEditorHelpTopic);
        return TRUE;
    // The box toggles itself as BS_AUTOCHECKBOX. Its state is read only by Apply and OnDestroy, so
    // a click needs no work here.
    case kEditorNotesBoxId:
        return TRUE;
    default:
        break;
    }
    // The buttons inside rows have ids from ranges, so they cannot be cases of the switch. A
    // removal changes the height and needs the layout with resize.
    bool bRemoved = false;
    if (InRange(nId, kRuleRemoveIdBase))
        bRemoved = m_spRuleRows->RemoveRowById(nId - kRuleRemoveIdBase);
    else if (InRange(nId, kModifierRemoveIdBase))
        bRemoved = m_spModifierRows->RemoveRowById(nId - kModifierRemoveIdBase);
    if (bRemoved) {
        UpdateDialog(true);
        return TRUE;
    }
    if (InRange(nId, kRuleOpenMarkIdBase) || InRange(nId, kRuleCloseMarkIdBase)) {
        const bool bOpen = InRange(nId, kRuleOpenMarkIdBase);
        // The click counts as handled even when no row has this id.
        if (CSmartlistRuleControlSet* pRow = m_spRuleRows->FindRow(
                nId - (bOpen ? kRuleOpenMarkIdBase : kRuleCloseMarkIdBase)))
            pRow->CycleGroupMark(bOpen);
        return TRUE;
    }
    return CWnd::OnCmdMsg(nID, nCode);
}

// A button sends no click command for the right mouse button, so the release is caught here before
// it is dispatched. A left click on a group mark steps forward through CycleGroupMark; this steps
// back. Only direct children of the editor with an id in one of the two mark ranges are taken, and
// TRUE ends the message's way.
BOOL CSmartlistEditorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_RBUTTONUP || ::GetParent(pMsg->hwnd) != m_hWnd || !m_spRuleRows)
        return FALSE;
    const int nId = ::GetDlgCtrlID(pMsg->hwnd);
    if (!InRange(nId, kRuleOpenMarkIdBase) && !InRange(nId, kRuleCloseMarkIdBase))
        return FALSE;
    const bool bOpen = InRange(nId, kRuleOpenMarkIdBase);
    if (CSmartlistRuleControlSet* pRow = m_spRuleRows->FindRow(nId -
                                                               (bOpen ? kRuleOpenMarkIdBase : kRuleCloseMarkIdBase)))
        pRow->CycleGroupMarkBack(bOpen);
    return TRUE;
}

bool CSmartlistEditorDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_SIZE:
        if (!m_bEditing)
            UpdateDialog(false);
        return false;
    case kFocusFirstRowMessage:
        // The message was posted in OnCreate and arrives once messages are pumped; by then there
        // may be no rule row to focus.
        if (m_spRuleRows && m_spRuleRows->GetCount() > 0)
            ::SetFocus(m_spRuleRows->GetAt(0)->GetFieldControl());
        return true;
    // Adds the pick to the values that stood in the box before the list opened. "Rock, Jazz" with
    // a pick of "Blues" becomes "Rock, Jazz, Blues"; a pick of "Jazz" changes nothing. Without a
    // selection the earlier values are put back.
    case kAddPickedValueMessage: {
        const HWND hCombo = Control(int(wParam));
        const int nIndex = int(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
        CWString strPicked;
        if (nIndex >= 0) {
            // CB_GETLBTEXTLEN does not count the terminating null, hence the one extra character
            // in the buffer.
            const int nLength = int(::SendMessageW(hCombo, CB_GETLBTEXTLEN, WPARAM(nIndex), 0));
            ::SendMessageW(hCombo, CB_GETLBTEXT, WPARAM(nIndex),
                           reinterpret_cast<LPARAM>(strPicked.GetBuffer(nLength + 1)));
            strPicked.ReleaseBuffer(nLength);
        }
        CWStringArray aValues;
        aValues.Split(m_strValueBeforeDrop.View(), u", ", true, ESplitEmpty::DropAll);
        // The comparison is case-sensitive, so "jazz" is added beside "Jazz".
        if (strPicked.IsNotEmpty() && IndexOf(aValues, strPicked, ECase::Sensitive) < 0)
            aValues.Add(strPicked);
        ::SetWindowTextW(hCombo, aValues.Join(u", ").GetString());
        return true;
    }
    case WM_DESTROY:
        // Settings are stored before the parent is told, while the child controls and the
        // container can still be read.
        OnDestroy();
        if (const HWND hParent = ::GetParent(m_hWnd))
            ::SendMessageW(hParent, WM_PARENTNOTIFY, MAKEWPARAM(WORD(WM_DESTROY), 0), reinterpret_cast<LPARAM>(m_hWnd));
        return false;
    default:
        (void)lParam;
        (void)nResult;
        return false;
    }
}

void CSmartlistEditorDlg::OnDestroy()
{
    // Without the box, as for a plain search, the stored choice is left alone. With it, the state
    // is saved however the editor closes, on Cancel too.
    if (const HWND hNotes = Control(kEditorNotesBoxId))
        (void)g_PreferencesKey.WriteInt(kSmartlistEditorNotesSetting,
                                        ::SendMessageW(hNotes, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    if (m_pContainer && m_pContainer->m_hWnd) {
        WINDOWPLACEMENT placement{};
        // GetWindowPlacement needs the length set beforehand, and ReadPlacement checks the same
        // value when the record is read again.
        placement.length = kPlacementSize;
        if (::GetWindowPlacement(m_pContainer->m_hWnd, &placement))
            (void)g_PreferencesKey.WriteBinary(kSmartlistEditorPlacementSetting, &placement, kPlacementSize);
    }
    // The rows' controls go with the window.
    m_spRuleRows.reset();
    m_spModifierRows.reset();
    // The editor window owns the tooltip, so the system may already have destroyed it; hence the
    // test with IsWindow.
    if (m_context.hToolTip && ::IsWindow(m_context.hToolTip))
        ::DestroyWindow(m_context.hToolTip);
    m_context.hToolTip = nullptr;
}

// ---- Entry points

bool RunSearchEditor(HWND hOwner, const CWString& strSearch, CWString& strResult)
{
    // The null picks the constructor with a file list and means there is none, so the context has
    // no source files.
    CSmartlistEditorDlg editor(hOwner, strSearch, nullptr);
    if (editor.DoModal() != 1)
        return false;
    // Works after the window is gone because Apply left the composed text in the rule set. On
    // cancel strResult is not touched.
    strResult = editor.GetSearch();
    return true;
}

bool EditSmartlist(HWND hOwner, CRefPtr<CPlaylistEx> spSmartlist)
{
    if (!spSmartlist)
        return false;
    CSmartlistEditorDlg editor(hOwner, std::move(spSmartlist));
    // Apply inside the editor stores into the smartlist itself, so nothing is copied back here.
    return editor.DoModal() == 1;
}
