/*
 * Makes a place in the library's tree of view schemes into a view information: its names, files,
 * view state, drops, renaming, deletion, menu and selection. Nearly all of it is answered from
 * m_spPath, whose chain runs from the library root through schemes to category values, and
 * EndsAtScheme and EndsAtValue decide which meaning an action has. A drop is offered by
 * GetDropChoices, confirmed by ConfirmDrop and carried out by Drop, which works on schemes or on
 * the dropped files. InstallLibraryViewInfo must run before library places can be made by kind or
 * the file view can ask about them.
 */
#include "ui/main/viewsettings/LibraryViewInfo.h"

#include <vector>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/RefCounted.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibrarySearchShows.h"
#include "ui/main/viewsettings/ListEditors.h"

namespace {

// Scheme property, on by default. When it is 0, GetSelectionTarget passes a selection of the
// scheme on to one of its children.
constexpr char16_t kAllowTreeSelect[] = u"Allow Tree Select";
// Property written on a parent scheme: the id of the child that was selected last.
constexpr char16_t kLastSelectedChild[] = u"Last Selected Child ID";
constexpr char16_t kActionMove[] = u"Move";
constexpr char16_t kActionCopy[] = u"Copy";
constexpr int kRootViewText = 7;
constexpr int kFirstTooltipText = 41;
constexpr int kTooltipCount = 3;
constexpr int kBuiltInSchemeCount = 4;
constexpr uint32_t kDropClearedFlags = 0x110;
constexpr int kCodeDelete = 21004;
constexpr int kCodeRename = 21005;
constexpr int kCodeEditScheme = 23000;
constexpr int kCodeSchemeCommand = 25000;
constexpr int kCodeShowInNewTab = 25001;
constexpr int kCodeViewOptions = 26009;

struct SImageType {
    int m_nType;
    const char16_t* m_pszIcon;
    const char16_t* m_pszColumns;
};

constexpr SImageType kImageTypes[] = {
    {1, u"BrowserSchemeGroup", u"Default"},
    {2, u"MediaTypeAudio", u"Media Type: Audio"},
    {3, u"MediaTypeImage", u"Media Type: Image"},
    {4, u"MediaTypeVideo", u"Media Type: Video"},
    {5, u"Album", u"Default"},
    {6, u"Folder", u"Media Type: Data"},
    {7, u"TVTuner", u"Media Type: TV Channels"},
};

// Null for a type without a row, including the 0 of a scheme with no image type and the -1 of a
// place with no scheme; the two callers then use their general names.
const SImageType* FindImageType(int nImageType)
{
    for (const SImageType& row : kImageTypes) {
        if (row.m_nType == nImageType)
            return &row;
    }
    return nullptr;
}

bool IsSchemeItem(const CBrowserCategoryValue* pValue)
{
    // The scheme bit must be set and the category level bit clear, so an item that carries both
    // counts as a value and not as a scheme.
    return (pValue->m_nOwner & (kOwnerScheme | kOwnerCategoryLevel)) == kOwnerScheme;
}

CViewStatePathItem MakeKey(const CWString& strName, int nInherit, int nType, int nID)
{
    return CViewStatePathItem{strName, nInherit, nType, nID};
}

CHVLibraryViewInfo* AsLibraryViewInfo(CHVViewInfo* pViewInfo)
{
    return pViewInfo && pViewInfo->GetKind() == eViewKindLibrary ? dynamic_cast<CHVLibraryViewInfo*>(pViewInfo)
                                                                 : nullptr;
}

// A scheme and its descendants as they are before a copy adds anything, so that a copy under
// the scheme itself stops where the original tree ended.
struct SSchemeCopy {
    CRefPtr<CBrowserScheme> m_spScheme;
    std::vector<SSchemeCopy> m_aChildren;
};

// Reads the whole subtree into memory, children in their sorted order, and changes nothing. Child
// ids that no longer lead to a scheme are left out.
SSchemeCopy SnapshotScheme(CBrowserDB& schemes, const CRefPtr<CBrowserScheme>& spScheme)
{
    SSchemeCopy copy{spScheme, {}};
    CDynArray<int> anChildren;
    schemes.GetSortedChildIDs(spScheme->GetID(), false, anChildren);
    for (const int nChild : anChildren) {
        if (CRefPtr<CBrowserScheme> spChild = schemes.GetScheme(nChild))
            copy.m_aChildren.push_back(SnapshotScheme(schemes, spChild));
    }
    return copy;
}

void AddSchemeCopy(CBrowserDB& schemes, const SSchemeCopy& source, int nParentID)
{
    auto spCopy = MakeRef<CBrowserScheme>(schemes.GetDatabase());
    spCopy->CopyFrom(*source.m_spScheme, true, false);
    // The parent is added first because its new id is where the children go. Copying A, which has
    // child B, under A itself adds one new A with one new B; the new A isn't in the snapshot, so
    // the copying ends there.
    const int nID = schemes.AddScheme(nParentID, spCopy);
    for (const SSchemeCopy& child : source.m_aChildren)
        AddSchemeCopy(schemes, child, nID);
}

CWString JoinLevelSteps(const CLevelRecord& record, char16_t chSeparator)
{
    return record.m_aSteps.JoinWithChar(chSeparator);
}

} // namespace

