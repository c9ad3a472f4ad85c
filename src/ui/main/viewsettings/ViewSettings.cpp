/*
 * Moves a view's settings between the place that stores them and a record the user interface can
 * edit. Loading a CViewSettings copies the scheme, the library layout values and one CListSettings
 * per list out of the place; editors change those copies, and Apply writes them back, gathering
 * change bits as it goes. The question about a locked scheme comes after the writing, so
 * discarding or saving elsewhere depends on the snapshot a Load with bKeepSnapshot took. The
 * start-up function connects list modes, media-mode handling and player zones to this code.
 */
#include "ui/main/viewsettings/ViewSettings.h"

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/MediaModeHelper.h"
#include "ui/main/viewsettings/ViewInfoListView.h"
#include "ui/main/viewsettings/ViewListModes.h"

namespace {

// The first five texts are keys of stored values, so a changed spelling no longer finds what was
// saved under the old one. The last three are button texts that go through Translate.
constexpr char16_t kColumns[] = u"Columns";
constexpr char16_t kSorting[] = u"Sorting";
constexpr char16_t kListMode[] = u"List Mode";
constexpr char16_t kGrouping[] = u"Grouping";
constexpr char16_t kLocked[] = u"Locked";
constexpr char16_t kSaveAsNew[] = u"Save As New View";
constexpr char16_t kOverwrite[] = u"Overwrite (not recommended)";
constexpr char16_t kDiscard[] = u"Discard Changes";
constexpr int kHVCUpdateViews = 34007;
constexpr intptr_t kUpdateTreeContents = 8;

// A library setting: its stored name, its record name and its default.
struct SLibrarySetting {
    const char16_t* m_pszStored;
    const char16_t* m_pszName;
    // Used only when there is no place to read from; a place's own view state is taken as it is.
    int m_nDefault;
};

// In the order they are written.
constexpr SLibrarySetting kLibrarySettings[] = {
    {u"Library View Show Fanned Thumbnails", u"Show Fanned Thumbnails", 1},
    {u"Library View Always Show Files At Bottom", u"Always Show Files At Bottom", 0},
    {u"Library View Show Navigation Alphabet", u"Show Alphabet", 0},
    {u"Library View Mode Index", u"Mode Index", 0},
    {u"Library View Pane Position", u"Pane Alignment", 3},
};

// Counting each token keeps the border between group and name unambiguous, so two different pairs
// cannot run together into one key.
CWString BagKey(const CWString& strGroup, const CWString& strName)
{
    CWString strKey;
    strKey.AppendCountedToken(strGroup.View());
    strKey.AppendCountedToken(strName.View());
    return strKey;
}

// A given bag wins outright: a value absent from it is not looked up in the place.
CWString ReadValue(const CHVViewInfo* pViewInfo, const CPropertyObject* pBag, const CWString& strGroup,
                   const CWString& strName)
{
    if (pBag)
        return pBag->GetString(BagKey(strGroup, strName));
    return pViewInfo ? pViewInfo->GetViewState(strGroup, strName) : CWString();
}

// Writes where the value differs; true when anything was written.
bool WriteValue(CHVViewInfo* pViewInfo, CPropertyObject* pBag, const CWString& strGroup, const CWString& strName,
                const CWString& strValue)
{
    bool bWritten = false;
    if (pBag) {
        const CWString strKey = BagKey(strGroup, strName);
        // An absent key is written even when the new value is empty, so after a save the bag holds
        // an entry for each value passed here.
        if (!pBag->HasProperty(strKey) || pBag->GetString(strKey) != strValue) {
            pBag->SetString(strKey, strValue);
            bWritten = true;
        }
    }
    if (pViewInfo && pViewInfo->GetViewState(strGroup, strName) != strValue) {
        (void)pViewInfo->SetViewState(strGroup, strName, strValue);
        bWritten = true;
    }
    return bWritten;
}

// The caller owns the result. The factory's array is preferred; without a factory, a database or a
// created array, a plain CFileColumnArray takes its place, possibly with a null database.
std::unique_ptr<CFileColumnArray> MakeColumnArray()
{
    CHVFactory* pFactory = GetFactory();
    HVDB* pDatabase = GetHVDB();
    if (pFactory && pDatabase) {
        if (CViewColumnArray* pColumns = pFactory->CreateListColumns(pDatabase))
            return std::unique_ptr<CFileColumnArray>(pColumns);
    }
    return std::make_unique<CFileColumnArray>(pDatabase);
}

CHVLibraryViewInfo* AsLibraryPlace(CHVViewInfo* pViewInfo)
{
    return pViewInfo && pViewInfo->GetKind() == eViewKindLibrary ? dynamic_cast<CHVLibraryViewInfo*>(pViewInfo)
                                                                 : nullptr;
}

// The scheme node the place ends at, or none.
CRefPtr<CBrowserScheme> EndSchemeOf(CHVViewInfo* pViewInfo)
{
    CHVLibraryViewInfo* pPlace = AsLibraryPlace(pViewInfo);
    if (!pPlace || !pPlace->EndsAtScheme())
        return {};
    // This is the live node, not a copy: writing to it changes the scheme itself, which is why
    // edits are made on m_spSchemeCopy.
    return pPlace->GetBrowserPath().GetSchemeNode();
}

} // namespace

