/*
 * Builds the header over a disc's file list: its title, texts and the buttons that suit the disc.
 * MakeDiscHeaderTexts makes most of the decisions without touching the window; InternalUpdateUI
 * gathers its input from the list, the view and the rip workers, then rebuilds the items from the
 * result. A click is matched against the button members and either posts a command or acts
 * directly on playback, the rip workers or the subfolder switch. The codes accepted by
 * IsUpdateNotification tie the header to the workers, whose state decides between the rip and the
 * cancel button.
 */
#include "ui/main/explorer/DiscViewHeaderWnd.h"

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/headers/HVBarWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// A disc type without a constant here, such as 3, is not an error: MakeDiscHeaderTexts shows the
// place's name and the file count for it and offers no ripping.
constexpr int kDiscNone = 0;
constexpr int kDiscAudio = 1;
constexpr int kDiscDvd = 2;
constexpr int kDiscData = 4;
constexpr int kDiscBlank = 5;
constexpr int kHeaderToolTipMs = 4000;
constexpr intptr_t kUpdateViewContent = 0x10;

// The value every file shares, or the "multiple" text; bAllEmpty when no file has one.
CWString CommonValue(CMediaInfoArray& files, const char16_t* pszField, const CWString& strMultiple,
                     bool* pbAllEmpty = nullptr)
{
    // Once two values differ, the result stays at the "multiple" text: A, B, A gives A, then the
    // text, then the text again, as A differs from it. A null file counts as an empty value, so
    // one file without an album among others with one also gives "multiple", while bAllEmpty stays
    // false. With no files the result is empty and bAllEmpty is true.
    CWString strCommon;
    bool bAllEmpty = true;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strValue = pFile ? pFile->GetString(pszField) : CWString();
        bAllEmpty = bAllEmpty && strValue.IsEmpty();
        if (i == 0)
            strCommon = strValue;
        else if (strValue != strCommon)
            strCommon = strMultiple;
    }
    if (pbAllEmpty)
        *pbAllEmpty = bAllEmpty;
    return strCommon;
}

// True for an empty list, so a data disc without files passes this test in MakeDiscHeaderTexts and
// reaches the branch for a count of 0.
bool AllAudio(CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile || pFile->GetString(u"Media Type") != u"Audio")
            return false;
    }
    return true;
}

// Whether the title is the library's "Unknown ..." text of the field.
bool IsPlaceholderValue(const char16_t* pszField, const CWString& strTitle)
{
    HVDB* pLibrary = GetHVDB();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    const CLibraryField* pField = pFields ? pFields->FindField(CWString(pszField)) : nullptr;
    // Without a library, or for a field it does not know, the title counts as a real value.
    return pField && pField->IsUnknownValueText(strTitle);
}

// The rip workers as far as they exist: one not made yet rips nothing.
CRipManager* RipWorker()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetRipHelper(false) : nullptr;
}

CDVDRipHelper* DVDRipWorker()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetDVDRipHelper(false) : nullptr;
}

} // namespace

