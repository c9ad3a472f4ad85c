/*
 * Lets the user choose album pictures page by page. InitDialog reduces the files to one per album,
 * then ShowNextPage fills the rows and starts a lookup thread, whose notices move m_nLookedUp
 * forward on the UI thread. Albums below that mark have results the window may read and change;
 * those above it are still the thread's. SaveChoices writes the choices through the same worker,
 * reports or submits the page's pictures, then closes or shows the next page. As thread and window
 * share the worker, StopLookup comes before saving, paging, cancelling and destruction.
 */
#include "tools/coverart/CoverArtDlg.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ProgressBar.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtResults.h"
#include "tools/coverart/CoverArtSubmitter.h"
#include "tools/coverart/GetCoverArtWorker.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/uicore/MainUIServices.h"

namespace {

constexpr int kChooserCodeLookedUp = 2;
constexpr int kChooserAlbumListId = 103;
constexpr int kChooserCandidateListId = 104;
constexpr int kChooserRowHeight = 23;
constexpr int kChooserReportButtonWidth = 170;
constexpr int kChooserChoiceWidth = 180;
// The combo box's window reaches below its row for the drop-down list.
constexpr int kChooserChoiceDropHeight = 450;
constexpr int kChooserDialogWidth = 760;
constexpr int kChooserDialogHeight = 520;
// Album values and files changed.
constexpr int kChooserUpdateViewAlbums = 3;
constexpr DWORD kChooserListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL;

// The order is the rule number: the combo box's index goes unchanged to ApplyChoiceRule, so index
// 2 picks the largest. Moving a text here changes the rule it stands for.
const char16_t* const kChooserChoiceTexts[] = {u"Choose best result", u"Choose your library", u"Choose largest"};

} // namespace

// ---- The lookup thread

class CCoverArtDlg::CLookupThread final : public CThread {
public:
    // The range is half open and counts in the whole album list: with 45 albums the third page
    // runs from 40 up to, but not including, 45.
    CLookupThread(CCoverArtDlg& dialog, int nStart, int nEnd) : m_dialog(dialog), m_nStart(nStart), m_nEnd(nEnd) {}
    ~CLookupThread() override { Stop(); }

    void SetStopFlag(BOOL bStop) override
    {
        // The flag is set before the cancel, so that the body already sees the stop when the
        // interrupted lookup returns and doesn't begin another album.
        CThread::SetStopFlag(bStop);
        if (bStop)
            m_dialog.m_spWorker->Cancel();
    }
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override
    {
        // A notice handled after a stop is dropped, so a page being left can't move the progress
        // bar or enable the buttons again.
        if (nCode == kChooserCodeLookedUp && !IsStopRequested())
            m_dialog.OnAlbumsLookedUp(static_cast<int>(nArgument));
    }

protected:
    int Thread() override
    {
        for (int i = m_nStart; i < m_nEnd && !IsStopRequested(); ++i) {
            (void)m_dialog.m_spWorker->LookupFile(m_dialog.m_albums.GetFileAt(i), true, true);
            // An interrupted lookup isn't reported, because a report tells the window that the
            // album's results are complete and free to use.
            if (IsStopRequested())
                break;
            // Sends the number of albums done, not the index: after album 20 it posts 21. The last
            // notice therefore equals m_nPageEnd, which is how the window knows that the page is
            // finished.
            CThreadNotificationWindow::Post(this, kChooserCodeLookedUp, i + 1);
        }
        return 0;
    }

private:
    CCoverArtDlg& m_dialog;
    int m_nStart;
    int m_nEnd;
};

// ---- CCoverArtListCtrl

bool CCoverArtListCtrl::Create(const VXWndRef& refParent, UINT nId)
{
    return CreateWithStyle(refParent, kChooserListStyle, VXRect(), nId);
}

// Matches the row's data, not its position. Album rows carry indexes of the whole list, so on the
// second page album 20 is the first row.
VXViewItem* CCoverArtListCtrl::FindRow(VXItemData nData) const
{
    for (int i = 0; i < GetRoot()->GetChildCount(); ++i) {
        if (GetRoot()->GetChild(i)->m_nData == nData)
            return GetRoot()->GetChild(i);
    }
    return nullptr;
}

intptr_t CCoverArtListCtrl::GetSelectedData() const
{
    const VXViewItem* pItem = GetFirstSelectedItem(0);
    // The data are indexes from 0 up, so -1 can't be mistaken for a row.
    return pItem ? static_cast<intptr_t>(pItem->m_nData) : -1;
}

