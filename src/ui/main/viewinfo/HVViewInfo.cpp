/*
 * Makes view descriptions of a given kind, turns them into text and back, and builds the windows
 * that show them. Three registries shared by the whole process hold the makers by kind, the window
 * makers and the network query; makers must be registered first, or creation gives null. Reading a
 * text and cloning both start from the kind's maker and finish with LoadExtraText, so
 * SaveExtraText and LoadExtraText have to mirror each other. A created window works on its own
 * clone, which the returned CHVViewContent owns. The other methods are the base answers, some of
 * them chosen by m_nKind.
 */
#include "ui/main/viewinfo/HVViewInfo.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/NetworkInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/viewinfo/DropFileModes.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace {

// The kinds that may be registered. The numbers have gaps (12, 14 to 16, 23 and 26), so a range
// check would not do; a new kind must be entered here before RegisterViewInfoKind accepts it.
constexpr int kKindTable[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28, 29, 30};

// A static inside the function exists from its first use on, so makers can also be registered
// while the statics of other files are being set up. The two registries below work the same way.
std::map<int, FViewInfoMaker>& KindMakers()
{
    static std::map<int, FViewInfoMaker> s_makers;
    return s_makers;
}

SHVViewInfoWindowMakers& WindowMakers()
{
    static SHVViewInfoWindowMakers s_makers;
    return s_makers;
}

std::function<bool()>& NetworkQuery()
{
    static std::function<bool()> s_fnQuery;
    return s_fnQuery;
}

bool IsNetworkUp()
{
    const std::function<bool()>& fnQuery = NetworkQuery();
    // An installed query replaces the system's answer; without one IsNetworkAlive decides.
    return fnQuery ? fnQuery() : IsNetworkAlive();
}

bool IsKindIn(int nKind, std::initializer_list<int> anKinds)
{
    return std::find(anKinds.begin(), anKinds.end(), nKind) != anKinds.end();
}

// One whole token at nPos; false (nPos unchanged) when there is none.
bool ReadWholeToken(const CWString& strText, int& nPos, CWString& strToken)
{
    // Success is judged by the moved position and not by the text, so an empty token still counts
    // as read. LoadBaseText needs this to tell an empty saved state from a text that was cut off.
    const int nStart = nPos;
    strToken = strText.ReadCountedToken(nPos);
    return nPos != nStart;
}

// Reads the property pairs that are whole when the strict reading fails on a damaged text.
void LoadWholePairs(CPropertyObject& properties, const CWString& strText, int nPos)
{
    // nPos is a copy, so the caller's position does not move. Reading ends at the first name or
    // value that is not whole: with a count of 5 and the third value cut off, two pairs are kept.
    // The count alone is never relied on, as a missing token ends the loop.
    const int nCount = strText.ReadCountedInt(nPos, 0);
    CWString strName;
    CWString strValue;
    for (int i = 0; i < nCount; ++i) {
        if (!ReadWholeToken(strText, nPos, strName) || !ReadWholeToken(strText, nPos, strValue))
            return;
        properties.SetString(strName, strValue);
    }
}

// The titles of failed pages; the first one asks for "Page Not Found".
constexpr char16_t kNoPageTitle[] = u"no page to display";
constexpr const char16_t* kErrorTitles[] = {kNoPageTitle, u"cannot find server", u"HTTP 404 Not Found",
                                            u"404 Not Found"};

} // namespace

bool IsViewInfoKind(int nKind)
{
    return std::find(std::begin(kKindTable), std::end(kKindTable), nKind) != std::end(kKindTable);
}

// A second registration of the same kind replaces the first. A kind outside the table or an empty
// maker is refused and changes nothing.
bool RegisterViewInfoKind(int nKind, FViewInfoMaker fnMaker)
{
    if (!IsViewInfoKind(nKind) || !fnMaker)
        return false;
    KindMakers()[nKind] = std::move(fnMaker);
    return true;
}

