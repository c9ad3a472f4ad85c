#include "ui/main/actionwindow/ActionWindowPageStats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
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

// The files' records, resolved once, with their rows in the library's column stores (-1 for
// a record that has none there: it is read through the record). Reading a field is then one
// pass down its column rather than a lookup and a lock per file and field.
class CStatisticsColumns {
public:
    explicit CStatisticsColumns(const CMediaInfoArray& files)
        : m_pLibrary(files.GetDatabase()), m_nListed(files.GetCount())
    {
        CMediaFileMap* pMap = m_pLibrary ? m_pLibrary->GetFileMap() : nullptr;
        const int nCount = files.GetCount();
        m_apRecords.reserve(static_cast<size_t>(nCount));
        m_anRows.reserve(static_cast<size_t>(nCount));
        for (int i = 0; i < nCount; ++i) {
            CMediaFile* pFile = pMap ? pMap->GetFileLocked(files.GetKeyAt(i)) : files.GetFileAt(i);
            if (!pFile)
                continue;
            m_apRecords.push_back(pFile);
            // Only library records have rows in the column stores.
            m_anRows.push_back(typeid(*pFile) == typeid(CLibraryMediaFile) ? pFile->GetRowIndex() : -1);
        }
    }

    // The files listed, and those of them that have a record.
    int GetListedCount() const { return m_nListed; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    size_t GetCount() const { return m_apRecords.size(); }
    CMediaFile& GetRecord(size_t n) const { return *m_apRecords[n]; }
    bool HasRow(size_t n) const { return m_anRows[n] >= 0; }

    // The field's column store, loaded; null for a calculated field (no cells of its own),
    // for an album field unless the caller brought the album analysis up to date, and without
    // a library.
    CDataHolder* FindStore(const char16_t* pszField, bool bAlbumInfoReady) const
    {
        CLibraryField* pField = m_pLibrary ? m_pLibrary->GetFieldArray()->FindField(pszField) : nullptr;
        if (!pField || pField->m_bCalculated || (pField->m_bAlbumInfo && !bAlbumInfoReady))
            return nullptr;
        CDataHolder* pStore = pField->GetDataHolder();
        pStore->Load();
        return pStore;
    }
    // One cell (or null) per file.
    void ReadCells(CDataHolder& store, CDynArray<const uint8_t*>& aCells) const
    {
        store.GetRowSnapshot(m_anRows, aCells, m_spPool);
    }

    // The field's value of every file, as 64-bit whole numbers (as GetInt64 reads them).
    std::vector<int64_t> ReadNumbers(const char16_t* pszField) const
    {
        std::vector<int64_t> anValues(GetCount());
        CDataHolder* pStore = FindStore(pszField, false);
        CDynArray<const uint8_t*> aCells;
        if (pStore)
            ReadCells(*pStore, aCells);
        // What a record without a value reads (as the store's own number read).
        const double dDefault = pStore ? TextToDouble(pStore->GetDefaultText()) : 0.0;
        const CFieldRef field(pszField);
        CValueHandlerSet handlers(m_pLibrary);
        const uint8_t* pLastCell = nullptr;
        int64_t nLastValue = 0;
        for (size_t n = 0; n < anValues.size(); ++n) {
            if (!pStore || !HasRow(n)) {
                anValues[n] = GetRecord(n).GetInt64(field);
                continue;
            }
            const uint8_t* pCell = aCells[static_cast<int>(n)];
            if (!pCell || pCell != pLastCell) {
                double dValue = dDefault;
                if (pCell)
                    handlers.GetNumber(pCell, &dValue, &GetRecord(n));
                nLastValue = TruncateToInt64(dValue);
                pLastCell = pCell;
            }
            anValues[n] = nLastValue;
        }
        return anValues;
    }

private:
    HVDB* m_pLibrary;
    int m_nListed;
    std::vector<CMediaFile*> m_apRecords;
    std::vector<int> m_anRows;
    mutable CRefPtr<CBlockAllocator> m_spPool;
};

// The stored values of up to four fields: records whose stores share the same value cells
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

// The text of a file: from its record, or from the cells of its group (pKey, one per field
// named to CountTexts) when it was read by cell.
using FFileText = std::function<void(CMediaFile& file, const CBlobKey* pKey, std::u16string& strOut)>;

// Counts the files by the text fnText makes of each; apszFields name the stored fields the text
// depends on (album fields read as they are: the caller brings the album analysis up to date).
void CountTexts(const CStatisticsColumns& columns, std::initializer_list<const char16_t*> apszFields,
                const FFileText& fnText, CCountMap& mapCounts)
{
    std::array<CDynArray<const uint8_t*>, kMaxKeyFields> aColumns;
    bool bByCell = apszFields.size() <= kMaxKeyFields;
    size_t nField = 0;
    for (const char16_t* pszField : apszFields) {
        CDataHolder* pStore = bByCell ? columns.FindStore(pszField, true) : nullptr;
        if (!pStore) {
            bByCell = false;
            break;
        }
        columns.ReadCells(*pStore, aColumns[nField++]);
    }
    // Neighbours often share their cells (an album's tracks): they join the last group
    // without a lookup.
    std::unordered_map<CBlobKey, std::pair<CMediaFile*, int64_t>, SBlobKeyHash> mapGroups;
    std::pair<CMediaFile*, int64_t>* pLastGroup = nullptr;
    CBlobKey lastKey{};
    std::u16string strText;
    for (size_t n = 0; n < columns.GetCount(); ++n) {
        if (!bByCell || !columns.HasRow(n)) {
            fnText(columns.GetRecord(n), nullptr, strText);
            Count(mapCounts, strText, 1);
            continue;
        }
        CBlobKey key{};
        for (size_t f = 0; f < nField; ++f)
            key[f] = aColumns[f][static_cast<int>(n)];
        if (!pLastGroup || key != lastKey) {
            pLastGroup = &mapGroups[key];
            lastKey = key;
            if (!pLastGroup->first)
                pLastGroup->first = &columns.GetRecord(n);
        }
        ++pLastGroup->second;
    }
    for (const auto& [key, group] : mapGroups) {
        fnText(*group.first, bByCell ? &key : nullptr, strText);
        Count(mapCounts, strText, group.second);
    }
}

// One stored field's text as the record reads it (GetString), made straight from its cell when
// there is one: no lock, field lookup or record read per distinct value.
class CStoredText {
public:
    explicit CStoredText(HVDB* pLibrary, const char16_t* pszField) : m_field(pszField)
    {
        CLibraryField* pField = pLibrary ? pLibrary->GetFieldArray()->FindField(pszField) : nullptr;
        if (!pField || pField->m_bCalculated || pField->m_bAlbumInfo)
            return;
        m_pField = pField;
        m_pStore = pField->GetDataHolder();
        m_spHandlers = std::make_unique<CValueHandlerSet>(pLibrary);
    }

