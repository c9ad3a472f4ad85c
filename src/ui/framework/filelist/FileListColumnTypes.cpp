/*
 * Supplies the cell columns that draw and handle ratings, images, store buttons and field links in
 * the file list, and the factory that picks among them. A column is created by field name, image
 * name or saved kind text, and it needs an owner list before it can find the file behind a row.
 * Painting goes through PrepareCell, which fills the cell record with image, hover state and
 * cursor; presses and clicks then test the mouse against that record and post a program command or
 * call a service. Columns built on a library field keep an inner field column for values, sorting
 * and editing, and copy its name and value kind into themselves.
 */
#include "ui/framework/filelist/FileListColumnTypes.h"

#include <algorithm>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ServiceColumnTypes.h"
#include "ui/framework/filelist/SkinRatingItem.h"
#include "ui/framework/lists/ListCell.h"

namespace {

// Added to a button's skin width, so a missing skin item gives a column of 20 + 10 = 30 pixels.
constexpr int kColumnTypesButtonPadding = 10;
constexpr int kColumnTypesMissingButton = 20;
constexpr int kColumnTypesLargeThumbWidth = 148;
// The two update values are sent as the first argument of kCellCommandUpdateView, one after a
// rating press and one after a stack is toggled.
constexpr intptr_t kColumnTypesUpdateRating = 2;
constexpr intptr_t kColumnTypesUpdateStacks = 16;

// Null when no skinning is loaded, so callers need a fallback size of their own.
const CVXSkinItem* ColumnTypesSkinItem(const char16_t* pszSection, const char16_t* pszItem)
{
    const CVXSkinning* pSkinning = GetSkinning();
    return pSkinning ? pSkinning->GetItem(pszSection, pszItem) : nullptr;
}

CLibraryField* ColumnTypesFindField(HVDB* pDatabase, const CWString& strName)
{
    // Answered before the lock is taken, since the lock itself comes from the database.
    if (!pDatabase || strName.IsEmpty())
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    return pDatabase->GetFieldArray()->FindField(strName);
}

// These names decide both which new field columns become link columns and which saved "Field"
// texts are turned into them, so a name added here changes both paths.
bool ColumnTypesIsLinkField(const CWString& strName)
{
    return strName == u"Artist" || strName == u"Album" || strName == u"Genre";
}

} // namespace

// ---- CListCellColumn

void CListCellColumn::CopyCellColumnTo(CListCellColumn& target) const
{
    CopyColumnTo(target);
    // The owner is a plain pointer to the same list, not owned by either column. A clone meant for
    // another list has to be given its owner again, as InsertColumnByName does.
    target.m_pOwnerList = m_pOwnerList;
}

// The row is checked against the shown files on each call, because the record may hold -1 or a row
// past the end. With 10 shown files, rows 0 to 9 give a file and row 10 gives null.
CMediaFile* CListCellColumn::GetRowFile(const VXListCellInfo& info) const
{
    if (!m_pOwnerList || info.nItem < 0 || info.nItem >= m_pOwnerList->GetShownFiles().GetCount())
        return nullptr;
    return m_pOwnerList->GetShownFiles().GetFileAt(info.nItem);
}

CListCellColumn* AsCellColumn(CFileColumn* pColumn)
{
    // A null column also gives null, so callers need only the one test.
    return dynamic_cast<CListCellColumn*>(pColumn);
}

// ---- CFieldCellColumn

CFieldCellColumn::CFieldCellColumn(HVDB* pDatabase, const CWString& strFieldName)
    : CListCellColumn(pDatabase), m_spField(CFileColumnFactory(pDatabase).CreateFieldColumn(strFieldName))
{
    // The inner column comes from a plain CFileColumnFactory, not from the database's registered
    // factory. CListColumnFactory::CreateFieldColumn can itself build a rating or link column,
    // which would come back to this constructor without end.
    SyncFromField();
}

CFieldCellColumn::~CFieldCellColumn() = default;