// Column 0 shows the row's stored text, while the other columns ask cellText each time a cell is
// filled. That is why a changed album status needs only a repaint and no update of the row. A list
// without cellText, such as the candidates', leaves the info as it came.
int CCoverArtListCtrl::FillCellInfo(VXListCellInfo& info)
{
    const VXViewItem* pItem = GetItemByIndex(info.nItem);
    if (!pItem || info.nColumn < 0 || !cellText)
        return 1;
    info.strTextOverride = info.nColumn == 0 ? pItem->GetText(0) : cellText(static_cast<intptr_t>(pItem->m_nData));
    info.bUseTextOverride = 1;
    return 1;
}

int CCoverArtListCtrl::OnSelectionChanged()
{
    const int nResult = VXListCtrl::OnSelectionChanged();
    // The base class has finished its own handling before the dialog hears of the change, and
    // without a window the dialog isn't called.
    if (onSelectionChanged && IsWindow())
        onSelectionChanged();
    return nResult;
}

// ---- CCoverArtDlg

CCoverArtDlg::CCoverArtDlg(const CMediaInfoArray& files)
    : m_files(files),
      m_albums(files.GetDatabase()),
      m_spAlbums(MakeVXWnd<CCoverArtListCtrl>()),
      m_spCandidates(MakeVXWnd<CCoverArtListCtrl>()),
      m_spWorker(std::make_unique<CGetCoverArtWorker>(kRequesterCoverArtDialog))
{
}

CCoverArtDlg::~CCoverArtDlg()
{
    // Needed here for a dialog that never had a window. Destroying the window in this destructor,
    // and not in the base class's, lets OnDestroy of this class still run with its members intact.
    StopLookup();
    if (IsWindow())
        Destroy();
}

bool CCoverArtDlg::CreateModeless(const VXWndRef& refOwner)
{
    return Create(false, refOwner, VXSize(kChooserDialogWidth, kChooserDialogHeight));
}

CWString CCoverArtDlg::GetTitle()
{
    return Translate(u"Get Cover Art");
}

void CCoverArtDlg::InitDialog()
{
    // Interactive: albums with a picture and earlier failures are looked up too.
    (void)m_spWorker->PrepareFileList(m_files, true, false);
    (void)m_spWorker->GetOneFilePerAlbum(m_files, m_albums);
    // The button is sized by its first caption, the longest when there are more pages.
    m_nPageEnd = std::min(kCoverArtPageSize, GetAlbumCount());
    buttonTexts[IDOK] = GetOKText();
    // Back to 0, because ShowNextPage begins a page where the previous one ended and would
    // otherwise skip the first twenty albums.
    m_nPageEnd = 0;
    VXFrameDlg::InitDialog();
    const VXWndRef refThis = VXWndRef::FromWnd(this);
    if (m_spAlbums->Create(refThis, kChooserAlbumListId)) {
        m_spAlbums->InsertColumn(Translate(u"Album").GetString(), 0, HDF_LEFT, 260);
        m_spAlbums->InsertColumn(Translate(u"Cover Art").GetString(), 1, HDF_LEFT, 200);
        // The row's data is the album's index in the whole list, which AlbumText expects.
        m_spAlbums->cellText = [this](intptr_t nAlbum) { return AlbumText(static_cast<int>(nAlbum)); };
        m_spAlbums->onSelectionChanged = [this] { FillCandidates(); };
    }
    if (m_spCandidates->Create(refThis, kChooserCandidateListId)) {
        m_spCandidates->InsertColumn(Translate(u"Image").GetString(), 0, HDF_LEFT, 240);
        // Runs for selections the user makes; FillCandidates takes this handler out while it
        // rebuilds the list.
        m_spCandidates->onSelectionChanged = [this] {
            const intptr_t nCandidate = m_spCandidates->GetSelectedData();
            if (nCandidate >= 0)
                ChooseCandidate(static_cast<int>(nCandidate));
        };
    }
    m_reportButton = VXKitAddButton(*this, Translate(u"Report Offensive Image"), kCoverArtReportId);
    AddCommandHandler(m_reportButton, [this] { ReportOffensiveImage(); });
    m_hProgress = MakeRowControl(GetHwnd(), PROGRESS_CLASSW, CWString(), 0, kCoverArtProgressId);
    m_hChoice = MakeRowControl(GetHwnd(), u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kCoverArtChoiceId);
    for (const char16_t* pszText : kChooserChoiceTexts)
        ::SendMessageW(m_hChoice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszText).GetString()));
    // The end-to-end test finds the save button in the program's screenshot.
    AddSnapshotPart(firstButton.GetHwnd(), [] { return CWString(u"Get Cover Art - Save"); });
    // Comes last, since it fills the lists, sets the progress bar and choice box, and starts the
    // thread that reports to them.
    ShowNextPage();
}

void CCoverArtDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    // The bottom row holds the report button, the progress bar and the choice box, and the lists
    // share the space above. In an area 700 wide starting at 0, the choice box begins at 520, the
    // progress bar runs from 178 to 512, the album list is 455 wide and the candidates start at
    // 463.
    const VXRect rc = area.GetArea(1);
    const int yRow = rc.bottom - kChooserRowHeight;
    if (m_reportButton.GetHwnd())
        PlaceControl(m_reportButton.GetHwnd(), rc.left, yRow, kChooserReportButtonWidth, kChooserRowHeight);
    // In an area narrower than the choice box, the box starts at the left edge and shrinks to the
    // area's width.
    const int xChoice = std::max(rc.right - kChooserChoiceWidth, rc.left);
    PlaceControl(m_hChoice, xChoice, yRow, rc.right - xChoice, kChooserRowHeight + kChooserChoiceDropHeight);
    const int xProgress = rc.left + kChooserReportButtonWidth + kCoverArtListGap;
    PlaceControl(m_hProgress, xProgress, yRow, xChoice - kCoverArtListGap - xProgress, kChooserRowHeight);
    const int nListsBottom = yRow - kCoverArtListGap;
    const int nAlbumWidth = rc.Width() * kCoverArtAlbumListPercent / 100;
    if (m_spAlbums->GetHwnd())
        VXWndRef::FromWnd(m_spAlbums.get()).SetRect(VXRect(rc.left, rc.top, rc.left + nAlbumWidth, nListsBottom));
    if (m_spCandidates->GetHwnd())
        VXWndRef::FromWnd(m_spCandidates.get())
            .SetRect(VXRect(rc.left + nAlbumWidth + kCoverArtListGap, rc.top, rc.right, nListsBottom));
}

CWString CCoverArtDlg::GetOKText() const
{
    // With 45 albums the pages end at 20, 40 and 45, so only the third offers the plain save.
    // SaveChoices makes the same comparison to decide whether to close, and the two have to agree.
    return m_nPageEnd == GetAlbumCount() ? Translate(u"Save Cover Art") : Translate(u"Save Cover Art & Continue");
}

void CCoverArtDlg::EnableButtons(bool bEnable)
{
    ::EnableWindow(firstButton.GetHwnd(), bEnable);
    ::EnableWindow(m_hChoice, bEnable);
}

void CCoverArtDlg::ShowNextPage()
{
    // The old page's thread must be gone before the page bounds change and the worker is used for
    // the next range.
    StopLookup();
    m_nPageStart = m_nPageEnd;
    m_nPageEnd = std::min(m_nPageStart + kCoverArtPageSize, GetAlbumCount());
    buttonTexts[IDOK] = GetOKText();
    SetButtonTexts();
    RecalcLayout(true);
    // Saving and the choice rules stay off until the notice for the page's last album arrives, so
    // they work on finished results.
    EnableButtons(false);
    ::EnableWindow(m_reportButton.GetHwnd(), false);
    ::SendMessageW(m_hChoice, CB_SETCURSEL, 0, 0);
    ::SendMessageW(m_hProgress, PBM_SETRANGE32, static_cast<WPARAM>(m_nPageStart), m_nPageEnd);
    ::SendMessageW(m_hProgress, PBM_SETPOS, static_cast<WPARAM>(m_nPageStart), 0);
    if (m_spAlbums->GetHwnd()) {
        VXItemViewUpdate update(*m_spAlbums);
        (void)m_spAlbums->DeleteAllItems();
        // Each row keeps its index in the whole list as data. An album whose file can't be found
        // still gets a row, with an empty name, so rows and indexes stay in step.
        for (int i = m_nPageStart; i < m_nPageEnd; ++i) {
            CMediaFile* pFile = m_albums.GetFileAt(i);
            const CWString strName = pFile ? pFile->GetAlbumArtist() + u" - " + pFile->GetString(kFieldAlbum)
                                           : CWString();
            (void)m_spAlbums->InsertItemWithText(nullptr, strName, -1, static_cast<VXItemData>(i));
        }
    }
    if (m_nPageEnd > m_nPageStart)
        SelectAlbum(m_nPageStart);
    // Made after the rows, so its first notice finds them in place.
    m_spLookup = std::make_unique<CLookupThread>(*this, m_nPageStart, m_nPageEnd);
    // Without albums the page runs from 0 to 0 and no notice would ever enable the buttons, so
    // that is done at once. Saving then closes the window, as the page end equals the album count.
    if (m_nPageEnd > m_nPageStart)
        (void)m_spLookup->Start(THREAD_PRIORITY_BELOW_NORMAL);
    else
        EnableButtons(true);
}

