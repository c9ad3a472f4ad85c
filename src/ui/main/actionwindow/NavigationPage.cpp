/*
 * Shows a list of destinations and acts on the one chosen: Navigate either fills the list again,
 * opens another page in the action window, or sends a command. The list-filling helpers collect
 * entries in m_Entries and finish in ShowList, which fills the control and adds the location to
 * the shared history. Because ShowList adds it, code that shows a location again first removes it
 * from the history. The same class serves the general home list and the actions of one portable
 * device, told apart by the kind of m_Home.
 */
#include "ui/main/actionwindow/NavigationPage.h"

#include <algorithm>

#include "app/core/Flavor.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/dialogs/MessageBox.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/NavigationListCtrl.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/transfer/TransferData.h"

namespace {

// Lower bound of the height reported to the pane while a list exists.
constexpr int kMinimumListHeight = 16;
constexpr int kCommandBuildSmartlist = 21010;
constexpr int kCommandPrintImages = 20015;
constexpr int kCommandPrintFileList = 20002;
constexpr int kCommandBurnerQuery = 23002;
constexpr int kCommandRipQuery = 23001;
constexpr const char16_t* kStatisticsStyle = u"Statistics - Style";

// Product options that shape the home list.
constexpr int kOptionShoppingCart = 79;
constexpr int kOptionBurn = 31;
constexpr int kOptionDiscDrive = 32;
constexpr int kOptionHandhelds = 34;
constexpr int kOptionImages = 19;
constexpr int kOptionTagging = 35;
constexpr int kOptionShareToWeb = 113;
constexpr int kOptionConverter = 133;

// Product labels with our own words where the definition has none.
CWString ProductLabel(int nId)
{
    CWString strText = GetProductText(nId);
    if (strText.IsNotEmpty())
        return strText;
    switch (nId) {
    case 47:
        return Translate(u"Burn Disc");
    case 48:
        return Translate(u"Rip Disc");
    case 49:
        return Translate(u"Handheld");
    case 50:
        return Translate(u"Playlists");
    // Id 51, the converter, is the one id in use that ends up here.
    default:
        return Translate(u"Convert Video");
    }
}

struct SKindDisplay {
    int kind;
    const char16_t* text; // null: see GetEntryDisplay
    int icon;
};

// Kinds missing from this table (plain text, device actions, device connected) get their icon from
// the fallback in GetEntryDisplay.
constexpr SKindDisplay kKindDisplays[] = {
    {kNavBack, u"Back", 0},
    {kNavHome, u"Home", -1},
    {kNavTag, u"Tag", 1},
    {kNavStatistics, u"Statistics", 9},
    {kNavBurner, nullptr, 4},
    {kNavDevices, nullptr, 5},
    {kNavDevice, nullptr, 5},
    {kNavRip, nullptr, 19},
    {kNavCamera, u"Camera", 18},
    {kNavPlaylists, nullptr, 2},
    {kNavBuildPlaylist, u"Build Playlist", 2},
    {kNavBuildSmartlist, u"Build New Smartlist", 12},
    {kNavEditPlaylist, u"Edit Existing Playlist", 13},
    {kNavEditPlayingNow, u"Edit Playing Now", 3},
    {kNavPlaylist, nullptr, 12},
    {kNavTagInfo, u"Tag Info", 6},
    {kNavImage, u"Image", 7},
    {kNavFilePlaylists, u"File Playlists", 8},
    {kNavStatsOverview, u"Overview", 14},
    {kNavStatsArtistAlbum, u"Artist / Album", 15},
    {kNavStatsAlbums, u"Albums", 16},
    {kNavStatsRatings, u"Rating Breakdown", 17},
    {kNavFileTypeInfo, u"File Type Info", 10},
    {kNavPrint, u"Print", 22},
    {kNavPrintImages, u"Print Images", 22},
    {kNavPrintFileList, u"Print File List", 6},
    {kNavShoppingCart, u"Shopping Cart", 20},
    {kNavShareToWeb, u"Share to Web", 21},
    {kNavConverter, nullptr, 23},
};

const SKindDisplay* FindKindDisplay(int nKind)
{
    for (const SKindDisplay& display : kKindDisplays) {
        if (display.kind == nKind)
            return &display;
    }
    return nullptr;
}

CPlaylistsExDB* CurrentPlaylists()
{
    HVDB* pLibrary = GetHVDB();
    // Null while no library is open; callers check for that before they use it.
    return pLibrary ? pLibrary->GetPLDB() : nullptr;
}

const SNavigationDevice* FindDevice(const std::vector<SNavigationDevice>& aDevices, const CWString& strUID)
{
    const auto it = std::find_if(aDevices.begin(), aDevices.end(),
                                 [&](const auto& device) { return device.uid == strUID; });
    // The result points into the caller's vector, so the vector has to stay alive as long as the
    // pointer is used. That is why callers keep the device list in a local variable.
    return it == aDevices.end() ? nullptr : &*it;
}

} // namespace

