/*
 * Collects dropped files, a title, a subtitle and a public flag, hands them to a background
 * gallery upload and shows its status. The page has two states, told apart by m_bBusy: idle shows
 * the form and a drop area, busy shows the status and a button that cancels. Drop fills m_files,
 * the button runs CreateGallery, and success there turns the page busy until it closes. The tools
 * core holds the helper, so the page looks it up at each use and keeps no pointer to it.
 */
#include "tools/sharing/service/ActionWindowPageMyGal.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"
#include "tools/sharing/service/GalleryUpload.h"
#include "tools/sharing/service/MyGalDialogs.h"
#include "tools/sharing/service/MyGalHelper.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/uicore/MainUIServices.h"

namespace {

constexpr int kMargin = 8;
constexpr int kEditHeight = 20;
constexpr int kCheckHeight = 18;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 30;
// The idle and busy extras cover the margins, gaps and fixed controls that LayoutChildren places,
// so a change there needs a change here.
constexpr int kIdleExtra = 76;
constexpr int kBusyExtra = 51;

CHVToolsCore* Tools()
{
    return GetToolsCore();
}

// The playlist's name and notes; false when it has no name.
bool ReadPlaylist(int nPlaylistId, CWString& strName, CWString& strNotes)
{
    // An id of 0 or less means no source playlist, and the database is then not asked for.
    HVDB* pDatabase = nPlaylistId > 0 ? GetHVDB() : nullptr;
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    if (!pPlaylists)
        return false;
    strName = pPlaylists->GetPlaylistName(nPlaylistId);
    const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nPlaylistId);
    strNotes = spPlaylist ? spPlaylist->GetProperties().GetString(u"Notes") : CWString();
    // The name alone decides; empty notes still count as a playlist that was read.
    return strName.IsNotEmpty();
}

} // namespace

CActionWindowPageMyGal::CActionWindowPageMyGal(CActionWindowPane& pane, const CWString& strParameter)
    : CActionWindowPageBase(pane)
{
    // An empty parameter leaves the title that m_settings starts with.
    if (strParameter.IsNotEmpty())
        m_settings.m_strTitle = strParameter;
}

CActionWindowPageMyGal::~CActionWindowPageMyGal() = default;

HWND CActionWindowPageMyGal::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    const COLORREF crText = ActionWindowColour(kActionColourDropText);
    const COLORREF crHighlight = ActionWindowColour(kActionColourTitleHilight);
    AddTextItem(m_pStatus, false, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pNameLabel, false, Translate(u"Gallery Name"), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pSubtitleLabel, false, Translate(u"Subtitle"), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 0, crText, crHighlight, 100, 100, false);
    AddImageItem(m_pButton, Translate(u"Create"), u"Frame", u"Button");
    m_title = AddStdEdit(m_settings.m_strTitle, false, false, false);
    m_subtitle = AddStdEdit(m_settings.m_strDescription, false, false, false);
    m_makePublic = AddCheckbox(Translate(u"Make Public"), m_settings.m_bMakePublic ? 1 : 0);
    // The ids are set once the controls exist; OnCommand recognises the check box by IdMakePublic.
    for (const auto& [pRef, nId] :
         {std::pair<VXWndRef*, int>{&m_title, IdTitle}, {&m_subtitle, IdSubtitle}, {&m_makePublic, IdMakePublic}})
        if (HWND hControl = pRef->GetHwnd())
            ::SetWindowLongW(hControl, GWL_ID, nId);
    RefreshItems();
    // Where the page and its form are, for the program's snapshots.
    AddSnapshotPart(hWnd, [] { return CWString(u"Share to Web"); });
    if (HWND hCheck = m_makePublic.GetHwnd())
        AddSnapshotPart(hCheck, [] { return CWString(u"Share to Web - Make Public"); });
    return hWnd;
}

bool CActionWindowPageMyGal::Destroy()
{
    // Snapshot parts are looked up by window handle, so they go before the references are reset.
    // After an upload has started the check box is already gone, hence the test.
    RemoveSnapshotPart(GetHwnd());
    if (HWND hCheck = m_makePublic.GetHwnd())
        RemoveSnapshotPart(hCheck);
    m_title.Reset();
    m_subtitle.Reset();
    m_makePublic.Reset();
    return CActionWindowPageBase::Destroy();
}

// Gives null for the form's controls once the page is busy, as SetBusyLayout has reset their
// references.
HWND CActionWindowPageMyGal::GetControl(EControl eId) const
{
    switch (eId) {
    case IdTitle:
        return m_title.GetHwnd();
    case IdSubtitle:
        return m_subtitle.GetHwnd();
    case IdMakePublic:
        return m_makePublic.GetHwnd();
    }
    return nullptr;
}