void CCoverArtDlg::OnAlbumsLookedUp(int nDone)
{
    // The mark only rises, and it stays at the end of the earlier pages while a new page is
    // searched, so their albums remain readable.
    m_nLookedUp = std::max(m_nLookedUp, nDone);
    ::SendMessageW(m_hProgress, PBM_SETPOS, static_cast<WPARAM>(nDone), 0);
    if (nDone == m_nPageEnd) {
        EnableButtons(true);
        LogLine(eLogImport, u"CCoverArtDlg::OnAlbumsLookedUp", u"Looked up albums %d to %d of %d", m_nPageStart + 1,
                m_nPageEnd, GetAlbumCount());
    }
    RefreshRows();
    // The candidate list is rebuilt only when the album just finished is the one shown; otherwise
    // it would lose its place with each notice.
    if (nDone - 1 == GetSelectedAlbum())
        FillCandidates();
}

CCoverArtResults* CCoverArtDlg::GetAlbumResults(int nAlbum) const
{
    // This bound keeps the window away from results the lookup thread may still be filling in.
    // With m_nLookedUp at 21, album 20 is readable and album 21 gives null. It also turns the -1
    // of an empty selection into null.
    if (nAlbum < 0 || nAlbum >= m_nLookedUp)
        return nullptr;
    return m_spWorker->GetResults(m_albums.GetFileAt(nAlbum));
}

int CCoverArtDlg::GetSelectedAlbum() const
{
    return static_cast<int>(m_spAlbums->GetSelectedData());
}

void CCoverArtDlg::SelectAlbum(int nAlbum)
{
    if (VXViewItem* pRow = m_spAlbums->FindRow(static_cast<VXItemData>(nAlbum)))
        (void)m_spAlbums->SelectItem(pRow, 0, 1, 1);
    // Called even if no row was found, so the right list always fits the current selection.
    FillCandidates();
}

CWString CCoverArtDlg::AlbumText(int nAlbum) const
{
    const CCoverArtResults* pResults = GetAlbumResults(nAlbum);
    if (!pResults)
        return Translate(u"Searching...");
    const CCoverArtCandidate* pChosen = pResults->GetSelectedCandidate();
    // A failure is shown only when no picture is chosen: an album whose lookup failed but which
    // has a picture shows that picture's description instead.
    if ((!pChosen || !pChosen->HasPicture()) && pResults->GetFailure().IsNotEmpty())
        return CWString::FormatNew(Translate(u"Not looked up: %s").GetString(), pResults->GetFailure().GetString());
    return pChosen ? pChosen->GetDescription() : Translate(u"No Cover Art");
}

void CCoverArtDlg::RefreshRows()
{
    if (m_spAlbums->GetHwnd())
        m_spAlbums->InvalidateRect(nullptr, false);
}

void CCoverArtDlg::FillCandidates()
{
    if (!m_spCandidates->GetHwnd())
        return;
    const CCoverArtResults* pResults = GetAlbumResults(GetSelectedAlbum());
    // Taken out during the refill, because restoring the selected row would otherwise run
    // ChooseCandidate as if the user had clicked it.
    auto fnSelectionChanged = std::move(m_spCandidates->onSelectionChanged);
    {
        VXItemViewUpdate update(*m_spCandidates);
        (void)m_spCandidates->DeleteAllItems();
        for (int i = 0; pResults && i < pResults->GetCount(); ++i)
            (void)m_spCandidates->InsertItemWithText(nullptr, pResults->GetAt(i)->GetDescription(), -1,
                                                     static_cast<VXItemData>(i));
    }
    // An album not looked up yet leaves the list empty.
    if (pResults) {
        if (VXViewItem* pRow = m_spCandidates->FindRow(static_cast<VXItemData>(pResults->GetSelected())))
            (void)m_spCandidates->SelectItem(pRow, 0, 1, 1);
    }
    m_spCandidates->onSelectionChanged = std::move(fnSelectionChanged);
    ::EnableWindow(m_reportButton.GetHwnd(), false);
}