// Must run after each change of the inner column, since name, display name and value kind are
// copies. The inner column must exist.
void CFieldCellColumn::SyncFromField()
{
    m_strName = m_spField->GetNameText();
    m_strDisplayName = m_spField->GetDisplayName();
    m_nValueKind = m_spField->GetValueKind();
}

bool CFieldCellColumn::LoadFromString(const CWString& strText)
{
    // The same text is read twice: the outer column gets its own properties for the list, and the
    // inner one learns which field it serves. SyncFromField comes last so that the inner column's
    // names win.
    CFileColumn::LoadFromString(strText);
    m_spField->LoadFromString(strText);
    SyncFromField();
    return true;
}

void CFieldCellColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    m_spField->GetSortText(strOut, pFile, pEntry, nMode);
}

bool CFieldCellColumn::BeginUse()
{
    return m_spField->BeginUse();
}

bool CFieldCellColumn::EndUse()
{
    return m_spField->EndUse();
}

bool CFieldCellColumn::CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult)
{
    return m_spField->CompareFiles(pA, pB, bAscending, pnResult);
}

int CFieldCellColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry)
{
    return m_spField->SetValue(bTestOnly, strValue, pFile, pEntry);
}

bool CFieldCellColumn::IsFieldColumn(const CWString& strName) const
{
    return m_spField->IsFieldColumn(strName);
}

CLibraryField* CFieldCellColumn::GetField() const
{
    return m_spField->GetField();
}

bool CFieldCellColumn::GetDependencies(CWStringArray& aNames)
{
    return m_spField->GetDependencies(aNames);
}

// ---- CRatingColumn

CRatingColumn::CRatingColumn(HVDB* pDatabase, const CWString& strFieldName) : CFieldCellColumn(pDatabase, strFieldName)
{
    // The base constructor has already taken the name from the field, and the rating item below
    // needs that name to find its size.
    ApplyWidths();
}

bool CRatingColumn::LoadFromString(const CWString& strText)
{
    // The widths are applied after the load, so the skin's width replaces a width saved in the
    // text.
    CFieldCellColumn::LoadFromString(strText);
    ApplyWidths();
    return true;
}

// A temporary rating item, built without a parent, reports the width of the stars. A width of -1
// means the skin gave none, and then all four settings stay untouched.
void CRatingColumn::ApplyWidths()
{
    const int nWidth = CRatingElement(nullptr, m_strName).GetSize().cx;
    if (nWidth == -1)
        return;
    SetInt(kColumnWidth, nWidth);
    SetInt(kColumnAutosizeWidth, nWidth);
    SetInt(kColumnExtraAutosizeWidth, 0);
    // Lock value 2 lets the user drag the column's edge while autosizing goes to the preset width;
    // CanSizeColumnAt and GetPresetWidth read it that way.
    SetInt(kColumnLockWidth, 2);
}

std::unique_ptr<CFileColumn> CRatingColumn::Clone() const
{
    auto spClone = std::make_unique<CRatingColumn>(m_pDatabase, m_strName);
    // Copied after construction, so the source's properties replace the widths the constructor has
    // just set.
    CopyCellColumnTo(*spClone);
    return spClone;
}

// Serves both painting and hit testing: the hand cursor is worked out with or without a DC, and
// drawing happens only with one. The cell flags are set before the file test, so a row without a
// file still shows no text.
int CRatingColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    info.bNoImages = 1;
    info.bInteractive = 1;
    info.bNoText = 1;
    if (!pFile)
        return 0;
    // The list has one item for every cell: a temporary one with this file's rating.
    CRatingElement item(nullptr, m_strName);
    item.SetRect(info.rcCell);
    item.SetInt(u"Text", pFile->GetInt(m_strName));
    // The point (-1, -1) stands for a mouse outside the cell, so that no star is drawn hot.
    const VXPoint ptMouse = info.bMouseOverCell ? VXPoint(info.ptClient.x, info.ptClient.y) : VXPoint(-1, -1);
    info.nHoverCursor = item.GetCursor(ptMouse) ? kCellCursorHand : 0;
    if (info.hDC)
        item.PaintToDC(info.hDC, ptMouse);
    return 0;
}