CActionWindowPageNav::CActionWindowPageNav(CActionWindowPane& pane, const CTwoStringRecord& home)
    : CActionWindowPageBase(pane), m_Home(home)
{
    m_HomeTitle = Translate(u"Action Window");
    if (m_Home.kind == kNavDeviceActions) {
        const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
        const SNavigationDevice* pDevice = FindDevice(aDevices, m_Home.key);
        // A device that is not connected has no display name to offer, so its key is shown in the
        // title instead.
        m_HomeTitle = (pDevice ? pDevice->displayName : m_Home.key) + Translate(u" Actions");
    }
    m_CurrentTitle = m_HomeTitle;
    // The list control reports through this callable too, so its messages are also owned by the
    // page's window.
    showMessage = [this](const CWString& strText, const CWString& strCaption) {
        ::MessageBoxW(GetHwnd(), strText.GetString(), strCaption.GetString(), MB_OK | MB_ICONINFORMATION);
    };
}

CActionWindowPageNav::~CActionWindowPageNav() = default;

void CActionWindowPageNav::OnCreateChildren()
{
    CActionWindowPageBase::OnCreateChildren();
    m_List = MakeVXWnd<CNavigationListCtrl>(*this);
    if (!m_List->CreateList(VXWndRef::FromWnd(this))) {
        // Without a list the page stays usable but empty: the methods that touch m_List test it
        // for null.
        m_List.reset();
        return;
    }
    m_List->SetWindowText(Translate(u"Action Window Navigation List"));
    ApplyListPresentation();
    CTwoStringRecordArray& aHistory = NavigationHistory();
    if (aHistory.empty()) {
        Navigate(m_Home, nullptr, nullptr);
        return;
    }
    // A page created while a history exists resumes at its newest location. The location is copied
    // and removed first, since showing it adds it again; otherwise it would stand in the history
    // twice and Back would appear to do nothing.
    const CTwoStringRecord newest = aHistory.back();
    aHistory.pop_back();
    Navigate(newest, nullptr, nullptr);
}

void CActionWindowPageNav::ApplyListPresentation()
{
    if (m_List)
        m_List->ShowIcons(GetFlavorOrBase().ShowNavigationIcons() != 0);
}

int CActionWindowPageNav::Update(int nReason)
{
    CTwoStringRecordArray& aHistory = NavigationHistory();
    if (aHistory.empty())
        return 0;
    // A change of the files matters only while the home list is showing, because its share and
    // print entries depend on the media types among the files. The other two reasons rebuild
    // whichever list is current.
    const bool bShow = nReason == kActionPageUpdateShown || nReason == kActionPageUpdateViews ||
                       (nReason == kActionPageUpdateFiles && aHistory.back().kind == m_Home.kind);
    if (!bShow)
        return 0;
    // Removed before it is shown again, as in OnCreateChildren, so that a refresh leaves the
    // history at the same length.
    const CTwoStringRecord current = aHistory.back();
    aHistory.pop_back();
    return Navigate(current, nullptr, nullptr);
}

int CActionWindowPageNav::GetPreferredHeight()
{
    return m_List ? std::max(m_List->GetIdealHeight(), kMinimumListHeight) : 0;
}

int CActionWindowPageNav::CanGoBack()
{
    const CTwoStringRecordArray& aHistory = NavigationHistory();
    // Only the kind of the newest location is compared with home, not the length of the history.
    return !aHistory.empty() && aHistory.back().kind != m_Home.kind ? 1 : 0;
}

