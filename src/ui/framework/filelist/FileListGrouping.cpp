/*
 * Shows the files of a list in groups, each under a header row with two texts and, in details
 * mode, a cover picture. RebuildItems sorts the shown files into category values, refills m_aFiles
 * group by group and stores the index of its file in each row's m_nData; CollectFiles,
 * GetRowFileIndex and GetFileItem all rest on that numbering. The group store holds the names and
 * header expressions, and its presence is what marks the list as grouped. Header texts are worked
 * out on first request. Without a grouping the rows are virtual and a row's number is its file
 * index.
 */
#include "ui/framework/filelist/FileListGrouping.h"

#include <algorithm>
#include <climits>

#include "core/Random.h"
#include "core/ScopedLock.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/lists/ItemDrawing.h"

// ---- The store

CFileListGroupStore::CFileListGroupStore(HVDB* pLibrary) : m_pLibrary(pLibrary)
{
}

// Defined here, where CExpression is complete: the unique_ptr members need the full type to delete
// it.
CFileListGroupStore::~CFileListGroupStore() = default;

void CFileListGroupStore::SetExpression(int nKey, const CWString& strText)
{
    if (nKey < 0 || nKey > 1)
        return;
    m_aspExpressions[static_cast<size_t>(nKey)] = strText.IsEmpty()
                                                      ? nullptr
                                                      : std::make_unique<CExpression>(m_pLibrary, strText);
}

CExpression* CFileListGroupStore::GetExpression(int nKey) const
{
    return nKey < 0 || nKey > 1 ? nullptr : m_aspExpressions[static_cast<size_t>(nKey)].get();
}

int CFileListGroupStore::AddName(const CWString& strName)
{
    m_aNames.push_back(strName);
    return static_cast<int>(m_aNames.size()) - 1;
}

const CWString& CFileListGroupStore::GetName(int nIndex) const
{
    // A reference is returned, so an index out of range needs an object that outlives the call. A
    // reference to a pooled name can dangle after the next AddName, because the vector may move
    // its elements.
    static const CWString s_strEmpty;
    return nIndex >= 0 && nIndex < static_cast<int>(m_aNames.size()) ? m_aNames[static_cast<size_t>(nIndex)]
                                                                     : s_strEmpty;
}

// Builds a record that stands for the whole group, runs the expression on it and removes it again.
// The result is held by value before the record goes.
CWString CFileListGroupStore::Evaluate(int nKey, const CMediaInfoArray& files, const CWString& strName)
{
    CExpression* pExpression = GetExpression(nKey);
    CMediaFileMap* pMap = m_pLibrary ? m_pLibrary->GetFileMap() : nullptr;
    if (!pExpression || !pMap || files.GetCount() == 0)
        return {};
    // Made for the one evaluation: a record kept with the store would die with the library's
    // records when another library (the party copy) is loaded under the open list.
    CMediaFile* pAggregate = pMap->CreateFile(kSourceAggregate, kSavedTemporary);
    if (!pAggregate)
        return {};
    pAggregate->SetFiles(new CMediaInfoArray(files), true);
    if (CLibraryField* pName = m_pLibrary->GetFieldArray()->FindField(u"Name"))
        pAggregate->SetFieldValue(pName, strName, false);
    CWString strResult = pExpression->Evaluate(pAggregate);
    pMap->RemoveFile(pAggregate, true);
    return strResult;
}

// ---- The header row

int GetGroupSpaceAfter(bool bDetails, int nCoverWidth, int64_t nChildrenHeight)
{
    if (!bDetails)
        return kGroupSpaceAfterChildren;
    // A cover column of 128 beside rows of 60 in total gives 68, so 80 with the fixed 12. Rows of
    // 200 would give -72, which counts as 0. The cap keeps the cast to int in range.
    const int64_t nPadding = std::max<int64_t>(nCoverWidth - nChildrenHeight, 0);
    return kGroupSpaceAfterChildren + static_cast<int>(std::min<int64_t>(nPadding, 1 << 20));
}

CFileListGroupItem::CFileListGroupItem(CZNFileListCtrl& list, int nNameIndex)
    : VXTreeItem(&list), m_list(list), m_nNameIndex(nNameIndex)
{
}

// The lambda runs on the first call only, so the covers keep the same start value across repaints
// and rebuilds.
int CFileListGroupItem::GetSeed()
{
    static const int s_nSeed = [] {
        CRandom random;
        random.SeedRandom();
        return random.Draw();
    }();
    return s_nSeed;
}