// Null when no maker is registered for the kind, even if the kind itself is in the table.
std::unique_ptr<CHVViewInfo> MakeViewInfoOfKind(int nKind)
{
    const auto it = KindMakers().find(nKind);
    return it == KindMakers().end() ? nullptr : it->second(nKind);
}

// Afterwards no view info can be read from text or cloned until makers are registered again, as
// both go through this map.
void ResetViewInfoKinds()
{
    KindMakers().clear();
}

// Only the makers that are set replace installed ones, so several callers can each install their
// share in any order. An empty entry therefore cannot remove a maker; ResetViewInfoWindowMakers
// clears them all.
void InstallViewInfoWindowMakers(SHVViewInfoWindowMakers makers)
{
    SHVViewInfoWindowMakers& installed = WindowMakers();
    if (makers.fnPlainHeader)
        installed.fnPlainHeader = std::move(makers.fnPlainHeader);
    if (makers.fnLinkFilesHeader)
        installed.fnLinkFilesHeader = std::move(makers.fnLinkFilesHeader);
    if (makers.fnWebView)
        installed.fnWebView = std::move(makers.fnWebView);
    if (makers.fnFileView)
        installed.fnFileView = std::move(makers.fnFileView);
    if (makers.fnAdoptList)
        installed.fnAdoptList = std::move(makers.fnAdoptList);
    if (makers.fnLibraryView)
        installed.fnLibraryView = std::move(makers.fnLibraryView);
    if (makers.fnRecommendationsView)
        installed.fnRecommendationsView = std::move(makers.fnRecommendationsView);
}

void ResetViewInfoWindowMakers()
{
    WindowMakers() = SHVViewInfoWindowMakers();
}

// An empty function brings back the system's own answer.
void SetViewInfoNetworkQuery(std::function<bool()> fnQuery)
{
    NetworkQuery() = std::move(fnQuery);
}

bool IsViewInfoNetworkUp()
{
    return IsNetworkUp();
}

// ---- CHVViewContent

CHVViewContent::CHVViewContent(std::unique_ptr<CHVViewInfo> spViewInfo, const VXWndRef& refView)
    : m_spViewInfo(std::move(spViewInfo)), m_refView(refView)
{
}

CHVViewContent::~CHVViewContent() = default;

// ---- CHVViewInfo

CHVViewInfo::CHVViewInfo(int nKind) : m_nKind(nKind)
{
}

// The saved state (with its lists) goes before the properties.
CHVViewInfo::~CHVViewInfo()
{
    m_spSavedState.reset();
}

// Null for another text version, a missing or unregistered kind, or an object that is not valid
// after loading. Damage further on does not by itself give null: what could be read is kept as
// long as IsValid agrees.
std::unique_ptr<CHVViewInfo> CHVViewInfo::CreateViewInfoFromText(const CWString& strText)
{
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, -1) != kViewInfoTextVersion)
        return nullptr;
    // The kind is read through a copy of the position, because LoadBaseText starts at the kind and
    // reads it once more.
    int nPeek = nPos;
    const int nKind = strText.ReadCountedInt(nPeek, -1);
    if (nKind < 0)
        return nullptr;
    std::unique_ptr<CHVViewInfo> spViewInfo = MakeViewInfoOfKind(nKind);
    if (!spViewInfo)
        return nullptr;
    // The extra text follows the base part directly, so it can be found only when the base part
    // was read to its end.
    if (spViewInfo->LoadBaseText(strText, nPos))
        spViewInfo->LoadExtraText(strText, nPos);
    // The second test catches a maker that was registered under one kind but builds another.
    if (!spViewInfo->IsValid() || spViewInfo->GetKind() != nKind)
        return nullptr;
    return spViewInfo;
}