CWString GetImageTypeColumnPreset(int nImageType)
{
    const SImageType* pRow = FindImageType(nImageType);
    return pRow ? pRow->m_pszColumns : u"Default";
}

CWString GetImageTypeIconName(int nImageType)
{
    const SImageType* pRow = FindImageType(nImageType);
    return pRow ? pRow->m_pszIcon : u"BrowserScheme";
}

// ---- Construction and text form

CHVLibraryViewInfo::CHVLibraryViewInfo() : CHVViewInfo(eViewKindLibrary)
{
}

CHVLibraryViewInfo::CHVLibraryViewInfo(int nSchemeID) : CHVViewInfo(eViewKindLibrary)
{
    // Without a database the path stays null. The depth is then 0 and the image type -1, which
    // gives the icon "BrowserScheme".
    if (HVDB* pDatabase = GetHVDB())
        m_spPath = std::make_unique<CBrowserPath>(pDatabase, nSchemeID, 0);
    m_strIconName = GetDepth() == 1 ? CWString(u"Library") : GetImageTypeIconName(GetImageType());
}

CHVLibraryViewInfo::CHVLibraryViewInfo(const CBrowserPath& path, const CWString& strIconName)
    : CHVViewInfo(eViewKindLibrary), m_spPath(std::make_unique<CBrowserPath>(path)), m_strIconName(strIconName)
{
}

CHVLibraryViewInfo::~CHVLibraryViewInfo()
{
    m_spPath.reset();
}

void CHVLibraryViewInfo::SaveExtraText(CWString& strOut) const
{
    CWStringArray aNames;
    if (m_spPath)
        m_spPath->GetNames(aNames, false);
    // Count, names, icon: LoadExtraText reads them back in this same order. A place without a path
    // writes a count of 0 and still writes its icon.
    strOut.AppendCountedInt(aNames.GetCount());
    for (const CWString& strName : aNames)
        strOut.AppendCountedToken(strName.View());
    strOut.AppendCountedToken(m_strIconName.View());
}

void CHVLibraryViewInfo::LoadExtraText(const CWString& strText, int& nPos)
{
    const int nCount = strText.ReadCountedInt(nPos, 0);
    CWStringArray aNames;
    for (int i = 0; i < nCount; ++i)
        aNames.Add(strText.ReadCountedToken(nPos));
    // Read whether or not a path can be built, so that nPos ends up behind this place's text.
    m_strIconName = strText.ReadCountedToken(nPos);
    // The first name is the root's, which the path recognises by the product's root text
    // whatever the library called it when the text was written.
    if (!aNames.IsEmpty()) {
        const CWString strRoot = GetProductText(kRootViewText);
        // With no root text the first name is dropped rather than replaced, and the path is built
        // from the names below it.
        if (strRoot.IsEmpty())
            aNames.RemoveAt(0);
        else
            aNames[0] = strRoot;
    }
    m_spPath.reset();
    if (HVDB* pDatabase = GetHVDB())
        m_spPath = std::make_unique<CBrowserPath>(pDatabase, aNames, false, 0);
}