// The level counts only for the grouping list: index 1 with level 2 gives "List (grouping) (level
// 2)", while index 0 with level 2 is still "List".
CWString GetListGroupName(int nListIndex, int nLevel)
{
    switch (nListIndex) {
    case kListSettingsGrouping:
        return nLevel >= 0 ? CWString::FormatNew(u"List (grouping) (level %d)", nLevel) : CWString(u"List (grouping)");
    case kListSettingsGroupingDetails:
        return u"List (grouping details)";
    default:
        return u"List";
    }
}

const CWStringArray& GetListSettingNames()
{
    // Built once on first use, so the returned reference stays valid. Columns and sorting are left
    // out because CListSettings loads and saves them as objects of their own.
    static const CWStringArray s_aNames = [] {
        CWStringArray aNames;
        for (const char16_t* pszName :
             {kListMode, kGrouping, u"Thumbnail Size X", u"Thumbnail Size Y", u"Thumbnail Spacing X",
              u"Thumbnail Spacing Y", u"Thumbnail Text", u"Show Stack Indicator"})
            aNames.Add(pszName);
        return aNames;
    }();
    return s_aNames;
}

// Maps in the opposite direction to storage: "Pane Alignment" gives "Library View Pane Position".
CWString GetLibrarySettingStoredName(const CWString& strName)
{
    for (const SLibrarySetting& setting : kLibrarySettings)
        if (strName == setting.m_pszName)
            return setting.m_pszStored;
    return {};
}

int GetDefaultListMode(const CMediaInfoArray& files)
{
    HVDB* pDatabase = files.GetDatabase();
    if (files.GetCount() == 0 || !pDatabase)
        return kListModeDetails;
    const bool bVideoThumbnails = GetProductDefinitionValue(u"/*/General/DefaultVideoThumbnails", 1) != 0;
    // Held across the whole scan, so the media types are read under one lock.
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        // A null entry gets an empty type and so ends the scan with details mode. Three images and
        // one video give thumbnails while the product value is 1, but details when it is 0.
        const CWString strType = pFile ? pFile->GetString(kFieldMediaType) : CWString();
        if (strType != u"Image" && !(bVideoThumbnails && strType == u"Video"))
            return kListModeDetails;
    }
    return kListModeThumbnails;
}

void NotifyViewSettingsChanged(int nFlags)
{
    HVCommand command;
    command.code = HVC_VIEW_SETTINGS_APPLIED;
    command.param = nFlags;
    command.target = -1;
    command.visibleOnly = 1;
    (void)SendHVCommand(command);
}

