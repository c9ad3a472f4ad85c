/*
 * Shows the state of a podcast feed, or of the whole subscription list, above its episodes.
 * MakePodcastFeedStatus turns a feed record and the network state into texts and flags without
 * touching the engine; InternalUpdateUI applies them to the header, resets errors when asked and
 * rebuilds the buttons. The header keeps only the feed's address and looks the record up again for
 * each update or website click. The editable flag kept from the last update decides whether
 * CommitDescription may write the box back to the feed.
 */
#include "ui/main/headers/PodcastViewHeaderWnd.h"

#include <algorithm>
#include <vector>

#include "core/DateTime.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"

namespace {

constexpr int kCodeEditFeed = 21018;
constexpr int kCodeRefresh = 22007;
constexpr int kCodeUpdateView = 34007;
// Sent with kCodeUpdateView after the display of deleted episodes was switched.
constexpr intptr_t kUpdateDeletedEpisodes = 0x10;

CWString WithoutTrailingSlashes(CWString str)
{
    while (!str.IsEmpty() && str[str.GetLength() - 1] == u'/')
        str = str.Left(str.GetLength() - 1);
    return str;
}

CWString RootDescription()
{
    CWString strFirst;
    strFirst.Format(
        Translate(u"Create your own Podcast library, and listen through %s or upload to your handheld player. ")
            .GetString(),
        GetProductDisplayName());
    return strFirst + Translate(u"Podcast Feeds are added under \"Podcasts\" on the left.  ") +
           Translate(u"Right-click each Feed to set download requirements.\r\n") +
           Translate(u"Podcast Episodes appear in the Content Pane below, and can be downloaded to this computer "
                     u"immediately by pressing \"Click to Download\" in the Episode Status column.  ") +
           Translate(u"Downloaded Episodes are shown as \"On Disk\".");
}

// A feed's website is remote data: only web addresses are opened.
bool IsWebAddress(const CWString& strAddress)
{
    return strAddress.Left(7).CompareNoCase(u"http://") == 0 || strAddress.Left(8).CompareNoCase(u"https://") == 0;
}

} // namespace

// Chooses the first state that fits: no feed, not loaded and offline, errors, not loaded yet,
// loaded. The order matters, since an offline feed may also have errors and should then report the
// connection.
SPodcastFeedStatus MakePodcastFeedStatus(const SHVPodcastFeed* pFeed, bool bNetworkUp)
{
    SPodcastFeedStatus status;
    // Null stands for the list of all subscriptions, whose description is a fixed help text.
    if (!pFeed) {
        status.strText = Translate(u"All Podcast Subscriptions");
        status.strDescription = RootDescription();
        return status;
    }
    status.strText = u" ";
    status.strDescription = pFeed->strDescription;
    status.bEditable = true;
    // Only a feed that has not loaded is reported as offline; a loaded one goes on to the states
    // below even without a network.
    if (!pFeed->bLoaded && !bNetworkUp) {
        // Only a request: the caller does the reset, which keeps this function free of side
        // effects on the engine.
        status.bResetErrors = true;
        status.strText = Translate(u"No Internet connection");
        status.strDescription =
            Translate(u"An Internet connection is needed to display the Episodes available for Download.\r\n") +
            Translate(u"The display below now shows only Episodes previously downloaded to your hard drive.");
        // The box now holds a message instead of the feed's description, and committing it would
        // overwrite the real one.
        status.bEditable = false;
    } else if (pFeed->nErrorCount > 0) {
        const int nCount = static_cast<int>(pFeed->nErrorCount);
        // With 5 tries allowed, 2 errors give "Error: Attempt 2 of 5" and 5 errors give "Failure
        // after 5 attempts". The max() stops a negative limit from turning into a huge unsigned
        // number; with a limit of 0 the first error already counts as failure.
        if (pFeed->nErrorCount < static_cast<unsigned>(std::max(pFeed->nMaxTries, 0)))
            status.strText.Format(Translate(u"Error: Attempt %d of %d").GetString(), nCount, pFeed->nMaxTries);
        else
            status.strText.Format(Translate(u"Failure after %d attempts").GetString(), nCount);
        status.strDescription =
            Translate(u"This podcast feed is not currently available, or contains a data format error. ") +
            Translate(u"Please notify the webmaster, or just check back later.") + u"\r\n\r\n" + pFeed->strErrorText;
        // Not editable for the same reason as offline: the box shows the error text.
        status.bEditable = false;
    } else if (!pFeed->bLoaded) {
        // While loading or waiting, the box still shows the feed's own description, so it stays
        // editable.
        status.strText.Format(Translate(pFeed->bLoading ? u"Loading: %s" : u"Waiting to load: %s").GetString(),
                              pFeed->strName);
    } else {
        // An update time of 0.0 means that none is known; otherwise %x %X gives the date and time.
        status.strText = Translate(u"Updated: ") + (pFeed->dUpdated == 0.0
                                                        ? Translate(u"not specified by podcast feed")
                                                        : CDateTime(pFeed->dUpdated).Format(u"%x %X"));
    }
    return status;
}