std::unique_ptr<CHVViewInfo> CHVLibraryViewInfo::Clone() const
{
    // Without a path there is nothing to copy, so callers have to expect null; GoHistory checks
    // for it, and PurgeHistory drops a history entry whose clone came out null.
    if (!m_spPath)
        return nullptr;
    auto spClone = std::make_unique<CHVLibraryViewInfo>(*m_spPath, m_strIconName);
    spClone->CopyFrom(*this);
    return spClone;
}

// ---- Facts of the place

CRefPtr<CBrowserScheme> CHVLibraryViewInfo::GetSchemeNode() const
{
    return m_spPath ? m_spPath->GetSchemeNode() : CRefPtr<CBrowserScheme>();
}

int CHVLibraryViewInfo::GetSchemeInt(const char16_t* pszName, int nDefault) const
{
    const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    // The default serves both for a missing scheme and for a property that isn't set.
    return spScheme ? spScheme->GetProperties().GetInt(pszName, nDefault) : nDefault;
}

int CHVLibraryViewInfo::GetDepth() const
{
    // 0 without a path, 1 for the library root alone, 2 or more for a place below it. A depth
    // above 0 thus also proves that m_spPath is set, which EndsAtScheme and EndsAtValue rely on.
    return m_spPath ? m_spPath->GetChain().GetCount() : 0;
}

int CHVLibraryViewInfo::GetImageType() const
{
    const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    // -1 means that there is no scheme, 0 that the scheme has no image type set.
    return spScheme ? spScheme->GetProperties().GetInt(kSchemeImageType, 0) : -1;
}

bool CHVLibraryViewInfo::EndsAtScheme() const
{
    const int nDepth = GetDepth();
    return nDepth > 0 && IsSchemeItem(m_spPath->GetChain().GetAt(nDepth - 1));
}

int CHVLibraryViewInfo::GetTopMediaMode() const
{
    CBrowserDB* pSchemes = m_spPath->GetBSDB();
    const CBrowserCategoryValueArray& aChain = m_spPath->GetChain();
    // Goes from the root downwards, so the built-in scheme nearest the root decides, however deep
    // the place lies under it.
    for (int i = 0; pSchemes && i < aChain.GetCount(); ++i) {
        const CBrowserCategoryValue* pItem = aChain.GetAt(i);
        if (!IsSchemeItem(pItem))
            continue;
        // For a scheme item the low bits of the owner hold the scheme's id.
        const int nID = static_cast<int>(pItem->m_nOwner & kOwnerIndexMask);
        // An id of 0 is excluded because it names no scheme and could otherwise match a mode that
        // has none. Mode 0 is also the answer when no built-in scheme is found.
        for (int nMode = 0; nMode < kBuiltInSchemeCount; ++nMode)
            if (nID != 0 && pSchemes->GetMediaTypeSchemeID(false, nMode) == nID)
                return nMode;
    }
    return 0;
}

bool CHVLibraryViewInfo::EndsAtValue() const
{
    const int nDepth = GetDepth();
    // The category level bit alone decides here, the same bit that keeps an item from counting as
    // a scheme, so a place never ends at both.
    return nDepth > 0 && (m_spPath->GetChain().GetAt(nDepth - 1)->m_nOwner & kOwnerCategoryLevel) != 0;
}

bool CHVLibraryViewInfo::IsBuiltInTopScheme(int nIndex) const
{
    if (!EndsAtScheme())
        return false;
    const int nID = m_spPath->GetSchemeNodeID();
    CBrowserDB* pSchemes = m_spPath->GetBSDB();
    // With -1 any of the four built-in schemes will do; otherwise just the one at nIndex is
    // compared.
    for (int i = 0; i < kBuiltInSchemeCount; ++i) {
        if ((nIndex == -1 || nIndex == i) && nID != 0 && pSchemes->GetMediaTypeSchemeID(false, i) == nID)
            return true;
    }
    return false;
}

bool CHVLibraryViewInfo::IsLibraryRootOrBuiltIn(int nFlag) const
{
    return nFlag == 0 ? GetDepth() == 1 : IsBuiltInTopScheme(-1);
}

int CHVLibraryViewInfo::IsValid() const
{
    // The library root alone doesn't count as a valid place, so PurgeHistory drops it from a tab's
    // history.
    if (GetDepth() <= 1)
        return 0;
    // A path whose scheme can no longer be found is invalid, which is how places of a removed
    // scheme leave the history.
    return GetSchemeNode() ? 1 : 0;
}