// Expects nPos just behind the version number and reads the fields in the order in which
// SaveToText writes them. False means that the text ended early or was damaged; whatever was read
// up to then stays in the object.
bool CHVViewInfo::LoadBaseText(const CWString& strText, int& nPos)
{
    (void)strText.ReadCountedInt(nPos, -1); // the kind, fixed by the maker
    (void)strText.ReadCountedInt(nPos, 0);  // reserved
    m_nOptionBits = uint32_t(strText.ReadCountedInt(nPos, 0));
    // Old properties and state go before the reading, so that an early return cannot leave a
    // mixture of old and new contents.
    RemoveAll();
    m_spSavedState.reset();
    if (!strText.StartsWithCountedToken(nPos))
        return false;
    if (!CPropertyObject::LoadFromText(strText, nPos)) {
        // The second attempt starts at the same nPos, so it depends on the strict reading leaving
        // the position at the pair count when it fails.
        LoadWholePairs(*this, strText, nPos);
        return false;
    }
    CWString strState;
    if (!ReadWholeToken(strText, nPos, strState))
        return false;
    // SaveToText writes an empty token when there is no saved state, so an empty one is a complete
    // reading that leaves the state null.
    if (strState.IsEmpty())
        return true;
    m_spSavedState = std::make_unique<CViewInfoState>();
    return m_spSavedState->LoadFromText(strState);
}

// The order is version, kind, a reserved 0, option bits, properties, saved state and the kind's
// extra text. LoadBaseText and CreateViewInfoFromText read by position, so a field added or moved
// here must change there too, along with the version.
CWString CHVViewInfo::SaveToText() const
{
    CWString strOut;
    strOut.AppendCountedInt(kViewInfoTextVersion);
    strOut.AppendCountedInt(m_nKind);
    strOut.AppendCountedInt(0);
    // The cast only changes how the bits are written: 0xFFFFFFFF goes out as -1, and the cast back
    // to uint32_t in LoadBaseText restores it.
    strOut.AppendCountedInt(int(m_nOptionBits));
    SaveToTextAsLoaded(strOut);
    strOut.AppendCountedToken(m_spSavedState ? m_spSavedState->SaveToText().View() : std::u16string_view());
    SaveExtraText(strOut);
    return strOut;
}

// Copies the option bits, the saved state and the properties, but not the kind, which the maker
// has fixed. The state is duplicated, so later changes to one object's state do not reach the
// other.
void CHVViewInfo::CopyFrom(const CHVViewInfo& source)
{
    if (&source == this)
        return;
    m_nOptionBits = source.m_nOptionBits;
    m_spSavedState = source.m_spSavedState ? std::make_unique<CViewInfoState>(*source.m_spSavedState) : nullptr;
    CPropertyObject::CopyFrom(source);
}

// The maker supplies an object of the right class, CopyFrom fills the base part, and the rest
// travels as text through SaveExtraText and LoadExtraText. A member of a derived kind that is
// missing from that text is therefore lost in each clone, and so in each window made from one.
// Null when the kind has no maker or the copy is not valid.
std::unique_ptr<CHVViewInfo> CHVViewInfo::Clone() const
{
    std::unique_ptr<CHVViewInfo> spClone = MakeViewInfoOfKind(m_nKind);
    if (!spClone)
        return nullptr;
    spClone->CopyFrom(*this);
    CWString strExtra;
    SaveExtraText(strExtra);
    int nPos = 0;
    spClone->LoadExtraText(strExtra, nPos);
    if (!spClone->IsValid())
        return nullptr;
    return spClone;
}

// ---- Names and icon; the simple kinds' texts come from here

CWString CHVViewInfo::GetDisplayName() const
{
    // Translated on each call and not read from the properties, so a stored display name has no
    // effect for this kind.
    if (m_nKind == eViewKindScheduler)
        return Translate(u"Scheduler");
    return GetString(kViewInfoDisplayName);
}

CWString CHVViewInfo::GetHeaderText() const
{
    CWString strText = GetString(kViewInfoHeaderText);
    return strText.IsEmpty() ? GetDisplayName() : strText;
}