bool IsPodcastHomePage(const CWString& strAddress, const CWString& strHomePage)
{
    return WithoutTrailingSlashes(strAddress).CompareNoCase(WithoutTrailingSlashes(strHomePage)) == 0;
}

// ---- CPodcastFeedViewHeaderWnd

std::unique_ptr<CPodcastFeedViewHeaderWnd> CPodcastFeedViewHeaderWnd::Create(CHVViewInfo& viewInfo,
                                                                             const CWString& strFeedUrl,
                                                                             const VXWndRef& refParent,
                                                                             CZNFileListCtrl* pList)
{
    // The address must be in place before UpdateUI, which looks the feed up by it.
    auto spHeader = std::make_unique<CPodcastFeedViewHeaderWnd>(strFeedUrl);
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    spHeader->UpdateUI();
    return spHeader;
}

void CPodcastFeedViewHeaderWnd::RemoveButtons()
{
    // Clears each slot through a reference, so that no click is compared with a removed button.
    for (CSkinButtonItem*& pButton : m_apButtons) {
        if (pButton)
            RemoveItemChild(pButton);
        pButton = nullptr;
    }
}

// Returns the new button so that the caller can set more on it, as the website button's enabled
// state; the child list holds the item and the array keeps a pointer for lookups.
CSkinButtonItem* CPodcastFeedViewHeaderWnd::AddButton(EButton eButton, const CWString& strText)
{
    auto* pButton = new CSkinButtonItem(this, u"Frame", u"Button", strText);
    AddChild(VXWndRef::FromItem(pButton));
    m_apButtons[eButton] = pButton;
    return pButton;
}

int CPodcastFeedViewHeaderWnd::InternalUpdateUI(int)
{
    RemoveButtons();
    // Added before the lookup, because the list of all subscriptions has a Play button too.
    AddButton(ePlay, Translate(u"Play"));
    // Declared at this level so that it lives as long as pFeed, the result of a lookup that uses
    // it.
    std::vector<SHVPodcastFeed> aFeeds;
    const SHVPodcastFeed* pFeed = FindPodcastFeed(m_strFeedUrl, aFeeds);
    const SPodcastFeedStatus status = MakePodcastFeedStatus(pFeed, IsViewInfoNetworkUp());
    IHVPodcasting* pEngine = GetPodcasting();
    // The reset comes after the status was made, so this update's text is not affected by it.
    if (status.bResetErrors && pEngine)
        pEngine->ResetFeedErrors(m_strFeedUrl);
    m_nShowDescription = 1;
    // Remembered for CommitDescription, which runs later and cannot tell a message in the box from
    // a description.
    m_bEditable = status.bEditable;
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", status.strText);
    LogLine(eLogGeneral, u"CPodcastFeedViewHeaderWnd", u"Feed state: %s", status.strText);
    if (CEditCtrlEx* pBox = GetDescriptionBox(); pBox && pBox->GetSafeHwnd())
        pBox->SetText(status.strDescription, pFeed ? pFeed->strPlaceholder : CWString(), m_bEditable ? 1 : 0);
    // The buttons below act on a single feed, so the list of all subscriptions stops here.
    if (!pFeed)
        return 1;
    AddButton(eEdit, Translate(u"Edit This Feed"));
    AddButton(eDelete, Translate(u"Delete This Feed"));
    // A feed without a website keeps the button but disabled.
    AddButton(eWebsite, Translate(u"Website"))->SetInt(u"Enabled", pFeed->strWebsite.IsEmpty() ? 0 : 1);
    const bool bShowDeleted = pEngine && pEngine->GetShowDeleted();
    // The caption names what a click will do, the opposite of the current setting.
    AddButton(eDeleted, Translate(bShowDeleted ? u"Hide Deleted Episodes" : u"Show Deleted Episodes"));
    return 1;
}

int CPodcastFeedViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    // This list sets the order on screen, with the website last. Slots without a button are pushed
    // as null.
    for (EButton eButton : {ePlay, eEdit, eDelete, eDeleted, eWebsite})
        apLeft.push_back(m_apButtons[eButton]);
    return 1;
}

std::vector<CWString> CPodcastFeedViewHeaderWnd::GetButtonCaptions()
{
    std::vector<CWString> astrCaptions;
    std::vector<VXSkinItem*> apLeft;
    std::vector<VXSkinItem*> apRight;
    GetButtons(apLeft, apRight);
    // Only the left list is read, since GetButtons puts nothing on the right.
    for (VXSkinItem* pButton : apLeft) {
        if (pButton)
            astrCaptions.push_back(pButton->GetString(u"Text") +
                                   (pButton->GetInt(u"Enabled", 1) == 0 ? u" (disabled)" : u""));
    }
    return astrCaptions;
}

void CPodcastFeedViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    int nButton = 0;
    // A null item must not match an empty slot; it runs through to eButtonCount and goes to the
    // base class.
    while (nButton < eButtonCount && (!pItem || m_apButtons[nButton] != pItem))
        ++nButton;
    IHVPodcasting* pEngine = GetPodcasting();
    switch (nButton) {
    case ePlay:
        PlayHeaderFiles();
        return;
    case eEdit:
        PostHVCommandArgs(kCodeEditFeed, 0);
        return;
    case eDelete:
        // Turned off before Delete, so that a description commit during the deletion writes
        // nothing to the feed being removed.
        m_bEditable = false;
        // The refresh is posted only when Delete reports 1.
        if (GetViewInfo() && GetViewInfo()->Delete() == 1)
            PostHVCommandArgs(kCodeRefresh, 0);
        return;
    case eDeleted:
        if (pEngine) {
            // The setting is switched before the update is posted, so the rebuilt button reads the
            // new value.
            pEngine->SetShowDeleted(!pEngine->GetShowDeleted());
            PostHVCommandArgs(kCodeUpdateView, kUpdateDeletedEpisodes, eViewKindPodcastFeed);
        }
        return;
    case eWebsite: {
        // The website is read from the current record at the click, not from the last update; a
        // feed that is gone or an address of another scheme opens nothing.
        std::vector<SHVPodcastFeed> aFeeds;
        const SHVPodcastFeed* pFeed = FindPodcastFeed(m_strFeedUrl, aFeeds);
        if (pFeed && IsWebAddress(pFeed->strWebsite))
            OpenUrl(pFeed->strWebsite);
        return;
    }
    default:
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
        return;
    }
}

int CPodcastFeedViewHeaderWnd::CommitDescription()
{
    CEditCtrlEx* pBox = GetDescriptionBox();
    IHVPodcasting* pEngine = GetPodcasting();
    // Writes only while the box holds the feed's own description; an empty address means there is
    // no feed to write to.
    if (m_bEditable && pBox && pEngine && !m_strFeedUrl.IsEmpty())
        pEngine->SetFeedDescription(m_strFeedUrl, pBox->GetText());
    return 1;
}

int CPodcastFeedViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t)
{
    // 34007 is the code posted after switching the deleted episodes, so that click also brings the
    // button's new caption.
    return nCode == 34070 || nCode == 34071 || nCode == 34007 || nCode == 34078 ? 1 : 0;
}

void InstallPodcastViewHeaders()
{
    SetPodcastHeaderMaker([](CHVViewInfo& viewInfo, const VXWndRef& refParent, intptr_t nParam) -> CViewHeaderWnd* {
        // Other podcast views get null from this maker, that is, no header.
        if (viewInfo.GetKind() != eViewKindPodcastFeed)
            return nullptr;
        // nParam carries the list control's pointer as an integer, and release() passes ownership
        // of the header to the caller.
        return CPodcastFeedViewHeaderWnd::Create(viewInfo, viewInfo.GetFeedURL(), refParent,
                                                 reinterpret_cast<CZNFileListCtrl*>(nParam))
            .release();
    });
}