// ---- Names and view

CWString CHVLibraryViewInfo::GetDisplayName() const
{
    return m_spPath ? m_spPath->GetLastName(true) : CWString();
}

CWString CHVLibraryViewInfo::GetTooltip() const
{
    // Three of the four built-in schemes have a tooltip, with texts 41, 42 and 43 for indexes 0, 1
    // and 2; other places get an empty one.
    for (int i = 0; i < kTooltipCount; ++i) {
        if (IsBuiltInTopScheme(i))
            return GetProductText(kFirstTooltipText + i);
    }
    return {};
}

std::unique_ptr<CHVViewContent> CHVLibraryViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateLibraryViewContent(refParent, nParam, *this);
}

int CHVLibraryViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int)
{
    files.Clear();
    if (!m_spPath)
        return 0;
    // Declared outside the if because pSort may point to it until GetFiles is done.
    CSortInfo viewSort(GetHVDB());
    if (!pSort) {
        GetViewSort(viewSort);
        pSort = &viewSort;
    }
    (void)m_spPath->GetFiles(files, pSort, true);
    return files.GetCount();
}

// ---- View state

int CHVLibraryViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    // Still answers 1, with an empty chain, when the place has no scheme.
    if (!spScheme)
        return 1;
    CBrowserDB* pSchemes = m_spPath->GetBSDB();
    // Root first: the schemes from the top down to the node, then the place itself.
    CViewStatePath aSchemes;
    CRefPtr<CBrowserScheme> spLevel = spScheme;
    // The depth limits the climb: a scheme at depth 2 adds at most three keys, itself and two
    // levels above it. A parent that can't be found ends it sooner.
    for (int nLeft = pSchemes->GetDepth(spScheme->GetID()); spLevel && nLeft >= 0; --nLeft) {
        aSchemes.Add(MakeKey(CWString::FormatNew(u"%d\\%d", GetKind(), spLevel->GetID()), 1, VIEW_STATE_ITEM_SCHEME,
                             spLevel->GetID()));
        spLevel = pSchemes->GetScheme(spLevel->GetParentID());
    }
    // The climb collected the schemes from the bottom up, and the chain wants the top one first.
    for (int i = aSchemes.GetCount() - 1; i >= 0; --i)
        aChain.Add(aSchemes.GetAt(i));
    CWStringArray aNames;
    m_spPath->GetNames(aNames, false);
    // The names make this key differ between places under one scheme. For scheme 12 under scheme
    // 5, with the names Library and Artist and K as the kind's number, the chain is K\5, K\12,
    // K\12\Library\Artist. The scheme keys are marked to inherit, this one is not.
    aChain.Add(MakeKey(CWString::FormatNew(u"%d\\%d\\%s", GetKind(), spScheme->GetID(), aNames.JoinWithChar(u'\\')), 0,
                       VIEW_STATE_ITEM_NODE, 0));
    return 1;
}

int CHVLibraryViewInfo::GetChildViewStateKeys(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    if (!spScheme)
        return 0;
    CDynArray<int> anChildren;
    m_spPath->GetBSDB()->GetSortedChildIDs(spScheme->GetID(), false, anChildren);
    for (const int nChild : anChildren)
        aChain.Add(MakeKey(CWString::FormatNew(u"%d\\%d", GetKind(), nChild), 1, VIEW_STATE_ITEM_SCHEME, nChild));
    // Unlike GetViewStateKey, an empty chain gives 0 here.
    return aChain.GetCount() > 0 ? 1 : 0;
}