int CActionWindowPageNav::GoBack()
{
    // Back is an ordinary entry kind, so the history is unwound in one place, in Navigate.
    return Navigate(CTwoStringRecord{kNavBack, CWString(), 0, CWString()}, nullptr, nullptr);
}

int CActionWindowPageNav::OnExpanded()
{
    CTwoStringRecordArray& aHistory = NavigationHistory();
    // Already at home: the list and the trail behind it stay as they are.
    if (!aHistory.empty() && aHistory.back().kind == m_Home.kind)
        return 1;
    // Expanding the pane starts over from home. The history is shared, so this drops the trail for
    // the other navigation pages as well.
    aHistory.clear();
    return Navigate(m_Home, nullptr, nullptr);
}

void CActionWindowPageNav::OnGeneralChange()
{
    if (m_List)
        m_List->ApplyListFont();
}

int CActionWindowPageNav::IsValid()
{
    if (m_Home.kind == kNavHome)
        return 1;
    const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
    const SNavigationDevice* pDevice = FindDevice(aDevices, m_Home.key);
    // A device page lasts while its device is connected and present, and until that device's own
    // page has been opened from here. The general home page returned above and has no such limit.
    return pDevice && pDevice->present && !m_DeviceOpened ? 1 : 0;
}

int CActionWindowPageNav::SetParameter(const CWString& strParameter)
{
    CTwoStringRecordArray aSaved;
    // A parameter that names no saved history, or an empty one, changes nothing, yet the call
    // still returns 1.
    if (TakeNavigationHistory(strParameter, aSaved) && !aSaved.empty()) {
        // The saved history replaces the shared one as a whole; its newest location is then taken
        // off and shown.
        NavigationHistory() = aSaved;
        const CTwoStringRecord newest = NavigationHistory().back();
        NavigationHistory().pop_back();
        Navigate(newest, nullptr, nullptr);
    }
    return 1;
}

int CActionWindowPageNav::Drop(CTransferData& drop)
{
    return m_List ? m_List->DropOnEntry(drop) : 0;
}

void CActionWindowPageNav::ShowList(const CWString& strTitle, const CTwoStringRecord& location)
{
    // Set after Navigate has reset the title to the home title, so each list can bring its own.
    m_CurrentTitle = strTitle;
    if (m_List) {
        std::vector<SNavigationDisplay> aDisplays;
        for (const CTwoStringRecord& entry : m_Entries) {
            SNavigationDisplay display = GetEntryDisplay(entry);
            // An entry's own caption wins over the text derived from its kind.
            if (entry.caption.IsNotEmpty())
                display.text = entry.caption;
            aDisplays.push_back(display);
        }
        m_List->Fill(aDisplays);
    }
    // The caller's location is stored by value here, after m_Entries has been rebuilt. It must
    // therefore not be a reference into m_Entries.
    NavigationHistory().push_back(location);
    // The number of rows may have changed, and with it the preferred height, so the pane is laid
    // out after the list is filled.
    GetPane().RelayoutIfExpanded();
    GetPane().Invalidate();
}

void CActionWindowPageNav::AddEntry(const CTwoStringRecord& entry, bool bUnique)
{
    // Entries count as equal only when kind, key, number and caption all match, so two devices
    // with different keys can both be added.
    if (bUnique && std::find(m_Entries.begin(), m_Entries.end(), entry) != m_Entries.end())
        return;
    m_Entries.push_back(entry);
}