CWString CHVViewInfo::GetSmallIconImageName() const
{
    return GetString(kViewInfoSmallIcon);
}

// The kinds named here have fixed texts and ignore the stored tooltip. A plug-in view without a
// plug-in name shows none.
CWString CHVViewInfo::GetTooltip() const
{
    switch (m_nKind) {
    case eViewKindTelevision:
        return u"Watch broadcast and cable TV stations";
    case eViewKindWebMedia:
        return u"Find and save Internet media stations";
    case eViewKindInterfacePlugin:
        return GetPluginName().IsEmpty() ? CWString() : CWString(u"Access interface plug-ins");
    case eViewKindScheduler:
        return u"Schedule recording, alarms, and more";
    default:
        return GetString(kViewInfoTooltip);
    }
}

// ---- Views and headers

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateView(const VXWndRef&, intptr_t)
{
    return nullptr;
}

CViewHeaderWnd* CHVViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    const auto& fnMaker = WindowMakers().fnPlainHeader;
    return fnMaker ? fnMaker(*this, refParent, nParam) : nullptr;
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                               const CHVViewInfo& viewInfo,
                                                               std::unique_ptr<IHVViewWindow> spWindow)
{
    // The window gets a clone, so the caller's view info may change or go away without affecting
    // the view.
    return CreateWindowContent(refParent, nParam, viewInfo.Clone(), std::move(spWindow));
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateWebViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                                  std::unique_ptr<CHVViewInfo> spClone,
                                                                  const CWString& strUrl)
{
    const auto& fnMaker = WindowMakers().fnWebView;
    // Without a maker the window is null, which CreateWindowContent turns into a null result; the
    // clone is then destroyed with it.
    return CreateWindowContent(refParent, nParam, std::move(spClone), fnMaker ? fnMaker(strUrl) : nullptr);
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateRecommendationsViewContent(const VXWndRef& refParent,
                                                                              intptr_t nParam,
                                                                              std::unique_ptr<CHVViewInfo> spClone,
                                                                              const CWString& strAddress)
{
    const auto& fnMaker = WindowMakers().fnRecommendationsView;
    return CreateWindowContent(refParent, nParam, std::move(spClone), fnMaker ? fnMaker(strAddress) : nullptr);
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateWindowContent(const VXWndRef& refParent, intptr_t nParam,
                                                                 std::unique_ptr<CHVViewInfo> spClone,
                                                                 std::unique_ptr<IHVViewWindow> spWindow)
{
    // On any failure both the clone and the window object are still owned here and are destroyed
    // on return.
    if (!spClone || !spWindow || !spWindow->CreateViewWindow(refParent, spClone.get(), nParam))
        return nullptr;
    const VXWndRef refView = spWindow->GetViewWindowRef();
    // From here on the window object belongs to its window. It has to be let go of as well, or the
    // unique_ptr would delete it at the end of this function while the window is still in use.
    spWindow->ReleaseToWindow();
    (void)spWindow.release();
    // The window was given a plain pointer to the clone. Moving the unique_ptr does not move the
    // object, so that pointer holds for as long as the content lives.
    return std::make_unique<CHVViewContent>(std::move(spClone), refView);
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateFileViewContent(const CHVViewInfo& viewInfo,
                                                                   const VXWndRef& refParent, const VXWndRef& refList)
{
    const SHVViewInfoWindowMakers& makers = WindowMakers();
    // Both makers are asked for before anything is created, so no file view comes up that could
    // not take over the list.
    if (!makers.fnFileView || !makers.fnAdoptList)
        return nullptr;
    std::unique_ptr<IHVViewWindow> spView = makers.fnFileView();
    // The plain pointer is kept because ownership moves into the call below. It may be used only
    // when content came back, since a failed creation destroys the view.
    IHVViewWindow* pView = spView.get();
    std::unique_ptr<CHVViewContent> spContent = CreateViewContent(refParent, 0, viewInfo, std::move(spView));
    if (spContent)
        makers.fnAdoptList(*pView, refList, spContent->GetViewInfo());
    return spContent;
}

std::unique_ptr<CHVViewContent> CHVViewInfo::CreateLibraryViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                                      const CHVViewInfo& viewInfo)
{
    const auto& fnMaker = WindowMakers().fnLibraryView;
    return CreateViewContent(refParent, nParam, viewInfo, fnMaker ? fnMaker() : nullptr);
}

CViewHeaderWnd* CHVViewInfo::CreateLinkFilesHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent)
{
    const auto& fnMaker = WindowMakers().fnLinkFilesHeader;
    if (!fnMaker)
        return nullptr;
    // This list lives only until the function returns, so the header has to take what it needs
    // from it during the call.
    CMediaInfoArray files(GetHVDB());
    // A damaged "Link Files" shows what it could read.
    (void)files.LoadListFromText(viewInfo.GetString(kViewInfoLinkFiles));
    return fnMaker(viewInfo, refParent, files);
}

// ---- Files

int CHVViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    files.Clear();
    return 0;
}

