/*
 * Implements two place headers whose buttons refilter the file list, play its files or run outside
 * callbacks. The web-media header keeps the place's first search as a base, reads the media kind
 * from it, and filters by writing the base plus a modifier back to the place and reloading the
 * list. The recommendation header runs the functions stored by SetRecommendationActions, one
 * static set for all its instances. Both rebuild their buttons in InternalUpdateUI and later
 * recognise them by pointer.
 */
#include "ui/main/headers/ServiceViewHeaders.h"

#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace {

constexpr int kRecommendationsChanged = 34077;
// Both modifiers are appended to the base search, so each begins with a space. The minus in the
// second one negates the same term, which makes the two filters complements of each other.
constexpr char16_t kStreamsModifier[] = u" [Duration]=[]";
constexpr char16_t kRecordingsModifier[] = u" -[Duration]=[]";

struct SMediaKindWord {
    const char16_t* pszWord;
    int nKind;
};
// The order counts, because the search stops at the first word found: a text with both "Audio" and
// "Video" gives kind 0.
constexpr SMediaKindWord kMediaKindWords[] = {{u"Audio", 0}, {u"Image", 1}, {u"Video", 2}};

// Built on first use, so the actions can be set without regard to the order in which static
// objects are initialised.
SRecommendationActions& RecommendationActions()
{
    static SRecommendationActions actions;
    return actions;
}

// Takes a finished header object so that both makers share the failure path: if the window cannot
// be made, spHeader destroys the object and the caller gets null.
template <typename THeader>
std::unique_ptr<CViewHeaderWnd> CreatePlaceHeader(std::unique_ptr<THeader> spHeader, CHVViewInfo& viewInfo,
                                                  const VXWndRef& refParent, CZNFileListCtrl* pList)
{
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    return spHeader;
}

} // namespace

// ---- Web media

CWebMediaViewHeaderWnd::CWebMediaViewHeaderWnd(const CWString& strTitle) : m_strTitle(strTitle)
{
    m_nShowDescription = 0;
}

int CWebMediaViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    // The base class's result is returned as it is; whether the tooltip could be made does not
    // change it.
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    return nResult;
}

int CWebMediaViewHeaderWnd::InternalUpdateUI(int)
{
    for (CSkinButtonItem*& pButton : m_apButtons)
        RemoveButton(pButton);
    if (CHVBarWnd* pTitle = GetTitleBar())
        pTitle->SetFirstItemText(m_strTitle);
    // Read only while still empty, because SetViewSearch overwrites the place's search with the
    // base plus a modifier. Reading it again would pile the filters up: after "Streams", a click
    // on "Recordings" would ask for both at once.
    if (m_strBaseSearch.IsEmpty() && GetViewInfo())
        m_strBaseSearch = GetViewInfo()->GetString(kViewInfoSearch);
    if (m_strBaseSearch.IsNotEmpty()) {
        for (const SMediaKindWord& word : kMediaKindWords) {
            if (m_strBaseSearch.Find(word.pszWord) >= 0) {
                m_nKind = word.nKind;
                m_strKindWord = word.pszWord;
                break;
            }
        }
    }
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", CWString::FormatNew(Translate(u"Find Your Web Media %s Files Here").GetString(),
                                                      m_strKindWord.GetString()));
    // An image search stops here, so the three filter buttons are not made for it.
    if (m_nKind == 1) {
        AddImageItem(m_apButtons[eDisplay], Translate(u"Display"), u"Frame", u"Button");
        return 1;
    }
    // Kind -1, when no word was found, takes the same captions as video: "Live" and "Downloads".
    const bool bAudio = m_nKind == 0;
    AddImageItem(m_apButtons[eAll], Translate(u"All"), u"Frame", u"Button");
    AddImageItem(m_apButtons[eStreams], Translate(bAudio ? u"Streams" : u"Live"), u"Frame", u"Button");
    AddImageItem(m_apButtons[eRecordings], Translate(bAudio ? u"Recordings" : u"Downloads"), u"Frame", u"Button");
    return 1;
}

int CWebMediaViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    // The whole array is handed over, with null in the slots that have no button, so whoever reads
    // the list has to accept nulls.
    apLeft.assign(std::begin(m_apButtons), std::end(m_apButtons));
    return 1;
}

void CWebMediaViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // Unused slots are null, so a null item is sorted out before it could match one of them.
    if (!pItem)
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
    else if (pItem == m_apButtons[eDisplay])
        PlayHeaderFiles();
    else if (pItem == m_apButtons[eAll])
        SetViewSearch(m_strBaseSearch);
    else if (pItem == m_apButtons[eStreams])
        SetViewSearch(m_strBaseSearch + kStreamsModifier);
    else if (pItem == m_apButtons[eRecordings])
        SetViewSearch(m_strBaseSearch + kRecordingsModifier);
    else
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}