SNavigationDisplay CActionWindowPageNav::GetEntryDisplay(const CTwoStringRecord& entry) const
{
    SNavigationDisplay display;
    const SKindDisplay* pKind = FindKindDisplay(entry.kind);
    // A kind without a table row gets no icon (-1), except plain text, which uses icon 1.
    display.icon = pKind ? pKind->icon : (entry.kind == kNavText ? 1 : -1);
    if (pKind && pKind->text) {
        display.text = Translate(pKind->text);
    } else {
        switch (entry.kind) {
        case kNavText:
            display.text = entry.key;
            break;
        case kNavBurner:
            display.text = ProductLabel(47);
            break;
        case kNavDevices:
            display.text = ProductLabel(49);
            break;
        case kNavRip:
            display.text = ProductLabel(48);
            break;
        case kNavPlaylists:
            display.text = ProductLabel(50);
            break;
        case kNavConverter:
            display.text = ProductLabel(51);
            break;
        case kNavDevice: {
            const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
            const SNavigationDevice* pDevice = FindDevice(aDevices, entry.key);
            // A device that has been unplugged still shows something: its key.
            display.text = pDevice ? pDevice->displayName : entry.key;
            break;
        }
        case kNavPlaylist: {
            CPlaylistsExDB* pPlaylists = CurrentPlaylists();
            // The key holds the playlist id in decimal, as ListPlaylists wrote it.
            const int nID = ParseLeadingInt(entry.key.View());
            CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nID) : CRefPtr<CPlaylistEx>();
            if (!spPlaylist) {
                display.text = u"<Playlist>";
                break;
            }
            display.text = pPlaylists->GetPlaylistName(nID);
            const CWString strPath = pPlaylists->GetPlaylistPath(nID);
            const int nSlash = strPath.ReverseFind(u'\\');
            // The folder part tells playlists of the same name apart. For the path Rock\Live\Best
            // the last backslash is at 9, so " (Rock\Live)" is appended; a path without a folder
            // adds nothing.
            if (nSlash > 0)
                display.text += u" (" + strPath.Left(nSlash) + u")";
            break;
        }
        default:
            break;
        }
    }
    // The flag is consulted only after the list control has accepted the kind, so true in the
    // default case does not by itself make an entry take files.
    switch (entry.kind) {
    case kNavHome:
    case kNavTag:
    case kNavStatistics:
    case kNavBack:
        display.dropFlag = false;
        break;
    case kNavDevices:
        // With several devices the target of a drop would be unclear, and with none there is no
        // target.
        display.dropFlag = GetNavigationDevices().GetHandhelds().size() == 1;
        break;
    default:
        display.dropFlag = true;
        break;
    }
    return display;
}

const CTwoStringRecord* CActionWindowPageNav::HitTest(VXPoint ptList) const
{
    const int nIndex = m_List ? m_List->IndexAt(ptList) : -1;
    // The range check also covers the -1 that stands for no row or no list.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_Entries.size()))
        return nullptr;
    // The pointer is valid only until m_Entries is next changed; copy the entry before calling
    // Navigate.
    return &m_Entries[static_cast<size_t>(nIndex)];
}

bool CActionWindowPageNav::HasMediaType(uint32_t nMask) const
{
    // One matching type among the owner's files is enough; the mask may combine several types.
    return (GetPane().GetOwner().GetFiles().GetMediaTypeMask() & nMask) != 0;
}

void CActionWindowPageNav::ListHome(const CTwoStringRecord& entry)
{
    m_Entries.clear();
    auto on = [](int nOption) { return IsActionProductOptionOn(nOption); };
    // Home entries carry nothing but their kind and are added at most once.
    auto add = [this](int nKind) { AddEntry(CTwoStringRecord{nKind, CWString(), 0, CWString()}, true); };
    if (on(kOptionShoppingCart))
        add(kNavShoppingCart);
    // Burning needs both its own option and the disc drive option, while ripping needs only the
    // latter.
    if (on(kOptionBurn) && on(kOptionDiscDrive))
        add(kNavBurner);
    if (on(kOptionDiscDrive))
        add(kNavRip);
    if (on(kOptionHandhelds))
        add(kNavDevices);
    if (!GetFlavorOrBase().HideNavigationCamera() && on(kOptionImages))
        add(kNavCamera);
    add(kNavBuildPlaylist);
    if (on(kOptionTagging))
        add(kNavTag);
    // Nothing else lists the statistics entries or the playlists page, so the home list offers
    // them after "Tag".
    add(kNavStatistics);
    add(kNavFilePlaylists);
    // Offered only when both options are on and the files include at least one image or video.
    if (on(kOptionShareToWeb) && on(kOptionImages) && HasMediaType(kMediaTypeImage | kMediaTypeVideo))
        add(kNavShareToWeb);
    if (on(kOptionConverter))
        add(kNavConverter);
    if (HasMediaType(kMediaTypeImage))
        add(kNavPrintImages);
    ShowList(m_HomeTitle, entry);
}