// The object keeps ownership. The pointer ends with ClearSavedState, CopyFrom or a new
// LoadBaseText, so it should not be stored. Null when there is no state and bCreate is false.
CViewInfoState* CHVViewInfo::GetSavedState(bool bCreate)
{
    if (!m_spSavedState && bCreate)
        m_spSavedState = std::make_unique<CViewInfoState>();
    return m_spSavedState.get();
}

int CHVViewInfo::ClearSavedState()
{
    m_spSavedState.reset();
    return 1;
}

int CHVViewInfo::Play()
{
    CMediaInfoArray files(GetHVDB());
    // The base GetFiles leaves the list empty, so a kind without files of its own plays nothing;
    // the result is 1 all the same.
    GetFiles(files, nullptr, -1);
    if (files.GetCount() > 0)
        (void)GetFileListServices().ExecuteFileAction(files, -1, 0, 1, nullptr);
    return 1;
}

// ---- Drops, commands and the tree

int CHVViewInfo::GetListOptions(int) const
{
    return m_nKind == eViewKindPlayingNow ? 2 : 1;
}

int CHVViewInfo::GetDropChoices(CTransferData&)
{
    return 0;
}

int CHVViewInfo::ConfirmDrop(CTransferData&)
{
    return 1;
}

int CHVViewInfo::Drop(CTransferData&)
{
    return 0;
}

int CHVViewInfo::GetDropFileMode() const
{
    return kDropFilesAny;
}

// The path of a local error page, or an empty text when the title is no known error and
// bForceError is not set.
CWString CHVViewInfo::GetWebpageErrorURLFromTitle(const CWString& strTitle, bool bForceError)
{
    CLogScope scope(eLogGeneral, u"CHVViewInfo::GetWebpageErrorURLFromTitle");
    scope.Log(u"Getting Error URL (strTitle = %s, bForceError = %d)", strTitle, int(bForceError));
    // The whole title is compared without regard to case: "http 404 not found" matches, but a
    // title with anything added before or after does not.
    const bool bKnownError = std::any_of(std::begin(kErrorTitles), std::end(kErrorTitles),
                                         [&](const char16_t* psz) { return strTitle.CompareNoCase(psz) == 0; });
    if (!bForceError && !bKnownError)
        return {};
    CWString strPage;
    if (IsNetworkUp()) {
        strPage = strTitle.CompareNoCase(kNoPageTitle) == 0 ? u"Page Not Found/index.html" : u"Server Down/index.html";
    } else {
        // Offline, a store view also puts the store into its offline state before the page is
        // chosen.
        if (GetStore())
            SetStoreOffline();
        strPage = u"No Internet/index.html";
    }
    CWString strPath = FindDataFile(strPage, eFindDataFileWebPages);
    // If the chosen page is not installed, the offline page stands in for it, whatever the network
    // state is.
    if (strPath.IsEmpty())
        strPath = FindDataFile(u"No Internet/index.html", eFindDataFileWebPages);
    scope.Log(u"Returning redirect URL: %s", strPath);
    return strPath;
}