CWString CHVLibraryViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    if (strName.CompareNoCase(u"Sorting") == 0) {
        CSortInfo sort(GetHVDB());
        sort.SetInt(kSortDefault, 1);
        return sort.SaveToString();
    }
    if (strName.CompareNoCase(u"Grouping") == 0) {
        const int nImageType = GetImageType();
        // Image types 2 and 3 have a grouping preset of their own; other types take the base
        // class's default.
        if (nImageType != 2 && nImageType != 3)
            return CHVViewInfo::GetViewStateDefault(strType, strName);
        CViewGrouping grouping;
        if (nImageType == 2)
            grouping.SetAlbumPreset();
        else
            grouping.SetAlbumByDatePreset();
        return grouping.SaveToText();
    }
    if (strName.CompareNoCase(u"Columns") == 0) {
        CHVFactory* pFactory = GetFactory();
        HVDB* pDatabase = GetHVDB();
        std::unique_ptr<CViewColumnArray> spColumns(pFactory && pDatabase ? pFactory->CreateListColumns(pDatabase)
                                                                          : nullptr);
        if (!spColumns)
            return {};
        spColumns->BuildColumns(GetImageTypeColumnPreset(GetImageType()), false, 0);
        // The default columns depend on the grouping in use: when its expression isn't empty, the
        // thumbnail column is set from it after the preset is built, since BuildColumns has to
        // supply the columns first.
        CViewGrouping grouping;
        (void)grouping.LoadFromText(GetViewState(strType, u"Grouping"));
        if (grouping.m_strGroupingExpression.IsNotEmpty())
            SetThumbnailColumn(grouping.m_strGroupingExpression, *spColumns);
        return spColumns->SaveToString();
    }
    return CHVViewInfo::GetViewStateDefault(strType, strName);
}

// ---- Drops

int CHVLibraryViewInfo::GetDropChoices(CTransferData& data)
{
    data.ClearActions();
    const auto& aItems = data.GetTreeItems();
    if (!aItems.empty()) {
        // The first dragged item alone decides what is offered.
        const CHVLibraryViewInfo* pDragged = AsLibraryViewInfo(aItems.front().get());
        // A depth above 1 keeps the library root from being offered as a dragged scheme.
        if (pDragged && pDragged->GetDepth() > 1 && pDragged->EndsAtScheme()) {
            data.AddAction(kActionMove, kDropEffectMove);
            data.AddAction(kActionCopy, kDropEffectCopy);
            return 1;
        }
    }
    // Reached when no scheme is dragged; files can be copied onto the place but not moved.
    if (data.HasFilesToDrop())
        data.AddAction(kActionCopy, kDropEffectCopy);
    return 1;
}

int CHVLibraryViewInfo::ConfirmDrop(CTransferData& data)
{
    // Nothing to ask for a scheme, which changes no file, or for files that Drop will turn down
    // anyway.
    if (DraggedScheme(data) || !TakesDroppedFiles(data))
        return 1;
    std::vector<CBrowserCategory*> apCategories;
    CWStringArray aFields;
    CWStringArray aValues;
    CollectDropValues(apCategories, aFields, aValues);
    // The question comes up when at least one category would give the files a value. 1 means that
    // the drop may go on.
    return apCategories.empty() || ConfirmTrackDataChange(aFields, aValues) ? 1 : 0;
}

int CHVLibraryViewInfo::Drop(CTransferData& data)
{
    // A dragged scheme comes before any files in the same data.
    if (CHVLibraryViewInfo* pDragged = DraggedScheme(data))
        return DropScheme(data, *pDragged);
    if (!TakesDroppedFiles(data))
        return 0;
    // A query just asks whether the drop would be taken, so it has to answer before anything is
    // changed.
    return data.m_bQuery ? 1 : DropFiles(data);
}

CHVLibraryViewInfo* CHVLibraryViewInfo::DraggedScheme(const CTransferData& data) const
{
    const auto& aItems = data.GetTreeItems();
    CHVLibraryViewInfo* pDragged = aItems.empty() ? nullptr : AsLibraryViewInfo(aItems.front().get());
    // Both ends must be schemes. A scheme dragged onto a value gives null, and Drop then looks at
    // the data for files instead.
    return pDragged && pDragged->EndsAtScheme() && EndsAtScheme() ? pDragged : nullptr;
}

bool CHVLibraryViewInfo::TakesDroppedFiles(CTransferData& data) const
{
    CHVFlavor* pFlavor = GetFlavor();
    if (!data.HasFilesToDrop() || !pFlavor || !pFlavor->ApplyDropToViewScheme())
        return false;
    const CBrowserCategory* pCurrent = m_spPath->GetCurrentCategory();
    // A place without a current category sets no value there, so nothing needs to be editable;
    // otherwise the category has to allow editing.
    return !pCurrent || pCurrent->CanEdit(nullptr, false);
}