// Adds to the list passed in without clearing it. Rows lead back to files through m_nData; an
// index outside the shown files is skipped.
void CFileListGroupItem::CollectFiles(CMediaInfoArray& files) const
{
    const CMediaInfoArray& shown = m_list.GetShownFiles();
    for (int i = 0; i < GetChildCount(); ++i) {
        const auto nIndex = static_cast<int>(GetChild(i)->m_nData);
        if (nIndex >= 0 && nIndex < shown.GetCount())
            files.Append(shown.GetKeyAt(nIndex), shown.GetFlagsAt(nIndex));
    }
}

// The columns have the same numbers as the store's keys. The first valid request works out both
// texts, so the group's files are collected a single time.
CWString CFileListGroupItem::GetText(int nColumn) const
{
    if (nColumn < 0 || nColumn > 1)
        return {};
    if (!m_bTextsKnown) {
        // Set before the work, and also when there is no store or no child yet. A request made
        // before RebuildItems has inserted the rows would fix both texts as empty for this item's
        // life.
        m_bTextsKnown = true;
        CFileListGroupStore* pStore = m_list.ModeState().m_spGroupStore.get();
        if (pStore && GetChildCount() > 0) {
            CMediaInfoArray files(pStore->GetLibrary());
            CollectFiles(files);
            for (int nKey = 0; nKey < 2; ++nKey)
                m_aTexts[static_cast<size_t>(nKey)] = pStore->Evaluate(nKey, files, pStore->GetName(m_nNameIndex));
        }
    }
    return m_aTexts[static_cast<size_t>(nColumn)];
}

int CFileListGroupItem::GetHeight() const
{
    const int nText = m_list.GetLineHeight();
    // 1.8 times the line height, rounded to the nearest pixel, plus the margins of 4 above and
    // below that DrawHeader takes off again. A line height of 16 gives 29 + 8 = 37.
    return (nText * 180 + 50) / 100 + 8;
}

int CFileListGroupItem::GetSpaceBeforeChildren() const
{
    return IsExpanded() ? kGroupSpaceBeforeChildren : 0;
}

int CFileListGroupItem::GetSpaceAfterChildren() const
{
    const bool bDetails = m_list.GetListMode() == kFileListModeDetails;
    if (!bDetails)
        return kGroupSpaceAfterChildren;
    const int nColumn = m_list.FindColumn(u"Large Thumbnail");
    const int nCover = nColumn >= 0 ? m_list.GetColumnWidth(nColumn) : kGroupDefaultCoverWidth;
    int64_t nChildren = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        const VXViewItem* pChild = GetChild(i);
        // Hidden rows take no room on screen, so they must not reduce the padding.
        if (!pChild->IsHidden())
            nChildren += pChild->GetHeight() + pChild->GetSpaceAfter();
    }
    return GetGroupSpaceAfter(true, nCover, nChildren);
}

void CFileListGroupItem::ExtendInvalidRect(VXItemRect& rc, const VXItemRect& rcParent) const
{
    if (m_nState == 0)
        VXTreeItem::ExtendInvalidRect(rc, rcParent);
}

// The header belongs to pass 1 and the cover to pass 2. DrawCover reads the first and last child,
// which is why a child is required here.
int CFileListGroupItem::Draw(VXListWnd& list, int nPass, VXListPaintContext& paint)
{
    if (!paint.hDC)
        return 0;
    if (nPass == 1)
        DrawHeader(list, paint);
    else if (nPass == 2 && m_list.GetListMode() == kFileListModeDetails && IsExpanded() && GetChildCount() > 0)
        DrawCover(paint);
    return 1;
}