int CHVViewInfo::Rename(const CWString&)
{
    return 0;
}

int CHVViewInfo::HasMenu(int) const
{
    return 0;
}

int CHVViewInfo::FillMenu(CHVMenu&, VXMenuLevel*, int, const VXWndRef&)
{
    return 0;
}

int CHVViewInfo::GetWebViewOption() const
{
    return IsKindIn(m_nKind,
                    {eViewKindStart, eViewKindDownloads, eViewKindService27, eViewKindService28, eViewKindStore})
               ? 1
               : 0;
}

// The list names the kinds without a search box, so a new kind has one unless it is added here.
int CHVViewInfo::SupportsSearchBox() const
{
    return IsKindIn(m_nKind, {eViewKindWebMedia, eViewKindInterfacePlugin, eViewKindFindCD, eViewKindArtistInfo,
                              eViewKindLink, eViewKindScheduler, eViewKindDrivesAndDevices, eViewKindServicesPlugins})
               ? 0
               : 1;
}

int CHVViewInfo::HandleCommand(int, intptr_t)
{
    return 0;
}

int CHVViewInfo::AllowsTreeSelection(int) const
{
    return 1;
}

std::unique_ptr<CHVViewInfo> CHVViewInfo::GetSelectionTarget(int)
{
    return nullptr;
}

// ---- Stores and web media

int CHVViewInfo::UsesOnlineService() const
{
    // The conditional operator binds last: either a store or the podcasts kind gives 1.
    return GetStore() || m_nKind == eViewKindPodcasts ? 1 : 0;
}

int CHVViewInfo::GetStoreFlagA() const
{
    return m_nKind == eViewKindStore ? 0 : 1;
}

int CHVViewInfo::GetStoreFlagB() const
{
    return m_nKind == eViewKindStore ? 1 : 0;
}

int CHVViewInfo::GetPairValue(intptr_t, intptr_t) const
{
    return 0;
}

int CHVViewInfo::GetWebMediaValue(intptr_t) const
{
    return 0;
}

int CHVViewInfo::SetWebMediaTexts(const CWString&, const CWString&)
{
    return 0;
}

int CHVViewInfo::GetStyleFlag() const
{
    // Two of the tests are ranges over the kind numbers. A kind numbered between their ends gets 0
    // without being named here, so changing the numbers changes the answer.
    if (m_nKind == eViewKindPlayingNow || (m_nKind >= eViewKindPlaylist && m_nKind <= eViewKindFindCD) ||
        m_nKind == eViewKindLink || (m_nKind >= eViewKindPodcasts && m_nKind <= eViewKindDrivesAndDevices) ||
        m_nKind == eViewKindServicesPlugins || m_nKind == eViewKindSearch)
        return 0;
    return 1;
}

// Kinds 5, 5, 5 give 5, and 5, 5, 7 give -1. An empty selection also gives -1, without touching
// the array; otherwise each of the nCount pointers must be valid.
int CHVViewInfo::GetCommonKind(const CHVViewInfo* const* apViewInfos, int nCount)
{
    if (nCount <= 0)
        return -1;
    const int nKind = apViewInfos[0]->GetKind();
    for (int i = 1; i < nCount; ++i) {
        if (apViewInfos[i]->GetKind() != nKind)
            return -1;
    }
    return nKind;
}

bool ConfirmTrackDataChange(const CWStringArray& aFields, const CWStringArray& aValues)
{
    CHVFlavor* pFlavor = GetFlavor();
    // Without a flavor object nobody is asked and the change is allowed.
    return !pFlavor || pFlavor->ConfirmTrackDataChange(aFields, aValues);
}