int CActionWindowPageMyGal::Update(int /*nReason*/)
{
    RefreshItems();
    GetPane().RelayoutIfExpanded();
    return 1;
}

void CActionWindowPageMyGal::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Share to Web");
}

CWString CActionWindowPageMyGal::GetStatusLine() const
{
    // The stored status counts only while busy; the idle line is worked out from the file count
    // each time, so it cannot fall behind the list.
    if (m_bBusy)
        return m_strStatus;
    if (m_files.GetCount() == 0)
        return Translate(u"No Items -- Drop Images");
    return CWString::FormatNew(Translate(u"%d Items").GetString(), m_files.GetCount());
}

CWString CActionWindowPageMyGal::GetButtonText() const
{
    return m_pButton ? m_pButton->GetString(u"Text") : CWString();
}

void CActionWindowPageMyGal::RefreshItems()
{
    if (m_pStatus)
        m_pStatus->SetString(u"Text", GetStatusLine());
    // While busy the button must stay enabled, as it is then the way to cancel; while idle it
    // needs at least one file.
    if (m_pButton)
        m_pButton->SetInt(u"Enabled", m_bBusy || m_files.GetCount() > 0 ? 1 : 0);
    // Items can be refreshed before there is a window; only the repaint needs one.
    if (HasWindow())
        InvalidateRect(nullptr, true);
}

int CActionWindowPageMyGal::TextHeight() const
{
    // The floor of 16 keeps rows apart when the status has no height yet: a measured 12 gives 16,
    // a measured 20 stays 20.
    return m_pStatus ? std::max(16, static_cast<int>(m_pStatus->GetSize().cy)) : 16;
}

int CActionWindowPageMyGal::GetPreferredHeight()
{
    // With a text height of 16 this is 67: margin 8, status 16, gap 5, button 30, margin 8.
    if (m_bBusy)
        return TextHeight() + kBusyExtra;
    // With a text height of 16 this is 80 + 40 + 76 = 196. LayoutChildren then starts the drop
    // area at 168 and ends it at 188, which leaves it 20 high.
    return 5 * TextHeight() + 2 * kEditHeight + kIdleExtra;
}

void CActionWindowPageMyGal::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pButton)
        return;
    const VXRect rcClient = GetClientRect();
    const VXRect rc(rcClient.left + kMargin, rcClient.top + kMargin, rcClient.right - kMargin,
                    rcClient.bottom - kMargin);
    // A window narrower than both margins would give a negative width: 10 wide makes 10 - 16 = -6,
    // taken as 0.
    const int w = std::max(0, rc.Width());
    const int h = TextHeight();
    ResetAllItems();
    // The busy layout places two items only and returns before the edits, whose windows no longer
    // exist.
    if (m_bBusy) {
        m_pStatus->MoveTo(rc.left, rc.top, w, h);
        const int nButton = std::min(kButtonWidth, w);
        m_pButton->MoveTo(rc.right - nButton, rc.bottom - kButtonHeight, nButton, kButtonHeight);
        m_rcDrop = VXRect();
        return;
    }
    int y = rc.top;
    m_pStatus->MoveTo(rc.left, y, w, h);
    y += h + 4;
    m_pNameLabel->MoveTo(rc.left, y, w, h);
    y += h;
    m_title.SetRect(VXRect(rc.left, y, rc.right, y + kEditHeight));
    y += kEditHeight + 4;
    m_pSubtitleLabel->MoveTo(rc.left, y, w, h);
    y += h;
    m_subtitle.SetRect(VXRect(rc.left, y, rc.right, y + kEditHeight));
    y += kEditHeight + 4;
    m_makePublic.SetRect(VXRect(rc.left, y, rc.right, y + kCheckHeight));
    y += kCheckHeight + 4;
    // The button takes at most half the width so that Options keeps some room: a width of 100
    // gives the button 50 and Options 100 - 50 - 8 = 42.
    const int nButton = std::min(kButtonWidth, w / 2);
    // Centres the text on the button: at height 16 it sits (30 - 16) / 2 = 7 below the button's
    // top.
    m_pOptions->MoveTo(rc.left, y + (kButtonHeight - h) / 2, w - nButton - kMargin, h);
    m_pButton->MoveTo(rc.right - nButton, y, nButton, kButtonHeight);
    y += kButtonHeight + kMargin;
    // In a window too short for the form, y lies below rc.bottom; the maximum then makes the drop
    // area empty instead of upside down.
    m_rcDrop = VXRect(rc.left, y, rc.right, std::max(y, static_cast<int>(rc.bottom)));
}