void CCoverArtDlg::ChooseCandidate(int nCandidate)
{
    // Null while the album is still being searched; then nothing is chosen and the report button
    // is turned off. It is on only for pictures that didn't come from the library.
    CCoverArtResults* pResults = GetAlbumResults(GetSelectedAlbum());
    const CCoverArtCandidate* pCandidate = pResults ? pResults->GetAt(nCandidate) : nullptr;
    // The lookup thread is done with an album's list once it has reported the album.
    if (pCandidate)
        pResults->SetSelected(nCandidate);
    ::EnableWindow(m_reportButton.GetHwnd(), pCandidate && !pCandidate->m_bFromLibrary);
    RefreshRows();
}

void CCoverArtDlg::ApplyChoiceRule(int nRule)
{
    // Starts at 0 and not at m_nPageStart, so the albums of earlier pages choose again too. The
    // next save walks the whole file list and writes those changes as well. Albums without
    // candidates are passed over.
    for (int i = 0; i < m_nLookedUp; ++i) {
        CCoverArtResults* pResults = GetAlbumResults(i);
        if (pResults && pResults->GetCount() > 0)
            pResults->Choose(nRule);
    }
    RefreshRows();
    FillCandidates();
}

void CCoverArtDlg::ReportOffensiveImage()
{
    const CCoverArtResults* pResults = GetAlbumResults(GetSelectedAlbum());
    const intptr_t nCandidate = m_spCandidates->GetSelectedData();
    const CCoverArtCandidate* pCandidate = pResults ? pResults->GetAt(static_cast<int>(nCandidate)) : nullptr;
    // The source is what gets reported, so a picture without one is treated like no selection.
    if (!pCandidate || pCandidate->m_strSource.IsEmpty()) {
        ShowMessageBox(Translate(u"There is no image selected."), Translate(u"Information"));
        return;
    }
    const CWString strQuestion =
        Translate(u"This feature is only designed to report offensive images.\r\n\r\n") +
        Translate(u"Do not use this feature to report incorrect, low quality, or duplicate images.\r\n\r\n") +
        Translate(u"Are you sure the selected image is offensive?");
    // No is the default answer, so a hasty Enter reports nothing.
    if (AskMessageBox(strQuestion, Translate(u"Confirm Offensive Image"), MB_YESNO, IDNO) != IDYES)
        return;
    ReportOffensiveCoverArt(pCandidate->m_strSource);
    ShowMessageBox(Translate(u"Thank you for reporting this image.  It will be reviewed and removed from the database "
                             u"if it is found to be offensive."),
                   Translate(u"Image Reported"));
}

void CCoverArtDlg::OnOK()
{
    SaveChoices();
}