void CActionWindowPageNav::ListKinds(const CTwoStringRecord& entry, std::initializer_list<int> anKinds,
                                     const CWString& strTitle)
{
    m_Entries.clear();
    for (int nKind : anKinds)
        AddEntry(CTwoStringRecord{nKind, CWString(), 0, CWString()}, false);
    ShowList(strTitle, entry);
}

void CActionWindowPageNav::ListPlaylists(const CTwoStringRecord& entry)
{
    m_Entries.clear();
    if (CPlaylistsExDB* pPlaylists = CurrentPlaylists()) {
        CWStringArray aPaths;
        CDynArray<int> anIDs;
        pPlaylists->GetPlaylistPaths(aPaths, true, false, false, anIDs);
        std::vector<std::pair<CWString, int>> aSorted;
        // Paths and ids come in two parallel arrays. They are joined into pairs before sorting so
        // that each id stays with its path, and the loop ends at the shorter array.
        for (int i = 0; i < aPaths.GetCount() && i < anIDs.GetCount(); ++i)
            aSorted.emplace_back(aPaths[i], anIDs[i]);
        // Sorting by full path without regard to case keeps the playlists of one folder together.
        std::sort(aSorted.begin(), aSorted.end(),
                  [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first.View()) < 0; });
        for (const auto& [strPath, nID] : aSorted)
            AddEntry(CTwoStringRecord{kNavPlaylist, IntToText(nID), 0, CWString()}, false);
    }
    // Covers both a missing library and a library without playlists. The plain text row cannot be
    // activated, so it serves as a notice only.
    if (m_Entries.empty())
        AddEntry(CTwoStringRecord{kNavText, Translate(u"No Playlists"), 0, CWString()}, false);
    ShowList(Translate(u"Edit Playlist"), entry);
}

CActionWindowPane* CActionWindowPageNav::OpenPage(const CWString& strName, const CWString& strParameter,
                                                  const CMediaInfoArray* pDropped)
{
    return GetPane().GetOwner().ShowPage(strName, strParameter, false, false, pDropped, true);
}

bool CActionWindowPageNav::CommandAvailable(int nCode, const CWString& strMessage, const CWString& strCaption)
{
    // The negated code asks for the command's state instead of running it, and the answer is
    // needed at once, so it is sent and not posted.
    const LRESULT nAnswer = SendHVCommandArgs(-nCode);
    if ((nAnswer & kHVQueryDisabled) == 0)
        return true;
    showMessage(strMessage, strCaption);
    return false;
}

int CActionWindowPageNav::NavigateDevices(const CTwoStringRecord& entry, CActionWindowPane** ppResult,
                                          const CMediaInfoArray* pDropped)
{
    const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
    // A single device needs no choice, so the list is skipped and the files go along to it.
    if (aDevices.size() == 1)
        return Navigate(CTwoStringRecord{kNavDevice, aDevices.front().uid, 0, CWString()}, ppResult, pDropped);
    // With no device at all the current list and the history stay untouched, and the entry still
    // counts as handled.
    if (aDevices.size() > 1) {
        m_Entries.clear();
        for (const SNavigationDevice& device : aDevices)
            AddEntry(CTwoStringRecord{kNavDevice, device.uid, 0, CWString()}, false);
        ShowList(ProductLabel(49), entry);
    }
    return 1;
}