bool CActionWindowPageMyGal::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    if (!m_bBusy)
        m_dropPicture.Paint(dc, m_rcDrop, ActionWindowColour(kActionColourDropText));
    // The focus moves to the title at the first paint only, so later repaints do not pull it away
    // from another control.
    if (m_bFirstPaint) {
        m_bFirstPaint = false;
        if (HWND hTitle = m_title.GetHwnd())
            ::SetFocus(hTitle);
    }
    return true;
}

void CActionWindowPageMyGal::OnCommand(UINT nId)
{
    if (nId != IdMakePublic || m_bBusy) {
        CActionWindowPageBase::OnCommand(nId);
        return;
    }
    // The flag in m_settings leads and the check box is set from it, so the two agree after every
    // click.
    m_settings.m_bMakePublic = m_settings.m_bMakePublic ? 0 : 1;
    if (HWND hCheck = m_makePublic.GetHwnd())
        ::SendMessageW(hCheck, BM_SETCHECK, m_settings.m_bMakePublic ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CActionWindowPageMyGal::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test comes first because the item members start as null and would otherwise match a
    // null pItem.
    if (pItem && pItem == m_pButton)
        OnButton();
    else if (pItem && pItem == m_pOptions && !m_bBusy)
        OnOptions();
    else
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
}

// Returns 1 when the drop is taken and 0 when it is refused; a busy page refuses everything, since
// the upload already has its files.
int CActionWindowPageMyGal::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    const CWString& strAction = drop.GetDropAction().strText;
    if (m_bBusy || !pFiles || pFiles->GetCount() == 0 || (strAction.IsNotEmpty() && strAction != u"Copy"))
        return 0;
    // A query only asks whether the drop would be accepted, so it returns before texts, list or
    // counts change. The limits on the number of files are tested at the real drop.
    if (drop.m_bQuery != 0)
        return 1;
    CLogScope scope(eLogGeneral, u"CActionWindowPageMyGal::Drop");
    // Later drops leave the texts alone, since the user may have edited them by then.
    if (m_files.GetCount() == 0 && (drop.GetFirstPlaylistData() || drop.m_nSourcePlaylistID > 0)) {
        CWString strName;
        CWString strNotes;
        if (ReadPlaylist(drop.m_nSourcePlaylistID, strName, strNotes)) {
            m_title.SetText(strName);
            m_subtitle.SetText(strNotes);
        }
    }
    // The new files are tested before m_files is touched, so a refused drop leaves the list as it
    // was.
    if (!m_settings.CountFiles(*pFiles, false)) {
        scope.Log(u"Refused %d files beside %d", pFiles->GetCount(), m_files.GetCount());
        ShowMessageBox(
            Translate(u"Each Nolk05 gallery supports up to 60 files\r\nwith a combined maximum of 3 audio or "
                      u"video files."),
            Translate(u"Unable to process drop"));
        return 0;
    }
    // An empty list is first remade on the database of the dropped files, so that the union works
    // within one database.
    if (m_files.GetCount() == 0)
        m_files = CMediaInfoArray(pFiles->GetDatabase());
    // The merged list is counted afresh afterwards, so the counts follow what the list really
    // holds.
    m_files.Union(*pFiles);
    (void)m_settings.CountFiles(m_files, true);
    scope.Log(u"%d files for the gallery", m_files.GetCount());
    RefreshItems();
    GetPane().RelayoutIfExpanded();
    return 1;
}

void CActionWindowPageMyGal::OnOptions()
{
    CMyGalOptions dialog(m_settings.m_bRememberTitle, m_settings.m_strTemplate);
    if (dialog.DoModal() != IDOK)
        return;
    // With the remember flag at 0 the next CreateGallery asks for the login again.
    if (dialog.m_bClearPassword) {
        m_settings.m_bRememberPassword = 0;
        m_settings.m_strPassword.Empty();
    }
    m_settings.m_bRememberTitle = dialog.m_bRememberTitle;
    m_settings.m_strTemplate = dialog.m_strTemplate;
    m_settings.Save();
}

void CActionWindowPageMyGal::OnButton()
{
    if (m_bBusy) {
        CancelGallery();
        return;
    }
    // The title is read from the edit control, because m_settings receives the typed text only in
    // CreateGallery.
    if (m_title.GetText().IsEmpty()) {
        ShowMessageBox(Translate(u"A galley title is required."), Translate(u"Information"));
        return;
    }
    // A cancelled login, a refused account or a declined overwrite gives 0, which keeps the form
    // open for another try.
    m_bBusy = CreateGallery() != 0;
    if (m_bBusy)
        SetBusyLayout();
    GetPane().GetOwner().Relayout();
}

void CActionWindowPageMyGal::SetBusyLayout()
{
    // The form goes: only the status and Cancel stay.
    for (VXWndRef* pRef : {&m_title, &m_subtitle, &m_makePublic}) {
        if (HWND hControl = pRef->GetHwnd()) {
            // The snapshot part is keyed by the handle, so it is removed while the window still
            // exists.
            RemoveSnapshotPart(hControl);
            ::DestroyWindow(hControl);
        }
        // Without the reset, Destroy and GetControl would work with the handle of a destroyed
        // window.
        pRef->Reset();
    }
    RefreshItems();
    RecalcLayout(true);
}