// Returns 1 even when the press misses the stars or no file was found. The press is then consumed,
// and the list does not change the selection while the user is rating it.
int CRatingColumn::OnCellButtonDown(VXListCellInfo& info)
{
    if (!m_pOwnerList)
        return 0;
    CMediaInfoArray files(m_pDatabase);
    // A press on a selected row collects its files through the list, so one press can rate
    // several; a press on an unselected row rates that row's file alone.
    VXViewItem* pItem = m_pOwnerList->GetItemByIndex(info.nItem);
    if (pItem && pItem->IsSelected())
        m_pOwnerList->CollectFiles(files, 0, nullptr, true);
    else if (CMediaFile* pFile = GetRowFile(info))
        files.Append(pFile->GetKey());
    CRatingElement item(nullptr, m_strName);
    item.SetRect(info.rcCell);
    const VXPoint pt(info.ptClient.x, info.ptClient.y);
    bool bOver = false;
    // Only the bOver flag is used here; ApplyClick works out the rating from the same point.
    item.RatingAtPoint(true, &bOver, pt);
    if (!bOver || files.GetCount() == 0)
        return 1;
    // The files are changed first and the view update is posted afterwards, so the redraw finds
    // the new rating.
    item.ApplyClick(files, pt);
    PostHVCommandArgs(kCellCommandUpdateView, kColumnTypesUpdateRating);
    return 1;
}

// ---- CImageColumn

CImageColumn::CImageColumn(HVDB* pDatabase, const CWString& strKind)
    : CListCellColumn(pDatabase), m_spStacks(std::make_unique<CFileStackHelper>(pDatabase))
{
    m_strName = strKind;
    ApplyImageDefaults();
}

CImageColumn::~CImageColumn() = default;

bool CImageColumn::LoadFromString(const CWString& strText)
{
    CFileColumn::LoadFromString(strText);
    // The text supplies the name, and the name decides the defaults, so they have to be applied
    // again after the load.
    ApplyImageDefaults();
    return true;
}

// Can run more than once on the same column. It starts from a working size of 20 by 16, and the
// name then changes width and captions. A name not matched here keeps its display name and column
// width but still gets the autosize and lock settings at the end.
void CImageColumn::ApplyImageDefaults()
{
    m_sizeWorking = SIZE{20, 16};
    const auto fnButtonWidth = [](const char16_t* pszItem) {
        const CVXSkinItem* pItem = ColumnTypesSkinItem(u"List", pszItem);
        return (pItem ? pItem->GetSize().cx : kColumnTypesMissingButton) + kColumnTypesButtonPadding;
    };
    if (m_strName == u"Small Icon" || m_strName == u"Small Thumbnail" || m_strName == u"Stack Icon") {
        m_strDisplayName = m_strName == u"Stack Icon"   ? Translate(u"Stack Icon")
                           : m_strName == u"Small Icon" ? Translate(u"Image (small icon)")
                                                        : Translate(u"Image (small thumbnail)");
        SetInt(kColumnWidth, 20);
    } else if (m_strName == u"Large Thumbnail") {
        m_strDisplayName = Translate(u"Image (large thumbnail)");
        m_sizeWorking.cx = kColumnTypesLargeThumbWidth;
        // Only the large thumbnail keeps a width it already has, so a width loaded from saved text
        // survives; the small images and buttons are set back to their own width each time.
        if (!HasProperty(kColumnWidth))
            SetInt(kColumnWidth, kColumnTypesLargeThumbWidth);
    } else if (m_strName == u"Download Button" || m_strName == u"Buy Button" || m_strName == u"Play Button") {
        m_strDisplayName = m_strName;
        const char16_t* pszItem = m_strName == u"Download Button" ? u"DownloadButton"
                                  : m_strName == u"Buy Button"    ? u"BuyButton"
                                                                  : u"PlayButton";
        m_sizeWorking.cx = fnButtonWidth(pszItem);
        SetInt(kColumnWidth, m_sizeWorking.cx);
    }
    // The autosize width follows the working width: 20 for the small images, 148 for the large
    // thumbnail, and skin width plus padding for a button.
    SetInt(kColumnAutosizeWidth, m_sizeWorking.cx);
    SetInt(kColumnLockWidth, 2);
    SetInt(kColumnExtraAutosizeWidth, 0);
}