void CFileListGroupItem::DrawHeader(VXListWnd& list, VXListPaintContext& paint)
{
    const VXItemRect rc64 = list.GetItemRect(this, 1, 1, 0);
    if (rc64.IsEmpty())
        return;
    // The header row only: the enclosing rectangle also covers the children.
    const int nTop = static_cast<int>(rc64.top);
    const VXRect rcRow(static_cast<int>(rc64.left), nTop, static_cast<int>(rc64.right), nTop + GetHeight());
    VXRect rcFill = rcRow;
    if (!VXRect::IntersectRect(&rcRow, &paint.rcPaint, &rcFill))
        return;
    const VXListColours& colours = list.Colours();
    FillSolidRect(paint.hDC, rcFill, colours.back);
    FillSolidRect(paint.hDC, VXRect(rcRow.left, rcRow.bottom - 1, rcRow.right, rcRow.bottom), colours.text);

    VXRect rcText(rcRow.left + 8, rcRow.top + 4, rcRow.right - 8, rcRow.bottom - 4);
    if (rcText.Height() <= 0)
        return;
    const HFONT hBase = list.GetFont();
    LOGFONTW logFont{};
    if (hBase)
        GetObjectW(hBase, sizeof(logFont), &logFont);
    logFont.lfWeight = 400;
    logFont.lfHeight = -rcText.Height();
    CGdiObjectHolder fontLeft;
    fontLeft.CreateFontIndirect(logFont);
    // The detail text is 6 pixels smaller, with a floor of 1, because a height of 0 would make GDI
    // pick its default size.
    logFont.lfHeight = -std::max(rcText.Height() - 6, 1);
    CGdiObjectHolder fontRight;
    fontRight.CreateFontIndirect(logFont);

    SetBkMode(paint.hDC, TRANSPARENT);
    SetTextColor(paint.hDC, colours.text);
    const HGDIOBJ hOld = SelectObject(paint.hDC, fontLeft.Get());
    const CWString strLeft = GetText(0);
    RECT rcLeft = rcText.ToRECT();
    DrawTextW(paint.hDC, strLeft.GetString(), strLeft.GetLength(), &rcLeft,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
    SelectObject(paint.hDC, fontRight.Get());
    const CWString strRight = GetText(1);
    RECT rcRight = rcText.ToRECT();
    DrawTextW(paint.hDC, strRight.GetString(), strRight.GetLength(), &rcRight,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
    // The earlier font goes back before the two holders leave scope: a font must not be deleted
    // while it is selected into a device context.
    SelectObject(paint.hDC, hOld);
}

void CFileListGroupItem::DrawCover(VXListPaintContext& paint)
{
    const int nColumn = m_list.FindColumn(u"Large Thumbnail");
    CThumbnailCache* pCache = GetFileListModeServices().GetThumbnailCache(m_list);
    if (nColumn < 0 || !pCache)
        return;
    VXRect rcColumn;
    m_list.GetColumnRect(nColumn, rcColumn, 1);
    const VXItemRect rcFirst = m_list.GetItemRect(GetChild(0), 1, 1, 0);
    const VXItemRect rcLast = m_list.GetItemRect(GetChild(GetChildCount() - 1), 1, 1, 0);
    // The padding below short groups is the cover's room: the cover takes it at its own shape
    // rather than being pressed into the rows.
    const int nPadding = GetSpaceAfterChildren() - kGroupSpaceAfterChildren;
    // With a column 128 wide and rows from 100 to 160, the padding is 68: the cover runs from 104
    // to 224, so it is 120 high, and the side margins make it 120 wide.
    const VXRect rcCover(rcColumn.left + 4, static_cast<int>(rcFirst.top) + 4, rcColumn.right - 4,
                         static_cast<int>(rcLast.bottom) + nPadding - 4);
    if (rcCover.Width() <= 0 || rcCover.Height() <= 0)
        return;
    CMediaInfoArray files(m_list.GetLibrary());
    CollectFiles(files);
    int nStart = GetSeed() + m_nState;
    if (CVXImage* pImage = pCache->GetFannedImage(files, &nStart, false, rcCover.Width(), rcCover.Height()))
        DrawThumbnailImage(paint.hDC, *pImage, rcCover, 255, 0);
}

// ---- Rebuilding the rows

void CZNFileListCtrl::RebuildItems()
{
    IFileListModeServices& services = GetFileListModeServices();
    {
        VXItemViewUpdate update(*this);
        CFileListModeState& state = ModeState();
        // Dropped first, whatever follows: the names and expressions belong to the old rows, and
        // an ungrouped list must have no store.
        state.m_spGroupStore.reset();
        SFileListGrouping grouping;
        // The order matters: the property is read only for a list that may be grouped and has a
        // view.
        const bool bGrouped = !IsCategorised() && !m_bGroupingSuppressed && m_pViewInfo &&
                              services.ParseGrouping(
                                  *this, m_pViewInfo->GetProperty(m_options.GetListKey(), kModesPropGrouping),
                                  grouping) &&
                              !grouping.strExpression.IsEmpty();
        if (bGrouped) {
            // Presenters are kept by item pointer, so they go before the items they are bound to
            // are deleted.
            ReleasePresenters();
            // Group rows nest: they need a record per row.
            if (IsVirtualRows())
                SetVirtualRows(0);
            DeleteAllItems();
            state.m_spGroupStore = std::make_unique<CFileListGroupStore>(m_pLibrary);
            state.m_spGroupStore->SetExpression(0, grouping.strCaption);
            state.m_spGroupStore->SetExpression(1, grouping.strDetail);
            CBrowserCategory category(m_pLibrary, BROWSER_CATEGORY_FORMULA, grouping.strExpression, CWString(), false,
                                      3);
            if (grouping.spSort)
                category.GetSort().CopyFrom(grouping.spSort.get());
            CBrowserCategoryValueArray values;
            CollectValues(category, values, m_aFiles, true, kNoAllRow, CWString(), true);
            // The values hold the files in lists of their own by now, so the shown list can be
            // emptied and refilled in group order.
            m_aFiles.Clear();
            for (CBrowserCategoryValue* pValue : values) {
                if (!pValue->m_pFiles || pValue->m_pFiles->GetCount() == 0)
                    continue;
                auto* pGroup = new CFileListGroupItem(*this,
                                                      state.m_spGroupStore->AddName(CWString(pValue->m_pszName)));
                pGroup->m_nFlags |= kItemExpanded;
                InsertItem(GetRoot(), pGroup, kItemInsertAppend);
                const int nFiles = pValue->m_pFiles->GetCount();
                pGroup->GetChildren(true, nFiles);
                // Taken from the file list, not from the number of rows. A first group of 3 files
                // has indexes 0 to 2 and the next starts at 3, even if NewItem failed and left the
                // first short of rows.
                const int nFirst = m_aFiles.GetCount();
                m_aFiles.Append(*pValue->m_pFiles);
                for (int i = 0; i < nFiles; ++i) {
                    VXViewItem* pRow = NewItem(pGroup);
                    if (!pRow)
                        break;
                    pRow->m_nData = nFirst + i;
                    InsertItem(pGroup, pRow, kItemInsertAppend);
                }
            }
        } else {
            // Back from groups: plain rows are virtual again.
            if (!IsVirtualRows()) {
                ReleasePresenters();
                SetVirtualRows(1);
            }
            SetItemCount(m_aFiles.GetCount());
        }
    }
    if (!m_bInserting)
        RestartSelectionTimer();
    ApplyListMode(-1);
}

// Header rows take up row numbers too. With two open groups of 3 and 2 files, row 0 is a header
// and gives -1, row 1 gives file 0, row 4 is the second header and row 5 gives file 3.
int CZNFileListCtrl::GetRowFileIndex(int nRow)
{
    if (!m_spModeState || !m_spModeState->m_spGroupStore)
        return nRow;
    VXViewItem* pItem = GetItemByIndex(nRow);
    if (!pItem || dynamic_cast<CFileListGroupItem*>(pItem))
        return -1;
    return static_cast<int>(pItem->m_nData);
}

VXViewItem* CZNFileListCtrl::GetFileItem(int nFile)
{
    if (!IsGrouped())
        return GetItemByIndex(nFile);
    if (nFile < 0 || nFile >= m_aFiles.GetCount())
        return nullptr;
    // The groups hold the shown files in order, each a run of them: the last group starting at
    // or before the file is found by halves (a restored selection asks for every file).
    VXViewItem* pRoot = GetRoot();
    const auto FirstOf = [](VXViewItem* pGroup) {
        return pGroup->GetChildCount() > 0 ? static_cast<int>(pGroup->GetChild(0)->m_nData) : INT_MAX;
    };
    int nLow = 0;
    int nHigh = pRoot ? pRoot->GetChildCount() : 0;
    // With groups starting at 0, 3 and 5, file 4 first tests group 1 (3 <= 4, so nLow = 1), then
    // group 2 (5 > 4, so nHigh = 2). Group 1 is left, and its child 4 - 3 = 1 is the row.
    while (nHigh - nLow > 1) {
        const int nMiddle = nLow + (nHigh - nLow) / 2;
        if (FirstOf(pRoot->GetChild(nMiddle)) <= nFile)
            nLow = nMiddle;
        else
            nHigh = nMiddle;
    }
    VXViewItem* pGroup = pRoot && nHigh > nLow ? pRoot->GetChild(nLow) : nullptr;
    const int nFirst = pGroup ? FirstOf(pGroup) : INT_MAX;
    // The search does not test group 0 and knows nothing of a group's length, so both ends of the
    // run are checked here.
    return pGroup && nFile >= nFirst && nFile - nFirst < pGroup->GetChildCount() ? pGroup->GetChild(nFile - nFirst)
                                                                                 : nullptr;
}

int CZNFileListCtrl::GetFileRowCount()
{
    if (!IsGrouped())
        return GetItemCount();
    VXViewItem* pRoot = GetRoot();
    int nRows = 0;
    for (int i = 0; pRoot && i < pRoot->GetChildCount(); ++i)
        nRows += pRoot->GetChild(i)->GetChildCount();
    return nRows;
}

// Reads the pointer directly, because ModeState() would create the state just to answer the
// question.
bool CZNFileListCtrl::IsGrouped() const
{
    return m_spModeState && m_spModeState->m_spGroupStore;
}