int CActionWindowPageNav::Navigate(const CTwoStringRecord& entry, CActionWindowPane** ppResult,
                                   const CMediaInfoArray* pDropped)
{
    // The entry must not refer into m_Entries or the history, because both can change below while
    // it is still in use; callers pass copies. The title falls back to home here, and ShowList
    // sets another where needed.
    m_CurrentTitle = m_HomeTitle;
    CActionWindowPane* pResult = nullptr;
    const CWString strUnavailable = Translate(u"'%s' is currently unavailable.\r\n\r\n");
    switch (entry.kind) {
    case kNavBack: {
        CTwoStringRecordArray& aHistory = NavigationHistory();
        // The newest location is the one on screen, so the target is the one before it. Both are
        // removed and the target adds itself again: Home, Playlists, Edit Playlist shrinks to Home
        // and then becomes Home, Playlists. With fewer than two locations nothing happens.
        if (aHistory.size() > 1) {
            const CTwoStringRecord previous = aHistory[aHistory.size() - 2];
            aHistory.resize(aHistory.size() - 2);
            return Navigate(previous, ppResult, pDropped);
        }
        break;
    }
    case kNavHome:
        ListHome(entry);
        break;
    case kNavStatistics:
        ListKinds(entry, {kNavStatsOverview, kNavStatsArtistAlbum, kNavStatsAlbums, kNavStatsRatings},
                  Translate(u"Statistics"));
        break;
    case kNavPlaylists:
        ListKinds(entry, {kNavBuildPlaylist, kNavBuildSmartlist, kNavEditPlaylist, kNavEditPlayingNow},
                  ProductLabel(50));
        break;
    case kNavPrint:
        ListKinds(entry, {kNavPrintImages, kNavPrintFileList}, Translate(u"Print"));
        break;
    case kNavDeviceConnected:
        ListKinds(entry, {kNavDevices, kNavCamera}, Translate(u"Device Connected"));
        break;
    case kNavEditPlaylist:
        ListPlaylists(entry);
        break;
    case kNavBurner: {
        CWString strText;
        strText.Format((strUnavailable +
                        Translate(u"Please ensure that a suitable burner is installed on this machine.\r\n") +
                        Translate(u"Also, make sure you are using a local library and are not in Party Mode."))
                           .GetString(),
                       ProductLabel(47));
        // When the command is disabled, the message has been shown and no page opens, but the
        // entry still counts as handled.
        if (CommandAvailable(kCommandBurnerQuery, strText, Translate(u"Information")))
            pResult = OpenPage(u"Burner", CWString(), pDropped);
        break;
    }
    case kNavRip: {
        CWString strText;
        strText.Format((strUnavailable +
                        Translate(u"Please ensure that a suitable CD/DVD drive is installed on this machine.\r\n") +
                        Translate(u"Also, make sure you are using a local library and are not in Party Mode."))
                           .GetString(),
                       ProductLabel(48));
        if (CommandAvailable(kCommandRipQuery, strText, Translate(u"Information")))
            pResult = OpenPage(u"Rip Disc", CWString(), pDropped);
        break;
    }
    case kNavPrintFileList:
        if (CommandAvailable(kCommandPrintFileList,
                             Translate(u"File list printing is currently unavailable.\r\n\r\n") +
                                 Translate(u"Please ensure that a file view is visible and that it is using 'Details' "
                                           u"for the 'List Style'."),
                             Translate(u"Information")))
            PostHVCommandArgs(kCommandPrintFileList);
        break;
    case kNavDevices:
        return NavigateDevices(entry, ppResult, pDropped);
    case kNavDevice: {
        const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
        // The device may have been disconnected since the list was filled; the click is then
        // ignored.
        if (!FindDevice(aDevices, entry.key))
            break;
        // From here on IsValid answers 0 for a device page, as its purpose is fulfilled.
        m_DeviceOpened = true;
        // The files go to the device here, so the page opened below is given none; passing them on
        // would hand them over twice.
        if (pDropped)
            GetNavigationDevices().HandleDrop(entry.key, *pDropped);
        // The device's id is part of the page name, not the parameter, so each device has a page
        // name of its own.
        pResult = OpenPage(u"Handheld\\" + entry.key, CWString(), nullptr);
        break;
    }
    case kNavDeviceActions: {
        const std::vector<SNavigationDevice> aDevices = GetNavigationDevices().GetHandhelds();
        if (!FindDevice(aDevices, entry.key))
            break;
        // Showing the actions again makes the device page valid once more.
        m_DeviceOpened = false;
        m_Entries.clear();
        // The caption replaces the device's display name, which the title already shows.
        AddEntry(CTwoStringRecord{kNavDevice, entry.key, 0, ProductLabel(49)}, false);
        // The camera page is told which device it is for.
        AddEntry(CTwoStringRecord{kNavCamera, entry.key, 0, CWString()}, false);
        ShowList(m_HomeTitle, entry);
        break;
    }
    case kNavBuildPlaylist:
        if (pDropped && pDropped->GetCount() > 0) {
            // PostNewPlaylist takes ownership of its array, while the dropped files belong to the
            // caller, so they are copied. An empty drop is treated like none and passes null.
            auto spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
            spFiles->Append(*pDropped);
            (void)PostNewPlaylist(std::move(spFiles));
        } else {
            (void)PostNewPlaylist(nullptr);
        }
        break;
    case kNavBuildSmartlist:
        PostHVCommandArgs(kCommandBuildSmartlist);
        break;
    case kNavPrintImages:
        PostHVCommandArgs(kCommandPrintImages);
        break;
    case kNavStatsOverview:
    case kNavStatsArtistAlbum:
    case kNavStatsAlbums:
    case kNavStatsRatings:
        // The four statistics kinds run from 18 to 21 and are stored as styles 0 to 3, so Rating
        // Breakdown writes 21 - 18 = 3. Their order in the enum must therefore be kept. The style
        // is written before the page opens.
        g_PreferencesKey.WriteInt(kStatisticsStyle, entry.kind - kNavStatsOverview);
        pResult = OpenPage(u"Stats", CWString(), pDropped);
        break;
    case kNavTag:
    case kNavTagInfo:
        // Both tag kinds lead to the same page.
        pResult = OpenPage(u"File Properties", CWString(), pDropped);
        break;
    case kNavCamera:
        pResult = OpenPage(u"Camera", entry.key, pDropped);
        break;
    case kNavEditPlayingNow:
        pResult = OpenPage(u"Playing Now", CWString(), pDropped);
        break;
    case kNavPlaylist:
        // The key, the playlist id in decimal, becomes the page's parameter.
        pResult = OpenPage(u"Playlist", entry.key, pDropped);
        break;
    case kNavImage:
        pResult = OpenPage(u"Image", CWString(), pDropped);
        break;
    case kNavFilePlaylists:
        pResult = OpenPage(u"Playlists", CWString(), pDropped);
        break;
    case kNavFileTypeInfo:
        pResult = OpenPage(u"Format", CWString(), pDropped);
        break;
    case kNavShoppingCart:
        pResult = OpenPage(u"Shopping Cart", CWString(), pDropped);
        break;
    case kNavShareToWeb:
        pResult = OpenPage(u"MyGal", CWString(), pDropped);
        break;
    case kNavConverter:
        pResult = OpenPage(u"Converter", CWString(), pDropped);
        break;
    default:
        // Plain text entries end here, as do unknown kinds: nothing is opened and the caller's
        // result pointer is not written.
        return 0;
    }
    // The result stays null for entries that only filled the list or sent a command, so a return
    // of 1 does not promise a pane.
    if (ppResult)
        *ppResult = pResult;
    return 1;
}

