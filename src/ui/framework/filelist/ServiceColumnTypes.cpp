/*
 * Columns whose cells show the state of a service, each giving its text through GetSortText and
 * some adding an image, a link look, a click action or a tooltip. The rip column passes its value
 * operations to a wrapped property column, draws its checkbox from the file's exclude property and
 * hands presses to the track list. Burn and episode cells ask the cell services at each call and
 * the status cell asks its owner list, so these classes keep no copy of those values. Clone builds
 * a new column through the constructor, then calls CopyCellColumnTo on it.
 */
#include "ui/framework/filelist/ServiceColumnTypes.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/tools/SmallIcons.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/lists/ListCell.h"

namespace {

constexpr int kServiceColumnsRipPropertyType = 2;
constexpr int kServiceColumnsRippingOpacity = 100;

} // namespace

// ---- CRipCheckboxColumn

CRipCheckboxColumn::CRipCheckboxColumn(HVDB* pDatabase, IRipTrackList* pTrackList)
    : CListCellColumn(pDatabase),
      m_pTrackList(pTrackList),
      m_spProperty(CFileColumnFactory(pDatabase).CreateFilePropertyColumn(kRipColumnName, u"Rip",
                                                                          kServiceColumnsRipPropertyType))
{
    // The same name and kind go to the wrapped property column above, so both answer for the same
    // property; change them together.
    m_strName = kRipColumnName;
    m_strDisplayName = u"Rip";
    m_nValueKind = kServiceColumnsRipPropertyType;
}

CRipCheckboxColumn::~CRipCheckboxColumn() = default;

void CRipCheckboxColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    m_spProperty->GetSortText(strOut, pFile, pEntry, nMode);
}

int CRipCheckboxColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry)
{
    return m_spProperty->SetValue(bTestOnly, strValue, pFile, pEntry);
}

bool CRipCheckboxColumn::IsPropertyColumn(const CWString& strName) const
{
    return m_spProperty->IsPropertyColumn(strName);
}

std::unique_ptr<CFileColumn> CRipCheckboxColumn::Clone() const
{
    // The constructor gives the copy a property column of its own, while the track list pointer is
    // shared and not owned by either.
    auto spClone = std::make_unique<CRipCheckboxColumn>(m_pDatabase, m_pTrackList);
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CRipCheckboxColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    // Only files of type "cda", in upper or lower case, get a checkbox image. A file without the
    // exclude property reads as 0 and so shows as checked: tracks are ripped unless excluded.
    if (pFile && pFile->GetString(u"File Type").CompareNoCase(u"cda") == 0) {
        const bool bExcluded = pFile->CPropertyObject::GetInt(kRipExcludeProperty, 0) != 0;
        info.nImage = GetSmallIconHelper().GetIconIndex(bExcluded ? u"Unchecked" : u"Checked");
    }
    const bool bRipping = m_pTrackList && m_pTrackList->IsRipping();
    // While the drive is ripping the box is drawn at 100 of 255, which dims it; with no track list
    // it stays at full strength.
    info.nImageOpacity = bRipping ? kServiceColumnsRippingOpacity : 255;
    info.nImageAlign = 1;
    info.bNoText = 1;
    return 0;
}

// A press on a selected row acts on the whole selection, a press elsewhere on that row alone. With
// rows 2, 3 and 5 selected, pressing row 3 flips all three and pressing row 4 flips only row 4.
// Without a track list or an owner list nothing is flipped.
int CRipCheckboxColumn::OnCellButtonDown(VXListCellInfo& info)
{
    if (!m_pTrackList || !m_pOwnerList)
        return 1;
    std::vector<int> anRows;
    VXViewItem* pItem = m_pOwnerList->GetItemByIndex(info.nItem);
    if (pItem && pItem->IsSelected())
        anRows = m_pOwnerList->GetSelectedRows();
    else
        anRows.push_back(info.nItem);
    m_pTrackList->ToggleRipSelection(anRows, -1);
    return 1;
}

// ---- CBurnInfoColumn

CBurnInfoColumn::CBurnInfoColumn(HVDB* pDatabase, IRipTrackList* pTrackList, const CWString& strDisplayName,
                                 const CWString& strName)
    : CListCellColumn(pDatabase), m_pTrackList(pTrackList)
{
    m_strName = strName;
    m_strDisplayName = strDisplayName;
}

void CBurnInfoColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int)
{
    // Emptied first, so a null file, a file outside the burn queue or an unknown column name gives
    // empty text.
    strOut.Empty();
    SBurnQueueEntry entry;
    if (!pFile || !GetFileListCellServices().FindBurnEntry(pFile, entry))
        return;
    if (m_strName == kBurnQueueName)
        strOut = entry.m_strName;
    else if (m_strName == kBurnQueuePath)
        strOut = entry.m_strPath;
    else if (m_strName == kBurnDiscNumber)
        strOut = entry.m_strDiscNumber;
}

int CBurnInfoColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry*)
{
    // Of the burn columns only the queue name can be edited; path and disc number refuse with 0.
    if (m_strName != kBurnQueueName)
        return 0;
    SBurnQueueEntry entry;
    // A test call answers 1 without renaming, so the caller can ask whether editing is possible
    // before it has a value.
    if (!bTestOnly && pFile && GetFileListCellServices().FindBurnEntry(pFile, entry))
        GetFileListCellServices().RenameBurnEntry(pFile, strValue);
    return 1;
}

std::unique_ptr<CFileColumn> CBurnInfoColumn::Clone() const
{
    auto spClone = std::make_unique<CBurnInfoColumn>(m_pDatabase, m_pTrackList, m_strDisplayName, m_strName);
    CopyCellColumnTo(*spClone);
    return spClone;
}

// ---- CListStatusColumn

CListStatusColumn::CListStatusColumn(HVDB* pDatabase, const CWString& strName, const CWString& strDisplayName)
    : CListCellColumn(pDatabase)
{
    m_strName = strName;
    m_strDisplayName = strDisplayName;
    m_nValueKind = 1;
}

void CListStatusColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    (void)pEntry;
    strOut.Empty();
    if (!m_pOwnerList)
        return;
    // The owner list gets the file's index among its shown files; a null file is still passed on,
    // with index -1.
    const int nIndex = pFile ? m_pOwnerList->GetShownFiles().FindKey(pFile->GetKey()) : -1;
    strOut = m_pOwnerList->GetListStatusTextFor(pFile, nIndex);
    PostProcessValue(strOut, nMode);
}

std::unique_ptr<CFileColumn> CListStatusColumn::Clone() const
{
    auto spClone = std::make_unique<CListStatusColumn>(m_pDatabase, m_strName, m_strDisplayName);
    CopyCellColumnTo(*spClone);
    return spClone;
}

// ---- CEpisodeStatusColumn

CEpisodeStatusColumn::CEpisodeStatusColumn(HVDB* pDatabase) : CListCellColumn(pDatabase)
{
    m_strName = kEpisodeStatusName;
    m_strDisplayName = kEpisodeStatusName;
    m_nValueKind = 1;
    SetInt(kColumnDisableAutoCompleteTooltip, 1);
}

bool CEpisodeStatusColumn::LoadFromString(const CWString& strText)
{
    CFileColumn::LoadFromString(strText);
    // Set again after the base has read the text, so the flag is 1 whatever the text held.
    SetInt(kColumnDisableAutoCompleteTooltip, 1);
    return true;
}

void CEpisodeStatusColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int)
{
    IFileListCellServices& services = GetFileListCellServices();
    if (services.HasPodcasting())
        strOut = services.GetEpisodeStatusText(pFile);
}

std::unique_ptr<CFileColumn> CEpisodeStatusColumn::Clone() const
{
    auto spClone = std::make_unique<CEpisodeStatusColumn>(m_pDatabase);
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CEpisodeStatusColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    // The cell looks like a link only when the file has both a feed and an episode address; one
    // alone leaves it plain.
    if (pFile && pFile->GetString(u"Feed URL").IsNotEmpty() && pFile->GetString(u"Episode URL").IsNotEmpty())
        ApplyHoverLink(info);
    return 0;
}

int CEpisodeStatusColumn::OnCellClick(VXListCellInfo& info)
{
    // The file is looked up from the clicked row, and the podcasting service decides which action
    // its episode needs.
    CMediaFile* pFile = GetRowFile(info);
    IFileListCellServices& services = GetFileListCellServices();
    if (pFile && services.HasPodcasting())
        services.RunEpisodeAction(pFile);
    return 0;
}

int CEpisodeStatusColumn::GetCellTooltip(CWString& strText, CMediaFile* pFile)
{
    IFileListCellServices& services = GetFileListCellServices();
    // The service is asked for a tooltip only when podcasting is present; otherwise the answer is
    // 0 and strText stays as it was.
    return services.HasPodcasting() && services.GetEpisodeTooltip(pFile, strText) ? 1 : 0;
}