// Runs its steps in a fixed order: login, saving the form, account check, name check, then the
// helper. Each refusal returns 0 before a helper is asked for, so nothing has to be stopped.
int CActionWindowPageMyGal::CreateGallery()
{
    CLogScope scope(eLogGeneral, u"CActionWindowPageMyGal::CreateGallery");
    if (!m_settings.m_bRememberPassword) {
        CMyGalLogin login(m_settings.m_strEmail, m_settings.m_strPassword, 0);
        if (login.DoModal() != IDOK)
            return 0;
        m_settings.m_strEmail = login.m_strEmail;
        m_settings.m_strPassword = login.m_strPassword;
        m_settings.m_bRememberPassword = login.m_bRemember;
    }
    m_settings.m_strTitle = m_title.GetText();
    m_settings.m_strDescription = m_subtitle.GetText();
    m_settings.Save();
    // GalleryUpload copies the settings as it is built, so login, title and subtitle must be in
    // m_settings by now. This object only puts questions to the service, which need no output
    // folder; the upload itself runs through the helper.
    GalleryUpload account(m_settings, CWString());
    if (!account.ValidateLogin()) {
        scope.Log(u"The account was refused");
        ShowMessageBox(CWString::FormatNew(Translate(u"Invalid user name or password for account %s.").GetString(),
                                           m_settings.m_strEmail),
                       Translate(u"Information"));
        // The refused password is forgotten and that is saved, so the next try opens the login
        // dialog instead of sending the same password again.
        m_settings.m_bRememberPassword = 0;
        m_settings.m_strPassword.Empty();
        m_settings.Save();
        return 0;
    }
    // Any reply that does not mark the name as free, an empty one included, leads to the question,
    // so the user decides in case of doubt.
    if (!account.IsGalleryNameFree(m_settings.m_strTitle)) {
        const CWString strQuestion = CWString::FormatNew(
            u"There is already a Nolk05 Gallery with the name \"%s\".\r\nDo you wish to overwrite this gallery?",
            m_settings.m_strTitle);
        if (AskMessageBox(strQuestion, Translate(u"Warning"), MB_YESNO, IDYES, u"MyGal Overwrite Gallery") == IDNO)
            return 0;
    }
    // Button and status texts are set before the upload starts, so the first busy layout already
    // shows them.
    if (m_pButton)
        m_pButton->SetString(u"Text", Translate(u"Cancel"));
    m_strStatus = Translate(u"Initializing");
    MyGalHelper* pHelper = GetHelper(true);
    if (!pHelper)
        return 0;
    scope.Log(u"Starting the upload of %d files", m_files.GetCount());
    (void)StartGalleryUpload(m_settings, pHelper, m_files);
    return 1;
}

// The cast gives null when the tools core's gallery helper is of another type, so callers treat
// that like having no helper.
MyGalHelper* CActionWindowPageMyGal::GetHelper(bool bCreate) const
{
    CHVToolsCore* pTools = Tools();
    return pTools ? dynamic_cast<MyGalHelper*>(pTools->GetGalleryHelper(bCreate)) : nullptr;
}

void CActionWindowPageMyGal::ReleaseHelper()
{
    if (CHVToolsCore* pTools = Tools())
        pTools->DeleteGalleryHelper();
}

void CActionWindowPageMyGal::CancelGallery()
{
    LogLine(eLogGeneral, u"CActionWindowPageMyGal::CancelGallery", u"Cancelled");
    // Passing false avoids creating a helper merely to stop it.
    if (MyGalHelper* pHelper = GetHelper(false)) {
        // The stop flag is raised before the release, so that running work can see it and end.
        pHelper->SetStopFlag(TRUE);
        ReleaseHelper();
    }
    RequestClose();
}

LRESULT CActionWindowPageMyGal::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    // The notification carries no text; the page fetches the current status from the helper, so a
    // late message still shows the newest one.
    if (nCode == kNotifyGalleryStatusChanged) {
        if (MyGalHelper* pHelper = GetHelper(false)) {
            m_strStatus = pHelper->GetStatusText();
            RefreshItems();
        }
        return 1;
    }
    if (nCode == kNotifyGalleryFinished) {
        LogLine(eLogGeneral, u"CActionWindowPageMyGal::OnHVCommand", u"The gallery helper finished");
        // After a cancel the helper may already be released, and then only the close request is
        // left to do.
        if (GetHelper(false))
            ReleaseHelper();
        RequestClose();
        return 1;
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}