    void Get(CMediaFile& file, const uint8_t* const* ppCell, std::u16string& strOut)
    {
        if (!ppCell || !m_pStore) {
            strOut.assign(file.GetString(m_field).View());
            return;
        }
        if (*ppCell)
            m_spHandlers->GetText(*ppCell, &m_strText, &file);
        else
            m_strText = m_pStore->GetDefaultText();
        m_pField->FormatValue(m_strText, kValueStored);
        strOut.assign(m_strText.View());
    }

private:
    CFieldRef m_field;
    CLibraryField* m_pField = nullptr;
    CDataHolder* m_pStore = nullptr;
    std::unique_ptr<CValueHandlerSet> m_spHandlers;
    CWString m_strText;
};

// Counts the files by one stored field's text.
void CountFieldTexts(const CStatisticsColumns& columns, const char16_t* pszField, CCountMap& mapCounts)
{
    CStoredText text(columns.GetLibrary(), pszField);
    CountTexts(
        columns, {pszField},
        [&](CMediaFile& file, const CBlobKey* pKey, std::u16string& str) {
            text.Get(file, pKey ? &(*pKey)[0] : nullptr, str);
        },
        mapCounts);
}

void BuildOverview(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CCountMap mapArtists;
    CCountMap mapAlbums;
    CountFieldTexts(columns, u"Artist", mapArtists);
    CountFieldTexts(columns, u"Album", mapAlbums);
    int64_t nBytes = 0;
    int64_t nSeconds = 0;
    for (const int64_t nSize : columns.ReadNumbers(u"File Size"))
        nBytes += nSize;
    for (const int64_t nDuration : columns.ReadNumbers(u"Duration"))
        nSeconds += nDuration;
    table.aRows = {
        {u"Files", NumberText(columns.GetListedCount())},
        {u"Artists", NumberText(static_cast<int64_t>(mapArtists.size()))},
        {u"Albums", NumberText(static_cast<int64_t>(mapAlbums.size()))},
        {u"File Size", FormatByteSize(nBytes)},
        {u"Duration", FormatDuration(nSeconds)},
    };
}

void BuildArtistAlbums(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CCountMap mapCounts;
    CStoredText album(columns.GetLibrary(), u"Album");
    // The album artist is made of these (GetAlbumArtist); "Mix Album" comes from the album
    // analysis, which the first read brings up to date.
    if (columns.GetCount() > 0)
        (void)columns.GetRecord(0).GetNumber(kFieldMixAlbum);
    // The album artist as GetAlbumArtist makes it, from the group's cells.
    CStoredText albumArtist(columns.GetLibrary(), kFieldAlbumArtist);
    CStoredText artist(columns.GetLibrary(), kFieldArtist);
    CValueHandlerSet handlers(columns.GetLibrary());
    CountTexts(
        columns, {kFieldAlbumArtist, kFieldMixAlbum, kFieldArtist, u"Album"},
        [&](CMediaFile& file, const CBlobKey* pKey, std::u16string& str) {
            if (!pKey) {
                str.assign(file.GetAlbumArtist().View());
            } else {
                albumArtist.Get(file, &(*pKey)[0], str);
                if (str.empty()) {
                    double dMix = 0.0;
                    if ((*pKey)[1])
                        handlers.GetNumber((*pKey)[1], &dMix, &file);
                    else
                        dMix = file.GetNumber(kFieldMixAlbum);
                    if (dMix != 0.0)
                        str = u"(Multiple Artists)";
                    else
                        artist.Get(file, &(*pKey)[2], str);
                }
            }
            str += u" - ";
            std::u16string strAlbum;
            album.Get(file, pKey ? &(*pKey)[3] : nullptr, strAlbum);
            str += strAlbum;
        },
        mapCounts);
    AppendCounts(mapCounts, table);
}

void BuildAlbums(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CCountMap mapCounts;
    CountFieldTexts(columns, u"Album", mapCounts);
    AppendCounts(mapCounts, table);
}

void BuildRatings(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    std::array<int64_t, 6> anCounts{}; // 0 is "?"
    for (const int64_t nRating : columns.ReadNumbers(u"Rating"))
        ++anCounts[nRating >= 1 && nRating <= 5 ? static_cast<size_t>(nRating) : 0];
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
    const CStatisticsColumns columns(files);
    switch (ClampStatisticsStyle(nStyle)) {
    case 0:
        table.strFirstColumn = u"Category";
        table.strSecondColumn = u"Value";
        BuildOverview(columns, table);
        break;
    case 1:
        table.strFirstColumn = u"Artist - Album";
        table.strSecondColumn = u"Files";
        BuildArtistAlbums(columns, table);
        break;
    case 2:
        table.strFirstColumn = u"Album";
        table.strSecondColumn = u"Files";
        BuildAlbums(columns, table);
        break;
    default:
        table.strFirstColumn = u"Rating";
        table.strSecondColumn = u"Files";
        BuildRatings(columns, table);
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
