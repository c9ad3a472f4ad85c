#include "ui/main/actionwindow/ActionWindowPageStats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/lists/ListPageRenderer.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr const char16_t* kStyleNames[kStatisticsStyleCount] = {u"Overview", u"Artist / Album", u"Albums",
                                                                u"Rating Breakdown"};
constexpr int kStyleBoxHeight = 24;
constexpr int kListGap = 4;
constexpr int kListHeight = 160;
constexpr DWORD kStatisticsListStyle = LVS_REPORT | LVS_SHOWSELALWAYS;

CWString NumberText(int64_t nNumber)
{
    // Tables of many rows: no format parsing per row.
    char szDigits[24];
    const auto result = std::to_chars(std::begin(szDigits), std::end(szDigits), nNumber);
    return CWString(std::u16string(szDigits, result.ptr));
}

// Distinct texts (exact comparison) with their number of files; looked up by view, so a
// value seen before needs no copy.
struct STextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view sv) const { return std::hash<std::u16string_view>()(sv); }
};
using CCountMap = std::unordered_map<std::u16string, int64_t, STextHash, std::equal_to<>>;

void Count(CCountMap& mapCounts, std::u16string_view svKey, int64_t nFiles)
{
    const auto it = mapCounts.find(svKey);
    if (it != mapCounts.end())
        it->second += nFiles;
    else
        mapCounts.emplace(svKey, nFiles);
}

// One row per distinct text, sorted by it.
void AppendCounts(const CCountMap& mapCounts, SStatisticsTable& table)
{
    std::vector<const CCountMap::value_type*> aEntries;
    aEntries.reserve(mapCounts.size());
    for (const auto& entry : mapCounts)
        aEntries.push_back(&entry);
    std::sort(aEntries.begin(), aEntries.end(), [](const auto* pA, const auto* pB) { return pA->first < pB->first; });
    table.aRows.reserve(aEntries.size());
    for (const auto* pEntry : aEntries)
        table.aRows.emplace_back(CWString(pEntry->first), NumberText(pEntry->second));
}

// The stored values of up to four fields: records whose stores share the same value blobs
// show the same texts, so a text is made once per distinct combination, not once per file.
constexpr size_t kMaxKeyFields = 4;
using CBlobKey = std::array<const uint8_t*, kMaxKeyFields>;
struct SBlobKeyHash {
    size_t operator()(const CBlobKey& key) const
    {
        size_t nHash = 0;
        for (const uint8_t* p : key)
            nHash = nHash * 1000003u ^ std::hash<const void*>()(p);
        return nHash;
    }
};

using FFileText = std::function<void(CMediaFile& file, std::u16string& strOut)>;

// Counts the files by the text fnText makes of each; apszFields name the stored fields the text
// depends on.
void CountTexts(const CMediaInfoArray& files, std::initializer_list<const char16_t*> apszFields,
                const FFileText& fnText, CCountMap& mapCounts)
{
    HVDB* pLibrary = files.GetDatabase();
    std::array<CDataHolder*, kMaxKeyFields> apStores{};
    bool bByBlob = pLibrary != nullptr && apszFields.size() <= kMaxKeyFields;
    size_t nField = 0;
    for (const char16_t* pszField : apszFields) {
        CLibraryField* pField = bByBlob ? pLibrary->GetFieldArray()->FindField(pszField) : nullptr;
        if (!pField || pField->m_bCalculated) {
            bByBlob = false;
            break;
        }
        apStores[nField] = pField->GetDataHolder();
        apStores[nField++]->Load();
    }
    std::unordered_map<CBlobKey, std::pair<CMediaFile*, int64_t>, SBlobKeyHash> mapGroups;
    std::u16string strText;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        if (!bByBlob || !dynamic_cast<CLibraryMediaFile*>(pFile)) {
            fnText(*pFile, strText);
            Count(mapCounts, strText, 1);
            continue;
        }
        CBlobKey key{};
        for (size_t f = 0; f < nField; ++f)
            key[f] = apStores[f]->GetBlob(pFile);
        auto& group = mapGroups[key];
        if (!group.first)
            group.first = pFile;
        ++group.second;
    }
    for (const auto& [key, group] : mapGroups) {
        fnText(*group.first, strText);
        Count(mapCounts, strText, group.second);
    }
}

void StoredText(CMediaFile& file, const CFieldRef& field, std::u16string& strOut)
{
    strOut.assign(file.GetString(field).View());
}