void CImageColumn::GetSortText(CWString& strOut, CMediaFile*, const SMediaInfoEntry*, int)
{
    // Images have no text to sort by; the stack order comes from CompareFiles instead.
    strOut.Empty();
}

// Returns false when this column cannot order the pair, which is the case for a null file and for
// each image kind but "Stack Icon". When it returns true, the result is in pnResult if the caller
// gave one.
bool CImageColumn::CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult)
{
    if (m_strName != u"Stack Icon" || !pA || !pB)
        return false;
    // Ranks a file as 0 for not stacked, 1 for a collapsed stack top, 2 for an expanded top and 3
    // for a stack member.
    const auto fnState = [this](CMediaFile* pFile) {
        if (!m_spStacks->IsStacked(pFile, false))
            return 0;
        if (CFileStackHelper::IsStackTop(pFile))
            return CFileStackHelper::IsExpanded(pFile) ? 2 : 1;
        return 3;
    };
    const int nA = fnState(pA);
    const int nB = fnState(pB);
    int nResult = 0;
    // Unstacked files come before stacked ones. Two stacked files of different rank are ordered
    // only within the same stack: an expanded top (2) against its member (3) gives -1, so the top
    // comes first. Files of different stacks give 0.
    if (nA == nB)
        nResult = 0;
    else if (nA == 0)
        nResult = -1;
    else if (nB == 0)
        nResult = 1;
    else if (pA->GetInt(u"Stack Top") == pB->GetInt(u"Stack Top"))
        nResult = nA < nB ? -1 : 1;
    if (pnResult)
        *pnResult = bAscending ? nResult : -nResult;
    return true;
}

std::unique_ptr<CFileColumn> CImageColumn::Clone() const
{
    auto spClone = std::make_unique<CImageColumn>(m_pDatabase, m_strName);
    // The constructor has set the defaults for the name, and the copy then brings over the
    // source's own properties and owner.
    CopyCellColumnTo(*spClone);
    return spClone;
}

// Expects a file. A play button is available in each case; bSample only selects its picture, and
// is set from entry 1 when entry 6 is not there. A download button needs any one of its three
// entries, and a buy button has no condition.
bool CImageColumn::IsButtonAvailable(CMediaFile* pFile, bool& bSample) const
{
    bSample = false;
    IFileListCellServices& services = GetFileListCellServices();
    if (m_strName == u"Download Button")
        return services.HasStoreEntry(pFile, 8) || services.HasStoreEntry(pFile, 32) ||
               services.HasStoreEntry(pFile, 16);
    if (m_strName == u"Play Button") {
        if (services.HasStoreEntry(pFile, 6))
            return true;
        bSample = services.HasStoreEntry(pFile, 1);
        return true;
    }
    if (m_strName == u"Play Associated Video Button")
        return pFile->GetString(u"Store Field: Associated Video ID").IsNotEmpty();
    return true;
}

int CImageColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    // Without a DC the record is left as it came, so these images are set up for painting only.
    if (!pFile || !info.hDC)
        return 0;
    CZNFileListCtrl* pOwner = m_pOwnerList;
    if (m_strName == u"Small Icon" && pOwner) {
        info.nImage = pOwner->Cells().GetFileIcon(info.nItem);
        info.nImageAlign = 1;
        return 0;
    }
    if (m_strName == u"Small Thumbnail" && pOwner) {
        // A status icon takes precedence over the thumbnail, and -1 means there is none. If the
        // thumbnail is missing too, the plain file icon is used.
        info.nImage = pOwner->Cells().GetStatusIcon(info.nItem);
        if (info.nImage == -1) {
            if (HIMAGELIST hThumbnail = pOwner->Cells().GetSmallThumbnail(pFile)) {
                SetCellImage(info, hThumbnail, 0, 1, 0, 1);
                return 0;
            }
            info.nImage = pOwner->Cells().GetFileIcon(info.nItem);
        }
        info.nImageAlign = 1;
        return 0;
    }
    if (m_strName == u"Stack Icon") {
        // A file outside any stack keeps index -1, so no icon is chosen for it.
        int nIndex = -1;
        if (m_spStacks->IsStacked(pFile, false)) {
            const CWString strIcon = !CFileStackHelper::IsStackTop(pFile)  ? u"StackMember"
                                     : CFileStackHelper::IsExpanded(pFile) ? u"StackTopExpanded"
                                                                           : u"StackTop";
            nIndex = GetSmallIconHelper().GetIconIndex(strIcon);
        }
        info.nImage = nIndex;
        info.nImageAlign = 1;
        return 0;
    }
    const bool bButton = m_strName == u"Download Button" || m_strName == u"Buy Button" || m_strName == u"Play Button" ||
                         m_strName == u"Play Associated Video Button";
    if (!bButton)
        return 0;
    bool bSample = false;
    const bool bAvailable = IsButtonAvailable(pFile, bSample);
    if (!bAvailable) {
        // Clears the record, so a row without the button does not keep the image of an earlier
        // cell.
        ResetCellInfo(-1, -1, info);
        info.bNoText = 1;
        return 0;
    }
    const char16_t* pszItem = m_strName == u"Download Button" ? u"DownloadButton"
                              : m_strName == u"Buy Button"    ? u"BuyButton"
                              : m_strName == u"Play Button"   ? (bSample ? u"SampleButton" : u"PlayButton")
                                                              : u"PlayVideoButton";
    // The strip's pictures are chosen by nImage: 0 at rest, 1 under the mouse, and 2 once
    // OnCellClick has handled a click.
    info.hImageList = pOwner ? pOwner->Cells().GetSkinStrip(u"List", pszItem) : nullptr;
    info.nImage = 0;
    info.nImageStrips = 1;
    info.nImageOpacity = 255;
    info.nImageAlign = 1;
    info.bNoText = 1;
    info.bInteractive = 1;
    // The hit test is given the record itself, so the image list, index and alignment are filled
    // in before it.
    if (IsPointOnImage(info, 0)) {
        info.nImage = 1;
        info.nHoverCursor = kCellCursorHand;
    }
    return 0;
}

int CImageColumn::OnCellClick(VXListCellInfo& info)
{
    // A column shown in no list has no row to act for.
    if (!m_pOwnerList)
        return 0;
    CMediaFile* pFile = GetRowFile(info);
    if (m_strName == u"Stack Icon") {
        // The click counts as unhandled when stacks are not enabled, the row has no file, or the
        // file is an aggregate source.
        if (!GetProductOption(kProductOptionFileStacks) || !pFile || pFile->GetSourceKind() == kSourceAggregate)
            return 0;
        // The view is updated only if the toggle reports success, yet the click is handled either
        // way.
        if (m_spStacks->ToggleStackView(pFile))
            PostHVCommandArgs(kCellCommandUpdateView, kColumnTypesUpdateStacks);
        return 1;
    }
    // Tested before the branches change nImage, so the result belongs to the picture the user
    // clicked.
    const bool bOnImage = IsPointOnImage(info, 0) != 0;
    if (m_strName == u"Download Button") {
        info.nImage = 2;
        if (!bOnImage)
            return 0;
        // Posted without a file key, unlike the buy command, which carries the key of the clicked
        // row.
        PostHVCommandArgs(kCellCommandStoreDownload, 0, -1, nullptr, 1);
        return 1;
    }
    if (m_strName == u"Buy Button") {
        info.nImage = 2;
        if (!bOnImage)
            return 0;
        if (pFile)
            PostHVCommandArgs(kCellCommandStoreAction, pFile->GetKey());
        return 1;
    }
    if (m_strName == u"Play Button") {
        info.nImage = 2;
        if (!bOnImage)
            return 0;
        // Opens through the list rather than with pFile, which only confirms that the row has a
        // file.
        if (pFile && m_pOwnerList)
            m_pOwnerList->OpenFiles(false, 1);
        return 1;
    }
    if (m_strName == u"Play Associated Video Button") {
        info.nImage = 2;
        if (!bOnImage)
            return 0;
        if (pFile) {
            CMediaInfoArray videos(m_pDatabase);
            const CWString strId = pFile->GetString(u"Store Field: Associated Video ID");
            // A true result means the service has taken over and nothing is posted. On false, the
            // first of the videos it put in the array is played, if there are any.
            if (!GetFileListCellServices().RequestAssociatedVideo(pFile, strId, videos) && videos.GetCount() > 0)
                PostHVCommandArgs(kCellCommandPlayFile, videos.GetKeyAt(0));
        }
        return 1;
    }
    return 0;
}