void CCoverArtDlg::SaveChoices()
{
    CLogScope scope(eLogImport, u"CCoverArtDlg::SaveChoices");
    // ApplyChoice below uses the worker on this thread, so the lookup must have ended first.
    StopLookup();
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHwnd(), Translate(u"Saving cover art..."));
    std::vector<CMediaFile*> apToSave;
    // Walks all files, not m_albums, which holds just one file for each album. Files for which the
    // worker has no results, such as those of later pages, are left alone. They are gathered first
    // so that the progress text knows its total.
    for (int i = 0; i < m_files.GetCount(); ++i) {
        CMediaFile* pFile = m_files.GetFileAt(i);
        if (pFile && m_spWorker->GetResults(pFile))
            apToSave.push_back(pFile);
    }
    const int nSaveCount = static_cast<int>(apToSave.size());
    for (int i = 0; i < nSaveCount; ++i) {
        if (spBusy)
            spBusy->SetText(
                CWString::FormatNew(Translate(u"Saving cover art for file %d of %d").GetString(), i + 1, nSaveCount)
                    .View());
        (void)m_spWorker->ApplyChoice(apToSave[static_cast<size_t>(i)]);
    }
    CMediaInfoArray toSubmit(m_albums.GetDatabase());
    // Limited to the current page, so going on to the next one doesn't report or submit an earlier
    // page's albums a second time.
    for (int i = m_nPageStart; i < m_nPageEnd && i < m_nLookedUp; ++i) {
        if (spBusy)
            spBusy->SetText(CWString::FormatNew(Translate(u"Updating server for album %d of %d").GetString(), i + 1,
                                                GetAlbumCount())
                                .View());
        const CCoverArtResults* pResults = m_spWorker->GetResults(m_albums.GetFileAt(i));
        const CCoverArtCandidate* pChosen = pResults ? pResults->GetSelectedCandidate() : nullptr;
        // A choice without an area has no picture to tell the server about or to submit.
        if (!pChosen || pChosen->GetArea() <= 0)
            continue;
        // An online picture has its source reported as chosen. A library picture without a source
        // is the user's own, and its album is queued for submission. A library picture that has a
        // source falls through both branches, and nothing is sent.
        if (pChosen->m_strSource.IsNotEmpty() && !pChosen->m_bFromLibrary)
            SendCoverArtChosen(pChosen->m_strSource);
        else if (pChosen->m_strSource.IsEmpty() && pChosen->m_bFromLibrary)
            toSubmit.Append(m_albums.GetKeyAt(i));
    }
    scope.Log(u"Saved %d files, %d albums to submit", nSaveCount, toSubmit.GetCount());
    if (toSubmit.GetCount() > 0)
        CSubmitCoverArtThread::Launch(toSubmit, true);
    if (CMediaFileMap* pMap = GetCurrentFileMap()) {
        pMap->UpdateChangedAlbums();
        // The pictures go into the files' tags now, not at the next idle save.
        (void)pMap->FlushPendingTagWrites(false, 1);
    }
    PostHVCommandArgs(HVC_UPDATE_VIEW, kChooserUpdateViewAlbums);
    // The busy display goes before the dialog closes or the next page appears.
    if (spBusy)
        spBusy->Destroy();
    if (m_nPageEnd == GetAlbumCount()) {
        VXFrameDlg::OnOK();
        return;
    }
    ShowNextPage();
}

void CCoverArtDlg::OnCancel()
{
    StopLookup();
    VXFrameDlg::OnCancel();
}

void CCoverArtDlg::StopLookup()
{
    // Does nothing without a thread, so the several callers on the way to closing may each call
    // it.
    if (m_spLookup)
        (void)m_spLookup->Stop();
    m_spLookup.reset();
}

void CCoverArtDlg::OnSelChangeCommand(UINT nId)
{
    if (nId == kCoverArtChoiceId) {
        ApplyChoiceRule(static_cast<int>(::SendMessageW(m_hChoice, CB_GETCURSEL, 0, 0)));
        return;
    }
    VXFrameDlg::OnSelChangeCommand(nId);
}

void CCoverArtDlg::OnDestroy()
{
    StopLookup();
    RemoveSnapshotPart(firstButton.GetHwnd());
    // The lists can change their selection while they are torn down; without handlers that no
    // longer reaches the dialog.
    m_spAlbums->onSelectionChanged = nullptr;
    m_spCandidates->onSelectionChanged = nullptr;
    VXFrameDlg::OnDestroy();
    // Last, because the owner answers by arranging for this dialog to be deleted.
    if (onClosed)
        onClosed();
}

// ---- CCoverArtWindow

CCoverArtWindow::CCoverArtWindow(const CMediaInfoArray& files) : m_spDialog(MakeVXWnd<CCoverArtChooserWnd>(files))
{
}

CCoverArtWindow::~CCoverArtWindow()
{
    // Deleting the dialog can still destroy its window and so reach OnDestroy, which would then
    // post a removal for an entry that is already going away.
    m_spDialog->onClosed = nullptr;
}

CCoverArtWindow* CCoverArtWindow::Open(const CMediaInfoArray& files, const VXWndRef& refOwner)
{
    auto spWindow = std::make_unique<CCoverArtWindow>(files);
    // On this and the next early return the entry is deleted together with its dialog. The closing
    // handler isn't set yet, so no removal is posted for it.
    if (!spWindow->m_spDialog->CreateModeless(refOwner))
        return nullptr;
    CCoverArtWindow* pWindow = spWindow.get();
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools)
        return nullptr;
    (void)pTools->AddModelessWindow(spWindow.release(), Translate(u"Get Cover Art"));
    // Set once the tools core owns the entry, since its job is to have that core remove it. The
    // raw pointer stays valid until then.
    pWindow->m_spDialog->onClosed = [pWindow] {
        // The window goes once its closing handlers have returned.
        (void)PostToUiThread([pWindow] {
            if (CHVToolsCore* pCore = GetToolsCore())
                (void)pCore->RemoveModelessWindow(pWindow);
        });
    };
    return pWindow;
}
