/*
 * Produces the cells of two link columns and turns presses on them into a store page or a preview.
 * The derived classes supply the cell value through GetSortText and the page through MakeUrl; the
 * shared base decides from the value and the retailer id whether the cell looks like a link. A
 * press is narrowed down to exactly one file before anything opens or plays, and both actions go
 * through GetSpecialListServices.
 */
#include "ui/framework/speciallists/LinkColumns.h"

#include "core/Encoding.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/framework/speciallists/SpecialListServices.h"

namespace {

const char16_t* const kLinkAmazonKind = u"Amazon Link URL";
const char16_t* const kLinkArtistKind = u"Artist Link URL";
const char16_t* const kLinkSiteName = u"Amazon.com";

} // namespace

CWString GetRetailerId(CMediaFile* pFile)
{
    if (!pFile)
        return {};
    const CWString strMp3 = pFile->GetString(kLinkColumnMp3Asin);
    return strMp3.IsNotEmpty() ? strMp3 : pFile->GetString(kLinkColumnCdAsin);
}

CRetailerLinkColumn::CRetailerLinkColumn(HVDB* pDatabase, const CWString& strKindName, const CWString& strHeader,
                                         const CWString& strText)
    : CListCellColumn(pDatabase)
{
    // The name doubles as the kind name that GetKindName returns, so it stays untranslated; only
    // the header is translated.
    m_strName = strKindName;
    m_strDisplayName = Translate(strHeader);
    // Loaded last, so the defaults above cannot overwrite what the saved text brings.
    if (strText.IsNotEmpty())
        LoadFromString(strText);
}

bool CRetailerLinkColumn::HasCellText(CMediaFile* pFile)
{
    CWString strText;
    GetSortText(strText, pFile, nullptr, 0);
    return strText.IsNotEmpty();
}

int CRetailerLinkColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    // Both are needed: a file with an artist but no retailer id shows plain text.
    if (GetRetailerId(pFile).IsNotEmpty() && HasCellText(pFile))
        ApplyHoverLink(info);
    return 0;
}

int CRetailerLinkColumn::OnCellButtonDown(VXListCellInfo& info)
{
    // Text is tested first, so a point that hits both counts as text.
    const bool bOnText = IsPointOnText(info) != 0;
    const bool bOnImage = !bOnText && IsPointOnImage(info, 0) != 0;
    CZNFileListCtrl* pList = GetOwnerList();
    if (!pList || !(bOnText || bOnImage))
        return 0;
    CMediaInfoArray files(m_pDatabase);
    const std::vector<int> anSelected = pList->GetSelectedRows();
    // A press inside the selection stands for the whole selection, a press outside it for the
    // pressed row alone. With three rows selected, pressing one of them collects three files and
    // the count test below ends the press without action.
    if (std::find(anSelected.begin(), anSelected.end(), info.nItem) != anSelected.end())
        pList->CollectFiles(files, kCollectSelected, nullptr, true);
    else
        files.CopyEntry(pList->GetShownFiles(), info.nItem);
    if (files.GetCount() != 1)
        return 0;
    const CWString strId = GetRetailerId(files.GetFileAt(0));
    if (strId.IsEmpty())
        return 0;
    ISpecialListServices& services = GetSpecialListServices();
    if (bOnText) {
        services.OpenStoreLink(kLinkColumnStoreName, MakeUrl(strId));
        return 1;
    }
    // No entry is marked as current when the list goes to the player.
    files.SetCurrent(-1);
    services.PlayFileList(files);
    return 1;
}

CAmazonLinkColumn::CAmazonLinkColumn(HVDB* pDatabase, const CWString& strText)
    : CRetailerLinkColumn(pDatabase, kLinkAmazonKind, u"Amazon", strText)
{
}

void CAmazonLinkColumn::GetSortText(CWString& strOut, CMediaFile* /*pFile*/, const SMediaInfoEntry* /*pEntry*/,
                                    int nMode)
{
    // The value is an XML description of image and text that does not depend on the file, so the
    // retailer id alone decides which rows become links.
    CXmlPropertyHolder cell;
    cell.SetString(u"ImageFilename", GetSpecialListServices().GetSuggestionImagePath());
    cell.SetInt(u"ImageCount", 1);
    cell.SetInt(u"ImageAlignment", 0);
    cell.SetString(u"Text", Translate(u"Details"));
    cell.SetInt(u"Text Link", 1);
    cell.SetInt(u"Text Alignment", 2);
    strOut = cell.ToXml();
    PostProcessValue(strOut, nMode);
}

std::unique_ptr<CFileColumn> CAmazonLinkColumn::Clone() const
{
    auto spClone = std::make_unique<CAmazonLinkColumn>(m_pDatabase);
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CAmazonLinkColumn::GetCellTooltip(CWString& strText, CMediaFile* pFile)
{
    if (!HasCellText(pFile))
        return 0;
    // The site name is appended after translation, so it is not part of the text to translate.
    strText = Translate(u"Click to get preview or details from ") + kLinkSiteName;
    return 1;
}

CWString CAmazonLinkColumn::MakeUrl(const CWString& strId) const
{
    // An id of B01 gives the path /dp/B01; encoding keeps special characters from altering the
    // path.
    return CWString(kLinkColumnRetailerHost) + u"/dp/" + UrlEncodeUtf8(strId);
}

CArtistLinkColumn::CArtistLinkColumn(HVDB* pDatabase, const CWString& strText)
    : CRetailerLinkColumn(pDatabase, kLinkArtistKind, u"Artist", strText)
{
}

void CArtistLinkColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* /*pEntry*/,
                                    int /*nMode*/)
{
    // An empty artist, or no file, makes HasCellText false, which removes both the link look and
    // the tooltip.
    strOut = pFile ? pFile->GetString(u"Artist") : CWString();
}

std::unique_ptr<CFileColumn> CArtistLinkColumn::Clone() const
{
    auto spClone = std::make_unique<CArtistLinkColumn>(m_pDatabase);
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CArtistLinkColumn::GetCellTooltip(CWString& strText, CMediaFile* pFile)
{
    if (!HasCellText(pFile))
        return 0;
    strText = Translate(u"Click to go to artist details page at ") + kLinkSiteName;
    return 1;
}

CWString CArtistLinkColumn::MakeUrl(const CWString& strId) const
{
    // The path carries the file's own retailer id, the same one the product page uses, not the
    // artist's name.
    return CWString(kLinkColumnRetailerHost) + u"/dp/artist-redirect/" + UrlEncodeUtf8(strId);
}