void InstallViewSettings()
{
    InstallLibraryViewInfo();
    InstallMediaModeHelper();
    SetPlaceListViewMaker([](CHVViewInfo& viewInfo) -> std::unique_ptr<IFileListView> {
        return std::make_unique<CViewInfoListView>(viewInfo);
    });
    // Static because its address is handed over and must stay valid after this function returns.
    static CViewListModes s_listModes;
    SetFileListModeServices(&s_listModes);
    // An empty play request takes the current view's files; a media-mode view keeps one kind.
    SPlayerZoneServices zoneServices;
    zoneServices.fnGetViewFileCount = &GetCurrentViewFileCount;
    zoneServices.fnGetViewFiles = [](CMediaInfoArray& out) { out.Append(GetCurrentViewFiles()); };
    zoneServices.fnIsMediaModeView = [] { return CHVMediaModeHelper::IsMediaModeView(GetCurrentViewInfo(), -1) != 0; };
    AddPlayerZoneServices(std::move(zoneServices));
}

// ---- CListSettings

CListSettings::CListSettings(int nListIndex) : m_nListIndex(nListIndex)
{
}

CListSettings::~CListSettings() = default;

// Drops everything held before, so pointers from GetColumns or GetSort are invalid afterwards.
// Without files the default mode is details until SetDefaultListMode is called.
void CListSettings::Load(const CHVViewInfo* pViewInfo, const CPropertyObject* pBag, const CMediaInfoArray* pFiles)
{
    m_spColumns.reset();
    m_spSort.reset();
    m_strDefaultSort.Empty();
    m_nDefaultListMode = kListModeDetails;
    m_values.RemoveAll();
    const CWString strGroup = GetListGroupName(m_nListIndex);
    m_spColumns = MakeColumnArray();
    (void)m_spColumns->LoadFromString(ReadValue(pViewInfo, pBag, strGroup, kColumns));
    m_spSort = std::make_unique<CSortInfo>(GetHVDB());
    (void)m_spSort->LoadFromString(ReadValue(pViewInfo, pBag, strGroup, kSorting));
    // The default sort comes from the place even when a bag supplies the current sort.
    if (pViewInfo)
        m_strDefaultSort = pViewInfo->GetViewStateOrDefault(strGroup, kSorting);
    if (pFiles)
        m_nDefaultListMode = ::GetDefaultListMode(*pFiles);
    for (const CWString& strName : GetListSettingNames())
        m_values.SetString(strName, ReadValue(pViewInfo, pBag, strGroup, strName));
}

void CListSettings::Save(CHVViewInfo* pViewInfo, CPropertyObject* pBag, int& nChanged) const
{
    const CWString strGroup = GetListGroupName(m_nListIndex);
    // An empty column list is never written, so the columns already stored remain. The sort below
    // has no such guard: an empty one replaces the stored sort.
    if (m_spColumns && m_spColumns->GetColumnCount() > 0 &&
        WriteValue(pViewInfo, pBag, strGroup, kColumns, m_spColumns->SaveToString()))
        nChanged |= kViewSettingsColumns;
    if (m_spSort && WriteValue(pViewInfo, pBag, strGroup, kSorting, m_spSort->SaveToString()))
        nChanged |= kViewSettingsSorting;
    for (const CWString& strName : GetListSettingNames()) {
        if (WriteValue(pViewInfo, pBag, strGroup, strName, m_values.GetString(strName)))
            nChanged |= kViewSettingsListValues;
    }
}

int CListSettings::GetListMode() const
{
    const int nMode = ParseLeadingInt(m_values.GetString(kListMode).View());
    return nMode == kListModeDefault ? m_nDefaultListMode : nMode;
}