void CHVLibraryViewInfo::CollectDropValues(std::vector<CBrowserCategory*>& apCategories, CWStringArray& aFields,
                                           CWStringArray& aValues) const
{
    CRefPtr<CBrowserScheme> spScheme;
    CLevelRecordArray aRecords;
    (void)m_spPath->Locate(&spScheme, nullptr, nullptr, &aRecords);
    // The three arrays are filled together, so index i means the same level in each. The loop
    // stops at the first level without a category, which keeps them equally long.
    for (int i = 0; spScheme && i < aRecords.GetCount(); ++i) {
        CBrowserCategory* pCategory = spScheme->GetCategory(i);
        if (!pCategory)
            break;
        apCategories.push_back(pCategory);
        // A value made of several steps becomes one text: the steps Rock and Live with a separator
        // of / give Rock/Live.
        aValues.Add(JoinLevelSteps(*aRecords[i], pCategory->GetLevelSeparator()));
        aFields.Add(pCategory->GetField());
    }
}

int CHVLibraryViewInfo::DropScheme(CTransferData& data, CHVLibraryViewInfo& dragged)
{
    const bool bCopy = data.IsDropAction(kActionCopy);
    // A built-in scheme can be copied but not moved away from its place.
    if (dragged.IsBuiltInTopScheme(-1) && !bCopy)
        return 0;
    const CRefPtr<CBrowserScheme> spSource = dragged.GetSchemeNode();
    const CRefPtr<CBrowserScheme> spTarget = GetSchemeNode();
    CBrowserDB* pSchemes = m_spPath->GetBSDB();
    // A scheme never goes under itself or one of its own children.
    const bool bIntoOwnTree = spSource && spTarget && pSchemes->IsAncestor(spSource->GetID(), spTarget->GetID());
    // Copying into the scheme's own tree is allowed, because AddSchemeCopy works from a snapshot
    // that doesn't grow with the copies.
    if (!bCopy && bIntoOwnTree)
        return 0;
    // Asked after the refusals above, so a query gives the same refusals as the real drop, and
    // before the first change.
    if (data.m_bQuery)
        return 1;
    if (!spSource || !spTarget)
        return bCopy ? 1 : 0;
    if (bCopy) {
        AddSchemeCopy(*pSchemes, SnapshotScheme(*pSchemes, spSource), spTarget->GetID());
        return 1;
    }
    if (!pSchemes->MoveScheme(spSource->GetID(), spTarget->GetID()))
        return 0;
    pSchemes->SetDirty(true);
    return 1;
}

// The values were confirmed (ConfirmDrop) before the files were read.
int CHVLibraryViewInfo::DropFiles(CTransferData& data)
{
    CMediaInfoArray& files = *data.GetFiles();
    std::vector<CBrowserCategory*> apCategories;
    CWStringArray aFields;
    CWStringArray aValues;
    // Collected again from the path in the same way as for ConfirmDrop; change both together, or
    // the user confirms other values than the files get.
    CollectDropValues(apCategories, aFields, aValues);
    CWStringArray aFailed;
    for (size_t i = 0; i < apCategories.size(); ++i) {
        // A category that fails is noted by name, and the others are still applied.
        if (!ApplyCategoryValue(*apCategories[i], files, CATEGORY_EDIT_ASSIGN, aValues[int(i)], nullptr))
            aFailed.Add(apCategories[i]->GetDisplayName(CWString(), 0));
    }
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            pFile->SetSavedFlags((pFile->GetSavedFlags() & ~kDropClearedFlags) | kSavedInLibrary, true);
    }
    if (!aFailed.IsEmpty()) {
        CWString strError = Translate(u"Error setting some file properties:\r\n\r\n");
        for (const CWString& strName : aFailed)
            strError += CWString::FormatNew(u"     %s\r\n", strName);
        strError += Translate(u"\r\n(note: these errors normally occur when attempting to change a field that isn't "
                              u"user editable, or can't easily be changed like the media type or format.)");
        // Failures reach the user through this message; the drop itself still counts as done.
        data.m_strMessage = strError;
    }
    return 1;
}

// ---- Renaming and deleting