// ---- CLinkColumn

CLinkColumn::CLinkColumn(HVDB* pDatabase, const CWString& strFieldName) : CFieldCellColumn(pDatabase, strFieldName)
{
}

// Goes through the saved text instead of the name, so that the inner field column is loaded as
// well. The final copy adds the owner, which the load does not set.
std::unique_ptr<CFileColumn> CLinkColumn::Clone() const
{
    auto spClone = std::make_unique<CLinkColumn>(m_pDatabase, CWString());
    spClone->LoadFromString(SaveToString(false));
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CLinkColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    // Without a file the record is left alone, so no link button is set up for an empty row.
    if (!pFile)
        return 0;
    if (m_pOwnerList)
        if (HIMAGELIST hStrip = m_pOwnerList->Cells().GetSkinStrip(u"List", u"LinkButton")) {
            info.hImageList = hStrip;
            info.nImage = 0;
            info.nImageStrips = 1;
        }
    // OpenLink tests for this full opacity, so the value here and the test there have to change
    // together.
    info.nImageOpacity = 255;
    info.nImageAlign = 0;
    info.bNoText = 0;
    // The button turns hot only if there is a strip to hit; nImage then moves from 0 to 1.
    if (info.hImageList && IsPointOnImage(info, 1)) {
        info.nImage = 1;
        info.nHoverCursor = kCellCursorHand;
    }
    return 0;
}

// Shared by press and click, with bPressed telling the service which it was. The record must
// already carry what PrepareCell sets, since an absent image list, another opacity or a point off
// the button gives 0. The service's answer is then returned as the handled flag.
int CLinkColumn::OpenLink(VXListCellInfo& info, bool bPressed)
{
    if (!info.hImageList || !IsPointOnImage(info, 1) || !m_pOwnerList || info.nImageOpacity != 255)
        return 0;
    CMediaFile* pFile = GetRowFile(info);
    if (!pFile)
        return 0;
    return GetFileListCellServices().OpenLink(bPressed, pFile, m_strName);
}

int CLinkColumn::OnCellButtonDown(VXListCellInfo& info)
{
    return OpenLink(info, true);
}

int CLinkColumn::OnCellClick(VXListCellInfo& info)
{
    return OpenLink(info, false);
}

// ---- CListColumnFactory

std::unique_ptr<CFileColumn> CListColumnFactory::CreateFieldColumn(const CWString& strFieldName)
{
    // The rating test comes first and goes by the field's edit kind, not its name, so a field with
    // that kind becomes a rating column whatever it is called. What none of the tests match goes
    // to the library's factory.
    HVDB* pDatabase = GetDatabase();
    if (const CLibraryField* pField = ColumnTypesFindField(pDatabase, strFieldName))
        if (pField->m_nEditType == kRatingEditKind)
            return std::make_unique<CRatingColumn>(pDatabase, strFieldName);
    if (strFieldName == kEpisodeStatusName)
        return std::make_unique<CEpisodeStatusColumn>(pDatabase);
    if (GetProductOption(kProductOptionLinkColumns) && ColumnTypesIsLinkField(strFieldName))
        return std::make_unique<CLinkColumn>(pDatabase, strFieldName);
    return CFileColumnFactory::CreateFieldColumn(strFieldName);
}