void BuildOverview(const CMediaInfoArray& files, SStatisticsTable& table)
{
    CCountMap mapArtists;
    CCountMap mapAlbums;
    const CFieldRef artist(u"Artist");
    const CFieldRef album(u"Album");
    CountTexts(
        files, {u"Artist"}, [&](CMediaFile& file, std::u16string& str) { StoredText(file, artist, str); }, mapArtists);
    CountTexts(
        files, {u"Album"}, [&](CMediaFile& file, std::u16string& str) { StoredText(file, album, str); }, mapAlbums);
    int64_t nBytes = 0;
    int64_t nSeconds = 0;
    const CFieldRef fileSize(u"File Size");
    const CFieldRef duration(u"Duration");
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i)) {
            nBytes += pFile->GetInt64(fileSize);
            nSeconds += pFile->GetInt64(duration);
        }
    }
    table.aRows = {
        {u"Files", NumberText(files.GetCount())},
        {u"Artists", NumberText(static_cast<int64_t>(mapArtists.size()))},
        {u"Albums", NumberText(static_cast<int64_t>(mapAlbums.size()))},
        {u"File Size", FormatByteSize(nBytes)},
        {u"Duration", FormatDuration(nSeconds)},
    };
}

void BuildArtistAlbums(const CMediaInfoArray& files, SStatisticsTable& table)
{
    CCountMap mapCounts;
    const CFieldRef album(u"Album");
    // The album artist is made of these (GetAlbumArtist); "Mix Album" comes from the album
    // analysis, which the first read brings up to date.
    if (files.GetCount() > 0 && files.GetFileAt(0))
        (void)files.GetFileAt(0)->GetNumber(kFieldMixAlbum);
    CountTexts(
        files, {kFieldAlbumArtist, kFieldMixAlbum, kFieldArtist, u"Album"},
        [&](CMediaFile& file, std::u16string& str) {
            str.assign(file.GetAlbumArtist().View());
            str += u" - ";
            str += file.GetString(album).View();
        },
        mapCounts);
    AppendCounts(mapCounts, table);
}

void BuildAlbums(const CMediaInfoArray& files, SStatisticsTable& table)
{
    CCountMap mapCounts;
    const CFieldRef album(u"Album");
    CountTexts(
        files, {u"Album"}, [&](CMediaFile& file, std::u16string& str) { StoredText(file, album, str); }, mapCounts);
    AppendCounts(mapCounts, table);
}

void BuildRatings(const CMediaInfoArray& files, SStatisticsTable& table)
{
    std::array<int64_t, 6> anCounts{}; // 0 is "?"
    const CFieldRef rating(u"Rating");
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        const int64_t nRating = pFile->GetInt64(rating);
        ++anCounts[nRating >= 1 && nRating <= 5 ? static_cast<size_t>(nRating) : 0];
    }
    table.aRows.emplace_back(u"?", NumberText(anCounts[0]));
    for (size_t i = 1; i < anCounts.size(); ++i)
        table.aRows.emplace_back(NumberText(static_cast<int64_t>(i)), NumberText(anCounts[i]));
}

} // namespace

int ClampStatisticsStyle(int nStyle)
{
    return std::clamp(nStyle, 0, kStatisticsStyleCount - 1);
}

SStatisticsTable BuildStatisticsTable(int nStyle, const CMediaInfoArray& files)
{
    SStatisticsTable table;
    // One hold of the library's lock for the whole pass: each read would take it again.
    HVDB* pLibrary = files.GetDatabase();
    std::optional<CScopedLock> lock;
    if (pLibrary)
        lock.emplace(pLibrary->GetLock());
    switch (ClampStatisticsStyle(nStyle)) {
    case 0:
        table.strFirstColumn = u"Category";
        table.strSecondColumn = u"Value";
        BuildOverview(files, table);
        break;
    case 1:
        table.strFirstColumn = u"Artist - Album";
        table.strSecondColumn = u"Files";
        BuildArtistAlbums(files, table);
        break;
    case 2:
        table.strFirstColumn = u"Album";
        table.strSecondColumn = u"Files";
        BuildAlbums(files, table);
        break;
    default:
        table.strFirstColumn = u"Rating";
        table.strSecondColumn = u"Files";
        BuildRatings(files, table);
        break;
    }
    return table;
}

// ---- The list

bool CStatisticsListCtrl::CreateList(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, kStatisticsListStyle, VXRect(0, 0, 100, kListHeight), 0))
        return false;
    editable = 0;
    ApplyActionListColours(colours);
    return true;
}

void CStatisticsListCtrl::Fill(int nStyle, const CMediaInfoArray& files)
{
    m_nStyle = ClampStatisticsStyle(nStyle);
    DeleteAllItems();
    DeleteAllColumns();
    m_table = BuildStatisticsTable(m_nStyle, files);
    InsertColumn(m_table.strFirstColumn.GetString(), 0, 0, 85);
    InsertColumn(m_table.strSecondColumn.GetString(), 1, 0, 45);
    int nPosition = 0;
    for (const auto& [strFirst, strSecond] : m_table.aRows) {
        if (VXViewItem* pItem = InsertTextItem(nPosition++, strFirst))
            SetItemText(pItem, 1, strSecond);
    }
    SizeColumns();
    Invalidate();
}