void CListSettings::SetListMode(int nMode)
{
    // Storing 0 for the default lets the list follow it later. With a default of 2, choosing 2
    // stores "0" and choosing 1 stores "1"; if the default then becomes 1, the first list shows
    // mode 1 too.
    m_values.SetString(kListMode, CWString::FormatNew(u"%d", nMode == m_nDefaultListMode ? kListModeDefault : nMode));
}

void CListSettings::SetSortText(const CWString& strSortText)
{
    if (!m_spSort)
        m_spSort = std::make_unique<CSortInfo>(GetHVDB());
    (void)m_spSort->LoadFromString(strSortText);
}

// Takes ownership and destroys the previous array. After a null, Save skips the columns.
void CListSettings::SetColumns(std::unique_ptr<CFileColumnArray> spColumns)
{
    m_spColumns = std::move(spColumns);
}

CWString GetSortByLabel(const CListSettings& list)
{
    if (list.GetListIndex() == kListSettingsFiles) {
        CViewGrouping grouping;
        if (grouping.LoadFromText(list.GetValue(kGrouping)) && grouping.m_strGroupingExpression.IsNotEmpty())
            return u"Sort Inside Groups By";
    }
    return u"Sort By";
}

// ---- Library settings

void LoadLibrarySettings(CPropertyObject& settings, const CHVViewInfo* pViewInfo)
{
    // Reads under the stored name but keeps the value under the record name, which is the one
    // editors and SaveLibrarySettings use.
    for (const SLibrarySetting& setting : kLibrarySettings) {
        const int nValue = pViewInfo
                               ? ParseLeadingInt(pViewInfo->GetViewState(kLibraryViewGroup, setting.m_pszStored).View())
                               : setting.m_nDefault;
        settings.SetInt(setting.m_pszName, nValue);
    }
}

int SaveLibrarySettings(CHVViewInfo* pViewInfo, const CPropertyObject& settings)
{
    if (!pViewInfo)
        return 0;
    // Compares numbers after parsing, not the stored texts. If only "Pane Alignment" goes from 3
    // to 1, all five values are written.
    CPropertyObject stored;
    LoadLibrarySettings(stored, pViewInfo);
    bool bSame = true;
    for (const SLibrarySetting& setting : kLibrarySettings)
        bSame = bSame && stored.GetInt(setting.m_pszName) == settings.GetInt(setting.m_pszName);
    if (bSame)
        return 0;
    for (const SLibrarySetting& setting : kLibrarySettings)
        (void)pViewInfo->SetViewState(kLibraryViewGroup, setting.m_pszStored,
                                      CWString::FormatNew(u"%d", settings.GetInt(setting.m_pszName)));
    return 1;
}

// ---- CViewSettings

CViewSettings::CViewSettings()
{
    Reset();
}

CViewSettings::~CViewSettings() = default;

void CViewSettings::Reset()
{
    m_pViewInfo = nullptr;
    m_nMediaTypes = 0;
    m_nChangedFlags = 0;
    m_spSchemeNode = {};
    m_bHasScheme = false;
    // Made even without a scheme, so the copy is never null inside the class; m_bHasScheme tells
    // whether it holds anything.
    m_spSchemeCopy = MakeRef<CBrowserScheme>(GetHVDB());
    LoadLibrarySettings(m_librarySettings, nullptr);
    m_lists.clear();
    m_strName.Empty();
    m_strDescription.Empty();
    m_spSnapshot.reset();
}

bool CViewSettings::IsLibraryPlace(const CHVViewInfo* pViewInfo)
{
    return pViewInfo && pViewInfo->GetKind() == eViewKindLibrary;
}

CListSettings& CViewSettings::GetListSettings(int nListIndex)
{
    // Creates a missing list on demand, without loading it. The reference survives the adding of
    // other lists, but not Reset, which every load runs.
    std::unique_ptr<CListSettings>& spList = m_lists[nListIndex];
    if (!spList)
        spList = std::make_unique<CListSettings>(nListIndex);
    return *spList;
}