std::unique_ptr<CFileColumn> CListColumnFactory::CreateListStatusColumn(const CWString& strName,
                                                                        const CWString& strDisplayName)
{
    return std::make_unique<CListStatusColumn>(GetDatabase(), strName, strDisplayName);
}

std::unique_ptr<CFileColumn> CListColumnFactory::CreateImageColumn(const CWString& strName)
{
    return std::make_unique<CImageColumn>(GetDatabase(), strName);
}

// Columns are created unnamed and get name and settings from the data at the end. With the link
// option off, "Link" matches nothing here and its text goes to the library's factory.
std::unique_ptr<CFileColumn> CListColumnFactory::CreateColumnByKind(const CWString& strKindName,
                                                                    const CWString& strData)
{
    HVDB* pDatabase = GetDatabase();
    std::unique_ptr<CFileColumn> spColumn;
    if (strKindName == u"Rating")
        spColumn = std::make_unique<CRatingColumn>(pDatabase, CWString());
    else if (strKindName == u"List Status")
        spColumn = std::make_unique<CListStatusColumn>(pDatabase, CWString(), CWString());
    else if (strKindName == u"Episode Status")
        spColumn = std::make_unique<CEpisodeStatusColumn>(pDatabase);
    else if (strKindName == u"Image")
        spColumn = std::make_unique<CImageColumn>(pDatabase, CWString());
    else if (GetProductOption(kProductOptionLinkColumns) && strKindName == u"Link")
        spColumn = std::make_unique<CLinkColumn>(pDatabase, CWString());
    // A saved "Field" text shows its field only after it is read, so the library reads it first.
    // For "Artist" that column is dropped and a link column loads the same data; for a field such
    // as "Year" the column just read is returned.
    if (!spColumn && GetProductOption(kProductOptionLinkColumns) && strKindName == u"Field") {
        auto spField = CFileColumnFactory::CreateColumnFromText(strKindName, strData);
        if (spField && ColumnTypesIsLinkField(spField->GetNameText()))
            spColumn = std::make_unique<CLinkColumn>(pDatabase, CWString());
        else
            return spField;
    }
    if (!spColumn)
        return CFileColumnFactory::CreateColumnFromText(strKindName, strData);
    spColumn->LoadFromString(strData);
    return spColumn;
}

std::unique_ptr<CFileColumn> CListColumnFactory::CreateExtraColumn(const CWString& strName, const CWString& strTitle)
{
    auto spColumn = CreateImageColumn(strName);
    // An absent title leaves the display name that the image defaults chose.
    if (strTitle.IsNotEmpty())
        spColumn->SetDisplayName(strTitle);
    return spColumn;
}

std::unique_ptr<CFileColumn> CListColumnFactory::CreateColumnFromText(const CWString& strKindName,
                                                                      const CWString& strText)
{
    return CreateColumnByKind(strKindName, strText);
}

// ---- Accessors

double GetDateCreated(const CPropertyObject& object)
{
    // An object without the property gives 0.0.
    return object.GetDouble(u"Date Created", 0.0);
}

CWString GetImageProperty(const CPropertyObject& object)
{
    return object.GetString(u"Image");
}

CWString GetNotesProperty(const CPropertyObject& object)
{
    return object.GetString(u"Notes");
}

void SetNotesProperty(CPropertyObject& object, const CWString& strNotes)
{
    object.SetString(u"Notes", strNotes);
}

// Does nothing for a null or already destroyed window. The flags keep the window's place in the
// z-order and do not activate it, so a layout pass does not move the focus. For a child window the
// rectangle is in the parent's client coordinates.
void SetCWndChildRect(HWND hChild, const VXRect& rc)
{
    if (hChild && ::IsWindow(hChild))
        ::SetWindowPos(hChild, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