CWString CWebMediaViewHeaderWnd::GetToolTipText(VXPoint pt)
{
    const VXSkinItem* pItem = ItemAtPoint(pt);
    // Without this test a null item would match an unused slot and get that button's text.
    // "Display" has no case below and gives an empty text.
    if (!pItem)
        return CWString();
    if (pItem == m_apButtons[eAll])
        return Translate(u"Show Live streams and Recordings");
    if (pItem == m_apButtons[eStreams])
        return Translate(u"Show Live Streams Only");
    if (pItem == m_apButtons[eRecordings])
        return Translate(u"Show Recordings Only");
    return CWString();
}

// The place is changed before the list loads, so that the reload works with the new search.
// Without a list the place still keeps it.
void CWebMediaViewHeaderWnd::SetViewSearch(const CWString& strSearch)
{
    if (CHVViewInfo* pPlace = GetViewInfo()) {
        pPlace->SetString(kViewInfoSearch, strSearch);
        // Files a return through the history kept would stand for the old search.
        (void)pPlace->ClearSavedState();
    }
    if (CZNFileListCtrl* pList = GetListWnd())
        pList->LoadFiles(0);
}

// ---- Recommendations

int CRecommendationViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    return nResult;
}

int CRecommendationViewHeaderWnd::InternalUpdateUI(int)
{
    RemoveButton(m_pSubmit);
    RemoveButton(m_pRecommend);
    AddImageItem(m_pSubmit, Translate(u"Submit Ratings"), u"Frame", u"Button");
    AddImageItem(m_pRecommend, Translate(u"Get Recommendations"), u"Frame", u"Button");
    ShowFixedDescription(Translate(u"Suggestions from our media recommendation system are listed here.\r\nThe "
                                   u"accuracy will depend on how much media you play and rate."));
    return 1;
}

int CRecommendationViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft = {m_pSubmit, m_pRecommend};
    return 1;
}

int CRecommendationViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t nParam)
{
    return nCode == kRecommendationsChanged ? 1 : CViewHeaderWnd::IsUpdateNotification(nCode, nParam);
}

void CRecommendationViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && (pItem == m_pSubmit || pItem == m_pRecommend)) {
        const bool bSubmit = pItem == m_pSubmit;
        const SRecommendationActions& actions = RecommendationActions();
        // Both sides are const references to the same type, so this binds to the stored function
        // and makes no copy.
        const std::function<void()>& fnAction = bSubmit ? actions.fnSubmitRatings : actions.fnGetRecommendations;
        // Calling an empty std::function throws std::bad_function_call, so an action that was not
        // set ends in a message.
        if (!fnAction) {
            ShowMessageBox(Translate(u"The recommendation service is not available in this version."),
                           Translate(u"Information"));
            return;
        }
        // Held in a local, so the busy display lasts for the whole action and is released on
        // return, also if the action throws.
        const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(
            GetHwnd(), Translate(bSubmit ? u"Submitting ratings..." : u"Checking for available recommendations..."));
        fnAction();
        return;
    }
    CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}

CWString CRecommendationViewHeaderWnd::GetToolTipText(VXPoint pt)
{
    const VXSkinItem* pItem = ItemAtPoint(pt);
    if (pItem && pItem == m_pSubmit)
        return Translate(u"Submit updated song ratings");
    if (pItem && pItem == m_pRecommend)
        return Translate(u"Get new music recommendations if available.");
    return CWString();
}

// Replaces both actions together. A default-constructed set brings back the "not available"
// message for both buttons.
void SetRecommendationActions(SRecommendationActions actions)
{
    RecommendationActions() = std::move(actions);
}

void InstallServiceViewHeaders()
{
    SetPlaceViewHeaderMaker(
        eViewKindSearch, [](CHVViewInfo& viewInfo, const VXWndRef& refParent, CZNFileListCtrl* pList) {
            // The title is taken once, when the header is made; InternalUpdateUI writes this copy
            // into the title bar on each refresh.
            return CreatePlaceHeader(std::make_unique<CWebMediaViewHeaderWnd>(viewInfo.GetString(kViewInfoDisplayName)),
                                     viewInfo, refParent, pList);
        });
    SetPlaceViewHeaderMaker(
        eViewKindService28, [](CHVViewInfo& viewInfo, const VXWndRef& refParent, CZNFileListCtrl* pList) {
            return CreatePlaceHeader(std::make_unique<CRecommendationViewHeaderWnd>(), viewInfo, refParent, pList);
        });
}