void CActionWindowPageNav::LayoutChildren(VXLayoutRect& /*area*/)
{
    // The list takes the whole client area, so the layout area passed in is not needed.
    if (m_List)
        m_List->SetWindowPosRect(VXWndRef(), GetClientRect(), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, true);
}

LRESULT CActionWindowPageNav::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    // Whether icons are shown depends on the current flavor, so it is read again after a skin
    // change. The base class still receives the command afterwards.
    if (static_cast<int>(wParam) == HVC_NOTIFY_SKIN_CHANGED)
        ApplyListPresentation();
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}

void RegisterNavigationPages()
{
    // The general page ignores the parameter at creation; a saved history reaches it through
    // SetParameter.
    SetActionWindowPageMaker(u"Navigation", [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(
            new CActionWindowPageNav(pane, CTwoStringRecord{kNavHome, CWString(), 0, CWString()}));
    });
    // Here the parameter is the device's id and becomes the key of the home entry, which the
    // title, IsValid and the device actions look up.
    SetActionWindowPageMaker(u"Navigation Device", [](CActionWindowPane& pane, const CWString& strParameter) {
        return VXWndPtr<CActionWindowPageBase>(
            new CActionWindowPageNav(pane, CTwoStringRecord{kNavDeviceActions, strParameter, 0, CWString()}));
    });
}