int CHVLibraryViewInfo::CanRename() const
{
    // A built-in scheme keeps its name, and nothing can be renamed while the current view is a
    // handheld one.
    if (IsBuiltInTopScheme(-1) || GetCurrentViewKind() == eViewKindHandheld)
        return 0;
    if (GetDepth() >= 2 && EndsAtScheme()) {
        const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
        // A parent id of 0 marks a scheme at the top of the tree, which can't be renamed.
        return spScheme && spScheme->GetParentID() != 0 ? 1 : 0;
    }
    if (EndsAtValue()) {
        const CBrowserCategory* pCategory = m_spPath->GetLastCategory();
        return pCategory && pCategory->CanEdit(nullptr, false) ? 1 : 0;
    }
    return 0;
}

int CHVLibraryViewInfo::Rename(const CWString& strName)
{
    // An empty name would make a scheme name itself, or clear a value on all its files.
    if (strName.IsEmpty())
        return 0;
    if (GetDepth() >= 2 && EndsAtScheme()) {
        CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
        if (!spScheme)
            return 0;
        spScheme->SetName(strName);
        // The path holds names of its own, which GetDisplayName and the saved text read, so it is
        // renamed along with the scheme.
        m_spPath->RenameLast(strName);
        m_spPath->GetBSDB()->SetDirty(true);
        return 1;
    }
    if (!EndsAtValue())
        return 0;
    CBrowserCategory* pCategory = m_spPath->GetLastCategory();
    if (!pCategory)
        return 0;
    CMediaInfoArray files(GetHVDB());
    // Collected while the path still names the old value; after RenameLast it would look for the
    // new one.
    GetAllFiles(files);
    // A value below others is changed as a whole. With prefix Rock, separator / and shown name
    // Live, a rename to Studio replaces Rock/Live with Rock/Studio; without a prefix it replaces
    // Live with Studio.
    CWString strPrefix = m_spPath->GetCurrentValuePrefix();
    if (strPrefix.IsNotEmpty())
        strPrefix += pCategory->GetLevelSeparator();
    CWStringArray aOld;
    aOld.Add(strPrefix + GetDisplayName());
    (void)ApplyCategoryValue(*pCategory, files, CATEGORY_EDIT_RENAME, strPrefix + strName, &aOld);
    m_spPath->RenameLast(strName);
    return 1;
}

int CHVLibraryViewInfo::CanDelete() const
{
    if (GetCurrentViewKind() == eViewKindHandheld)
        return 0;
    // A built-in scheme can be deleted just when its place holds no files; a place without a
    // scheme, or with another one, can be deleted.
    if (!GetSchemeNode() || !IsBuiltInTopScheme(-1))
        return 1;
    CMediaInfoArray files(GetHVDB());
    // GetAllFiles isn't const, so the cast is needed to count the files from this const method.
    return const_cast<CHVLibraryViewInfo*>(this)->GetAllFiles(files) == 0 ? 1 : 0;
}

int CHVLibraryViewInfo::Delete()
{
    // Delete has two meanings: at a scheme it removes the scheme from the tree after a question
    // and asks for no file to be deleted, while elsewhere it goes on to delete the place's files.
    if (GetDepth() >= 2 && EndsAtScheme()) {
        if (AskMessageBox(Translate(u"Are you sure you want to remove this view scheme?"),
                          Translate(u"Confirm Removal"), MB_YESNO, IDNO) != IDYES)
            return 0;
        return m_spPath->GetBSDB()->RemoveScheme(m_spPath->GetSchemeNodeID()) ? 1 : 0;
    }
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools)
        return 0;
    CMediaInfoArray files(GetHVDB());
    GetAllFiles(files);
    return pTools->DeleteFiles(files, nullptr, true, false, true, GetDisplayName(), kDeleteFilesAsk) ? 1 : 0;
}

// ---- Menu and tree

int CHVLibraryViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    auto addCommand = [&](int nCode) { (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode}); };
    // Mode 0 adds the file commands with delete and rename, mode 1 the view style commands for
    // refWindow; any other mode gets neither. The scheme commands below are common to all modes.
    if (nMode == 0) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionAll), pPopup);
        pPopup->AddSeparator();
        addCommand(kCodeDelete);
        addCommand(kCodeRename);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), MakeViewStyleSection(refWindow, *this), pPopup);
        pPopup->AddSeparator();
    }
    if (GetDepth() >= 2 && EndsAtScheme())
        addCommand(kCodeEditScheme);
    addCommand(kCodeSchemeCommand);
    pPopup->AddSeparator();
    // Mode 0 offers to show the place in a new tab, the other modes the view options.
    addCommand(nMode != 0 ? kCodeViewOptions : kCodeShowInNewTab);
    pPopup->AddSeparator();
    return 1;
}

int CHVLibraryViewInfo::AllowsTreeSelection(int nFlag) const
{
    // A scheme that passes its selection on is still allowed to be selected, since the selection
    // is what opens its child.
    if (GetSchemeInt(kAllowTreeSelect, 1) == 0 || nFlag == 0)
        return 1;
    // Tested before EndsAtScheme, because a built-in scheme also ends at a scheme but leaves the
    // decision to the flavor.
    if (IsBuiltInTopScheme(-1)) {
        CHVFlavor* pFlavor = GetFlavor();
        return pFlavor ? pFlavor->AllowTreeSelect() : 0;
    }
    return EndsAtScheme() ? 0 : 1;
}

std::unique_ptr<CHVViewInfo> CHVLibraryViewInfo::GetSelectionTarget(int nCode)
{
    const CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    // Null tells the caller to show this place itself. For a new tab that holds even when the
    // scheme would pass its selection on.
    if (nCode == kCodeShowInNewTab || !spScheme)
        return nullptr;
    CBrowserDB* pSchemes = m_spPath->GetBSDB();
    if (spScheme->GetProperties().GetInt(kAllowTreeSelect, 1) != 0) {
        if (CRefPtr<CBrowserScheme> spParent = pSchemes->GetScheme(spScheme->GetParentID())) {
            // A selectable scheme notes itself at its parent, so this query also changes the
            // library and marks it as dirty. The parent uses the note below when it passes its own
            // selection on.
            spParent->GetProperties().SetInt(kLastSelectedChild, spScheme->GetID());
            pSchemes->SetDirty(true);
        }
        return nullptr;
    }
    CDynArray<int> anChildren;
    pSchemes->GetSortedChildIDs(spScheme->GetID(), false, anChildren);
    if (anChildren.IsEmpty())
        return nullptr;
    const int nLast = spScheme->GetProperties().GetInt(kLastSelectedChild, 0);
    int nAt = 0;
    for (int i = 0; i < anChildren.GetCount(); ++i) {
        // A remembered child that is gone leaves nAt at 0: of the children 7, 9 and 12, a note of
        // 9 gives 9, and a note of 30 gives the first, 7.
        if (anChildren.GetAt(i) == nLast)
            nAt = i;
    }
    // Goes down a single level; whether the child would pass the selection on in turn isn't asked
    // here.
    return std::make_unique<CHVLibraryViewInfo>(anChildren.GetAt(nAt));
}

void InstallLibraryViewInfo()
{
    RegisterViewInfoKind(eViewKindLibrary, [](int) { return std::make_unique<CHVLibraryViewInfo>(); });
    SFileViewLibraryHooks hooks;
    hooks.fnFacts = [](const CHVViewInfo& viewInfo) {
        SLibraryPlaceFacts facts;
        const auto* pPlace = dynamic_cast<const CHVLibraryViewInfo*>(&viewInfo);
        // A place of another kind gets the facts as they are by default, without bLibrary being
        // set.
        if (!pPlace)
            return facts;
        facts.bLibrary = true;
        facts.bEndsAtScheme = pPlace->EndsAtScheme();
        facts.bTopMediaView = pPlace->IsBuiltInTopScheme(-1);
        facts.nMediaMode = pPlace->GetTopMediaMode();
        return facts;
    };
    hooks.fnSearchWholeLibrary = [](int nMediaMode, const CWString& strSearch, const CWString& strField) {
        // The search replaces what the active tab shows and leaves the keyboard focus off the
        // tree; without an active tab nothing happens.
        if (CHVViewTab* pTab = GetActiveViewTab())
            (void)ShowSearchInLibrary(nMediaMode, *pTab, strSearch, false, strField);
    };
    SetFileViewLibraryHooks(std::move(hooks));
}