void CStatisticsListCtrl::SizeColumns()
{
    if (!GetHwnd())
        return;
    const int cx = GetClientRect().Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_nStyle == 0) {
        SetColumnWidth(0, 85);
        SetColumnWidth(1, std::max(cx - 87, 0));
    } else {
        SetColumnWidth(0, std::max(cx - 47, 0));
        SetColumnWidth(1, 45);
    }
}

void CStatisticsListCtrl::OnSize(UINT nType, int cx, int cy)
{
    VXListCtrl::OnSize(nType, cx, cy);
    SizeColumns();
}

CWString CStatisticsListCtrl::GetRowsText(bool bSelectedOnly)
{
    std::vector<bool> abSelected(m_table.aRows.size(), !bSelectedOnly);
    if (bSelectedOnly) {
        VXListPosition position = GetFirstSelectedPosition();
        while (position) {
            const int nRow = GetNextSelectedIndex(position);
            if (nRow >= 0 && static_cast<size_t>(nRow) < abSelected.size())
                abSelected[static_cast<size_t>(nRow)] = true;
        }
    }
    CWString strText;
    for (size_t i = 0; i < m_table.aRows.size(); ++i) {
        if (abSelected[i])
            strText += m_table.aRows[i].first + u"\t" + m_table.aRows[i].second + u"\r\n";
    }
    return strText;
}

// ---- The page

CActionWindowPageStats::CActionWindowPageStats(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageStats::~CActionWindowPageStats() = default;

HWND CActionWindowPageStats::StyleBox() const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), kStatisticsStyleBoxId) : nullptr;
}

HWND CActionWindowPageStats::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return hWnd;
    m_nStyle = ClampStatisticsStyle(g_PreferencesKey.ReadInt(kStatisticsStyleSetting, 0));
    const HWND hBox = MakeRowControl(hWnd, u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST,
                                     kStatisticsStyleBoxId);
    for (const char16_t* pszName : kStyleNames) {
        const CWString strName = Translate(pszName);
        ::SendMessageW(hBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    }
    ::SendMessageW(hBox, CB_SETCURSEL, WPARAM(m_nStyle), 0);
    auto spList = MakeVXWnd<CStatisticsListCtrl>();
    if (spList->CreateList(VXWndRef::FromWnd(this)))
        m_spList = std::move(spList);
    return hWnd;
}

bool CActionWindowPageStats::Destroy()
{
    m_spList.reset();
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPageStats::Update(int /*nReason*/)
{
    if (const HWND hBox = StyleBox())
        ::SendMessageW(hBox, CB_SETCURSEL, WPARAM(m_nStyle), 0);
    if (m_spList)
        m_spList->Fill(m_nStyle, GetPane().GetOwner().GetFiles());
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageStats::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CStatisticsMenuSection>(*this));
}

int CActionWindowPageStats::GetPreferredHeight()
{
    return kStyleBoxHeight + kListHeight + kListGap;
}

void CActionWindowPageStats::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Statistics");
}

int CActionWindowPageStats::ConfirmClose()
{
    GetPane().GetOwner().ShowPage(kTagPageName, CWString(), false, true, nullptr, true);
    return 1;
}

bool CActionWindowPageStats::HasSelectedRows()
{
    return m_spList && m_spList->GetFirstSelectedPosition();
}

void CActionWindowPageStats::SelectAllRows()
{
    if (m_spList)
        (void)m_spList->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

bool CActionWindowPageStats::CopySelectedRows()
{
    return !m_spList || PutEditTextOnClipboard(GetHwnd(), m_spList->GetRowsText(true));
}

void CActionWindowPageStats::PrintReport(const CWString& strTitle)
{
    if (m_spList)
        PrintList(m_spList.get(), strTitle);
}

void CActionWindowPageStats::LayoutChildren(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(0);
    PlaceControl(StyleBox(), rc.left, rc.top, rc.Width(), kStyleBoxHeight);
    if (m_spList) {
        const int yList = rc.top + kStyleBoxHeight + kListGap;
        ::MoveWindow(m_spList->GetHwnd(), rc.left, yList, rc.Width(), std::max(rc.bottom - yList, 0), TRUE);
        ::ShowWindow(m_spList->GetHwnd(), SW_SHOWNA);
        m_spList->InvalidateRect(nullptr, true);
    }
}

void CActionWindowPageStats::OnSelChangeCommand(UINT nId)
{
    if (nId == kStatisticsStyleBoxId && StyleBox() && m_spList) {
        SetStyle(static_cast<int>(::SendMessageW(StyleBox(), CB_GETCURSEL, 0, 0)));
        Update(kActionPageUpdateShown);
    }
}