void CViewSettings::Load(CHVViewInfo* pViewInfo, bool bKeepSnapshot)
{
    // The files are fetched once and serve both the record and its snapshot.
    CMediaInfoArray files(GetHVDB());
    if (pViewInfo)
        pViewInfo->GetAllFiles(files);
    LoadWithFiles(pViewInfo, files);
    if (bKeepSnapshot) {
        m_spSnapshot = std::make_unique<CViewSettings>();
        // Calling LoadWithFiles rather than Load keeps the snapshot from having a snapshot of its
        // own.
        m_spSnapshot->LoadWithFiles(pViewInfo, files);
    }
}

void CViewSettings::Reload()
{
    // Taken out first because Load runs Reset, which would destroy it.
    std::unique_ptr<CViewSettings> spSnapshot = std::move(m_spSnapshot);
    CHVViewInfo* pViewInfo = m_pViewInfo;
    Load(pViewInfo, false);
    m_spSnapshot = std::move(spSnapshot);
}

void CViewSettings::LoadWithFiles(CHVViewInfo* pViewInfo, const CMediaInfoArray& files)
{
    Reset();
    m_pViewInfo = pViewInfo;
    m_nMediaTypes = files.GetMediaTypeMask();
    if (CRefPtr<CBrowserScheme> spNode = EndSchemeOf(pViewInfo)) {
        m_spSchemeNode = spNode;
        m_spSchemeCopy->CopyFrom(*spNode, true, true);
        m_bHasScheme = true;
    }
    const bool bLibrary = IsLibraryPlace(pViewInfo);
    if (bLibrary)
        LoadLibrarySettings(m_librarySettings, pViewInfo);
    // One scan of the files serves every list.
    const int nDefaultListMode = ::GetDefaultListMode(files);
    for (int nList = kListSettingsFiles; nList <= (bLibrary ? kListSettingsGroupingDetails : kListSettingsFiles);
         ++nList) {
        CListSettings& list = GetListSettings(nList);
        list.Load(pViewInfo, nullptr, nullptr);
        // Must follow Load, which sets the default mode back to details.
        list.SetDefaultListMode(nDefaultListMode);
    }
}

int CViewSettings::ApplyScheme(CHVViewInfo& viewInfo)
{
    CRefPtr<CBrowserScheme> spTarget = EndSchemeOf(&viewInfo);
    if (!spTarget || !m_bHasScheme)
        return 0;
    // The shortcut holds only for the place the record was loaded from; any other target gets the
    // copy without a comparison.
    if (&viewInfo == m_pViewInfo && spTarget->IsEqual(*m_spSchemeCopy))
        return 0;
    spTarget->CopyFrom(*m_spSchemeCopy, false, false);
    if (CBrowserDB* pSchemes = GetCurrentBSDB())
        pSchemes->SetDirty(true);
    return kViewSettingsScheme;
}

int CViewSettings::Apply(CHVViewInfo* pViewInfo, bool bNotify, bool bCheckLock)
{
    if (!pViewInfo)
        return 1;
    int nChanged = 0;
    const bool bLibrary = IsLibraryPlace(pViewInfo);
    if (bLibrary) {
        nChanged |= ApplyScheme(*pViewInfo);
        if (SaveLibrarySettings(pViewInfo, m_librarySettings))
            nChanged |= kViewSettingsLibrary;
    }
    for (int nList = kListSettingsFiles; nList <= (bLibrary ? kListSettingsGroupingDetails : kListSettingsFiles);
         ++nList)
        GetListSettings(nList).Save(pViewInfo, nullptr, nChanged);
    // Bits add up over calls until Reset. If one Apply without the lock check writes columns
    // (0x02), a later one with the check still asks, even if it writes nothing itself.
    m_nChangedFlags |= nChanged;

    const CRefPtr<CBrowserScheme> spTarget = EndSchemeOf(pViewInfo);
    // By now the changes are already in the place. Overwriting therefore needs no more work, while
    // the other two answers must first put the snapshot back.
    if (bCheckLock && m_nChangedFlags != 0 && spTarget && spTarget->GetProperties().GetInt(kLocked, 0) != 0) {
        switch (AskLockedView()) {
        case 2:
            RestoreSnapshot(bNotify, pViewInfo);
            return 1;
        case 0:
            SaveAsNewView(bNotify);
            return 1;
        default:
            break;
        }
    }
    // Announces only what this call wrote: columns and sorting together give 0x06.
    if (bNotify && nChanged != 0)
        NotifyViewSettingsChanged(nChanged);
    return 1;
}