SDiscHeaderTexts MakeDiscHeaderTexts(int nDiscType, CMediaInfoArray& files, const CWString& strPlaceName, bool bRipIdle,
                                     bool bDVDRipRunning)
{
    SDiscHeaderTexts texts;
    // The place's name is the starting value and remains the title in the branches that show only
    // a file count.
    texts.strTitle = strPlaceName;
    const CWString strCount = FormatCount(files.GetCount(), u"File", u"s");
    if (nDiscType == kDiscNone) {
        texts.strTitle = Translate(u"No CD in drive");
        if (GetFlavorOrBase().ShowInsertCDHint() == 1)
            texts.strText = Translate(u"Insert a CD and press F5");
    } else if (nDiscType == kDiscBlank) {
        texts.strTitle = Translate(u"Blank CD");
    } else if ((nDiscType != kDiscAudio && nDiscType != kDiscDvd && nDiscType != kDiscData) ||
               (nDiscType == kDiscData && !AllAudio(files))) {
        // Takes unknown disc types and data discs with anything but audio on them, since album and
        // artist texts would make no sense there. The order matters: no disc and a blank disc are
        // dealt with above, so neither shows a file count.
        texts.strText = strCount;
    } else if (files.GetCount() == 0) {
        texts.strText = strCount;
        texts.bEnterInfo = GetFlavorOrBase().ShowCDAlbumDetails() == 1;
    } else {
        bool bNoAlbum = false;
        const CWString strAlbum = CommonValue(files, u"Album", Translate(u"Multiple Albums"), &bNoAlbum);
        // Files without an album fall back to their names. One untagged file is titled by its own
        // name, while several with different names give "Multiple Names". If just some lack an
        // album, the title is "Multiple Albums".
        texts.strTitle = bNoAlbum ? CommonValue(files, u"Name", Translate(u"Multiple Names")) : strAlbum;
        texts.strText = Translate(u"by ") + CommonValue(files, u"Artist", u"Multiple Artists");
        texts.strDescription = CWString::FormatNew(Translate(u"%s\r\nGenre: %s\r\nReleased: %s").GetString(), strCount,
                                                   CommonValue(files, u"Genre", Translate(u"Multiple Genres")),
                                                   CommonValue(files, u"Date", Translate(u"Multiple Years")));
        // A disc the lookup did not know still carries the library's "Unknown" texts.
        texts.bEnterInfo = GetFlavorOrBase().ShowCDAlbumDetails() == 1 &&
                           (IsPlaceholderValue(u"Album", texts.strTitle) ||
                            IsPlaceholderValue(u"Name", texts.strTitle));
    }
    // Depends on the disc type alone, not on the branch taken above, so a data disc with mixed
    // files can still be edited and ripped. An empty strRip tells InternalUpdateUI to add no rip
    // button; this is the case while a rip runs and for the types not named here.
    if (nDiscType == kDiscAudio || nDiscType == kDiscData) {
        texts.bEditInfo = true;
        texts.bCancelRip = !bRipIdle;
        texts.strRip = texts.bCancelRip ? CWString() : Translate(u"Rip Tracks");
    } else if (nDiscType == kDiscDvd) {
        texts.bCancelRip = bDVDRipRunning;
        texts.strRip = texts.bCancelRip ? CWString() : Translate(u"Rip Disc");
    }
    return texts;
}

CDiscViewHeaderWnd::CDiscViewHeaderWnd(std::function<int()> fnDiscType, std::function<bool()> fnHasChildItems)
    : m_fnDiscType(std::move(fnDiscType)), m_fnHasChildItems(std::move(fnHasChildItems))
{
    m_nExpanded = 1;
    m_nShowDescription = 1;
}

int CDiscViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    return nResult;
}

void CDiscViewHeaderWnd::RemoveButtons()
{
    // Goes through the members by address, so RemoveButton gets the pointer each button was stored
    // in when it was added. A new button member must be added to this list, or the next update
    // would add a second button over it.
    for (CSkinButtonItem** ppButton : {&m_pInfo, &m_pPlay, &m_pRip, &m_pCancel, &m_pEdit, &m_pSubfolders})
        RemoveButton(*ppButton);
}

int CDiscViewHeaderWnd::InternalUpdateUI(int)
{
    CLogScope scope(eLogGeneral, u"CDiscViewHeaderWnd::InternalUpdateUI");
    // The old buttons go first, before the test for a view, so a header without a view shows none.
    // What follows can then add buttons without checking for earlier ones.
    RemoveButtons();
    if (!GetViewInfo())
        return 1;
    CMediaInfoArray files;
    if (CZNFileListCtrl* pList = GetListWnd())
        files = pList->GetShownFiles();
    const CRipManager* pRip = RipWorker();
    const CDVDRipHelper* pDVDRip = DVDRipWorker();
    // A worker that does not exist must count as not ripping, hence the opposite tests: a missing
    // rip manager is idle, and a missing DVD helper is not running.
    m_texts = MakeDiscHeaderTexts(m_fnDiscType ? m_fnDiscType() : kDiscNone, files, GetViewInfo()->GetDisplayName(),
                                  !pRip || pRip->IsIdle(), pDVDRip && pDVDRip->IsEngineRunning());
    if (CHVBarWnd* pTitle = GetTitleBar()) {
        pTitle->ClearItems();
        pTitle->AddItem(u"Title", m_texts.strTitle, 0, GetViewInfo()->HasMenu(1) != 0);
        pTitle->MarkForLayout();
    }
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", m_texts.strText);
    if (CEditCtrlEx* pDescription = GetDescriptionBox())
        pDescription->SetText(m_texts.strDescription, CWString(), FALSE);
    if (m_texts.bEnterInfo)
        AddImageItem(m_pInfo, Translate(u"Enter CD Info"), u"Frame", u"Button");
    AddImageItem(m_pPlay, Translate(u"Play"), u"Frame", u"Button");
    if (m_texts.bEditInfo)
        AddImageItem(m_pEdit, Translate(u"Edit Disc Information"), u"Frame", u"Button");
    // Cancel and rip exclude each other, so at most one of m_pCancel and m_pRip is added in an
    // update.
    if (m_texts.bCancelRip)
        AddImageItem(m_pCancel, Translate(u"Cancel Rip"), u"Frame", u"Button");
    else if (m_texts.strRip.IsNotEmpty())
        AddImageItem(m_pRip, m_texts.strRip, u"Frame", u"Button");
    // The switch is offered only when the place has subfolders to show; an unset callback counts
    // as having none.
    if (GetFlavorOrBase().ShowCDHeaderButtons() == 1 && m_fnHasChildItems && m_fnHasChildItems()) {
        const bool bShown = GetFlavorOrBase().GetShowSubfolderFiles() == 1;
        AddImageItem(m_pSubfolders, Translate(bShown ? u"Hide files in subfolders" : u"Show files in subfolders"),
                     u"Frame", u"Button");
    }
    return 1;
}

int CDiscViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight)
{
    // All buttons are listed, whether or not the last update added them, in the order they should
    // stand; rip and cancel are neighbours because one takes the other's place.
    apLeft = {m_pPlay, m_pRip, m_pCancel, m_pEdit, m_pSubfolders};
    apRight = {m_pInfo};
    return 1;
}

int CDiscViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t nParam)
{
    // The disc analyser's and the rip workers' notices.
    static constexpr int s_anCodes[] = {34016, 34024, 34025, 34026, 34029, 34030, 34031};
    if (std::ranges::find(s_anCodes, nCode) != std::end(s_anCodes))
        return 1;
    return CViewHeaderWnd::IsUpdateNotification(nCode, nParam);
}

CWString CDiscViewHeaderWnd::GetToolTipText(VXPoint pt)
{
    const VXSkinItem* pItem = ItemAtPoint(pt);
    // The null test is needed: while no rip button exists, a point over no item would otherwise
    // equal a null m_pRip and show this text.
    if (pItem && pItem == m_pRip)
        return Translate(u"Rip tracks from this CD to My Library");
    return CViewHeaderWnd::GetToolTipText(pt);
}

void CDiscViewHeaderWnd::CancelRip()
{
    // The kind of disc is not asked: both workers are told to stop, the DVD helper only when its
    // engine runs, and one that was never made is skipped.
    if (CDVDRipHelper* pDVDRip = DVDRipWorker(); pDVDRip && pDVDRip->IsEngineRunning())
        pDVDRip->StopEngine();
    if (CRipManager* pRip = RipWorker())
        pRip->CancelRip();
}

void CDiscViewHeaderWnd::ToggleSubfolderFiles()
{
    if (!GetViewInfo() || GetViewInfo()->GetKind() != eViewKindDisc)
        return;
    CHVFlavor& flavor = GetFlavorOrBase();
    // CVolumeDiscAnalyzer::Analyze reads this setting to decide whether to list subfolders, so it
    // must be changed before the update is posted.
    flavor.SetShowSubfolderFiles(flavor.GetShowSubfolderFiles() ? 0 : 1);
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateViewContent, eViewKindDisc);
}

void CDiscViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // Has to come first. Buttons that are not shown may be null, and a null item would match the
    // first of them and start its action.
    if (!pItem) {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
        return;
    }
    if (pItem == m_pPlay)
        PlayHeaderFiles();
    else if (pItem == m_pRip)
        PostHVCommandArgs(kDiscHeaderRipCommand, 0);
    else if (pItem == m_pCancel)
        CancelRip();
    else if (pItem == m_pEdit)
        PostHVCommandArgs(kDiscHeaderInfoCommand, 0);
    else if (pItem == m_pInfo)
        PostHVCommandArgs(kDiscHeaderEnterInfoCommand, 0);
    else if (pItem == m_pSubfolders)
        ToggleSubfolderFiles();
    else
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}