int CViewSettings::RestoreSnapshot(bool bNotify, CHVViewInfo* pViewInfo)
{
    if (!m_spSnapshot)
        return 0;
    // The lock check is off, or restoring a locked view would ask again. The snapshot is kept and
    // can be applied another time.
    return m_spSnapshot->Apply(pViewInfo, bNotify, false);
}

int CViewSettings::AskLockedView()
{
    SMessageBoxRequest request;
    request.m_strCaption = Translate(u"Locked View").View();
    request.m_strText = (Translate(u"You are attempting to edit a locked view.\r\n\r\n") +
                         Translate(u"It is recommended that you save the changes to a new view.  This way the original "
                                   u"view will be preserved.\r\n\r\n") +
                         Translate(u"How would you like to proceed?"))
                            .View();
    // The position of a button is the number returned, and Apply's switch relies on this order.
    const CWString astrButtons[] = {Translate(kSaveAsNew), Translate(kOverwrite), Translate(kDiscard)};
    for (const CWString& strButton : astrButtons)
        request.m_astrButtons.emplace_back(strButton.View());
    request.m_strDefaultButton = astrButtons[0].View();
    request.m_strCancelButton = astrButtons[2].View();
    const CWString strAnswer = ShowCustomMessageBox(request);
    for (int i = 0; i < 3; ++i) {
        if (strAnswer == astrButtons[i])
            return i;
    }
    // An answer that matches no button counts as discarding.
    return 2;
}

void CViewSettings::SaveAsNewView(bool bNotify)
{
    CHVViewInfo* pLockedPlace = m_pViewInfo;
    // Returns the locked place to its stored state, silently. The edits survive in this record and
    // are written to the new view further down.
    RestoreSnapshot(false, pLockedPlace);
    CHVLibraryViewInfo* pPlace = AsLibraryPlace(pLockedPlace);
    CBrowserDB* pSchemes = GetCurrentBSDB();
    if (!pPlace || !m_spSchemeNode || !pSchemes)
        return;
    auto spNew = MakeRef<CBrowserScheme>(GetHVDB());
    spNew->CopyFrom(*m_spSchemeNode, true, false);
    spNew->SetName(m_spSchemeNode->GetName() + Translate(u" Copy"));
    // A copy of the library root or a built-in node goes beneath that node; otherwise it becomes a
    // sibling of the original.
    const int nParentID = pPlace->IsLibraryRootOrBuiltIn(1) ? m_spSchemeNode->GetID() : m_spSchemeNode->GetParentID();
    const int nNewID = pSchemes->AddScheme(nParentID, spNew);
    (void)SendHVCommandArgs(kHVCUpdateViews, kUpdateTreeContents);
    CHVLibraryViewInfo newPlace(nNewID);
    if (CHVViewTab* pTab = GetActiveViewTab())
        (void)CHVViewTabView::Of(*pTab).ShowViewInfo(newPlace, 0, false);
    // The new place differs from the bound one, so the edited scheme copy is always carried over.
    // The record itself stays bound to the locked place.
    Apply(&newPlace, bNotify, false);
    // Cleared last, after both copies of the scheme, so that a lock flag carried over by either
    // does not stay on the new view.
    if (CRefPtr<CBrowserScheme> spAdded = pSchemes->GetScheme(nNewID))
        spAdded->GetProperties().SetInt(kLocked, 0);
}
