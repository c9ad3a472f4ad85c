#include "ui/main/actionwindow/StatisticsTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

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
#include "library/storage/StoreEntries.h"
#include "library/storage/ValueHandlers.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SimpleWorker.h"
#include "system/threads/SliceSort.h"

namespace {

// Texts kept end to end in one buffer: a table of many names makes no allocation per name.
class CTextTable {
public:
    // Append adds to the text that the next End closes.
    void Append(std::u16string_view sv) { m_strUnits.append(sv); }
    int End()
    {
        m_anEnds.push_back(m_strUnits.size());
        return int(m_anEnds.size()) - 1;
    }
    int Add(std::u16string_view sv)
    {
        Append(sv);
        return End();
    }
    std::u16string_view Get(int nText) const
    {
        const size_t nBegin = nText == 0 ? 0 : m_anEnds[size_t(nText) - 1];
        return std::u16string_view(m_strUnits).substr(nBegin, m_anEnds[size_t(nText)] - nBegin);
    }

private:
    std::u16string m_strUnits;
    std::vector<size_t> m_anEnds;
};

// The files' records, each once with the number of times it is listed: library records in the
// order of their rows in the column stores, then those that have no row there (read through the
// record). Reading a field is then one pass down its column in the order its cells were made,
// where records that share a cell (an album's tracks) mostly follow each other, rather than a
// lookup and a lock per file and field.
class CStatisticsColumns {
public:
    explicit CStatisticsColumns(const CMediaInfoArray& files)
        : m_pLibrary(files.GetDatabase()), m_nListed(files.GetCount())
    {
        CMediaFileMap* pMap = m_pLibrary ? m_pLibrary->GetFileMap() : nullptr;
        std::vector<std::pair<int, CMediaFile*>> aRowRecords;
        std::vector<CMediaFile*> apOthers;
        // A list that is not small beside the library is put in row order by row, without
        // a copy; a small one is sorted.
        const bool bByRow = pMap && size_t(m_nListed) * 8 >= size_t(pMap->GetCount());
        if (bByRow) {
            m_apRecords.assign(size_t(pMap->GetCount()) + 1, nullptr);
            m_anTimes.assign(m_apRecords.size(), 0);
        }
        for (int i = 0; i < m_nListed; ++i) {
            CMediaFile* pFile = pMap ? pMap->GetFileLocked(files.GetKeyAt(i)) : files.GetFileAt(i);
            if (!pFile)
                continue;
            // Only library records have rows in the column stores.
            const int nRow = typeid(*pFile) == typeid(CLibraryMediaFile) ? pFile->GetRowIndex() : -1;
            if (nRow < 0)
                apOthers.push_back(pFile);
            else if (!bByRow)
                aRowRecords.emplace_back(nRow, pFile);
            else
                PlaceByRow(nRow, pFile);
        }
        if (bByRow)
            DrawRowsTogether();
        else
            TakeSorted(aRowRecords);
        m_apRecords.insert(m_apRecords.end(), apOthers.begin(), apOthers.end());
        m_anTimes.resize(m_apRecords.size(), 1);
    }

    // The files listed; the records among them, and the times each is listed.
    int GetListedCount() const { return m_nListed; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    size_t GetCount() const { return m_apRecords.size(); }
    CMediaFile& GetRecord(size_t n) const { return *m_apRecords[n]; }
    int64_t GetTimes(size_t n) const { return m_anTimes[n]; }
    // The records that have rows come first.
    size_t GetCountWithRows() const { return m_nWithRows; }

    // The field's column store, loaded; null for a calculated field (no cells of its own),
    // for an album field unless the caller brought the album analysis up to date, and without
    // a library. Under the library's lock.
    CDataHolder* FindStore(const char16_t* pszField, bool bAlbumInfoReady) const
    {
        CLibraryField* pField = FindField(pszField);
        if (!pField || pField->m_bCalculated || (pField->m_bAlbumInfo && !bAlbumInfoReady))
            return nullptr;
        CDataHolder* pStore = pField->GetDataHolder();
        pStore->Load();
        return pStore->IsLoaded() ? pStore : nullptr;
    }
    CLibraryField* FindField(const char16_t* pszField) const
    {
        return m_pLibrary ? m_pLibrary->GetFieldArray()->FindField(pszField) : nullptr;
    }
    // Calls fn(n, cell or null) for each record that has a row, from a loaded store, a block
    // of rows at a time: on any thread while the caller holds the library's lock.
    template <typename TFn>
    void ForEachCell(CDataHolder& store, CRefPtr<CBlockAllocator>& spPool, TFn fn) const
    {
        CDynArray<const uint8_t*> aCells;
        for (size_t nFirst = 0; nFirst < m_nWithRows; nFirst += kCellBlock) {
            const size_t nCount = std::min(kCellBlock, m_nWithRows - nFirst);
            store.GetRowSnapshot(std::span<const int>(m_anRows).subspan(nFirst, nCount), aCells, spPool);
            for (size_t k = 0; k < nCount; ++k)
                fn(nFirst + k, aCells[int(k)]);
        }
    }

private:
    // Cells read at a time: a small buffer, used again block after block.
    static constexpr size_t kCellBlock = 16384;

    void PlaceByRow(int nRow, CMediaFile* pFile)
    {
        if (size_t(nRow) >= m_apRecords.size()) {
            m_apRecords.resize(size_t(nRow) * 2, nullptr);
            m_anTimes.resize(m_apRecords.size(), 0);
        }
        m_apRecords[size_t(nRow)] = pFile;
        ++m_anTimes[size_t(nRow)];
    }
    // The rows placed, in order, to the front.
    void DrawRowsTogether()
    {
        for (size_t nRow = 0; nRow < m_apRecords.size(); ++nRow) {
            if (m_anTimes[nRow] == 0)
                continue;
            const size_t n = m_anRows.size();
            m_apRecords[n] = m_apRecords[nRow];
            m_anTimes[n] = m_anTimes[nRow];
            m_anRows.push_back(int(nRow));
        }
        m_nWithRows = m_anRows.size();
        m_apRecords.resize(m_nWithRows);
        m_anTimes.resize(m_nWithRows);
    }
    void TakeSorted(std::vector<std::pair<int, CMediaFile*>>& aRowRecords)
    {
        std::sort(aRowRecords.begin(), aRowRecords.end());
        for (const auto& [nRow, pFile] : aRowRecords) {
            if (!m_anRows.empty() && m_anRows.back() == nRow) {
                ++m_anTimes.back();
                continue;
            }
            m_anRows.push_back(nRow);
            m_apRecords.push_back(pFile);
            m_anTimes.push_back(1);
        }
        m_nWithRows = m_anRows.size();
    }

    HVDB* m_pLibrary;
    int m_nListed;
    std::vector<CMediaFile*> m_apRecords;
    std::vector<int> m_anTimes;
    size_t m_nWithRows = 0;
    std::vector<int> m_anRows;
};

// A pass down one field's column. ReadCells touches only the column store's cells, so passes
// run on worker threads at once; ReadRecords then reads what the store does not hold through
// the records, on the thread that holds the library's lock.
class CColumnPass {
public:
    virtual ~CColumnPass() = default;
    virtual void ReadCells() = 0;
    virtual void ReadRecords() = 0;
};

void ReadColumns(std::initializer_list<CColumnPass*> apPasses)
{
    const std::vector<CColumnPass*> aPasses(apPasses);
    CSimpleWorker worker(std::min(int(aPasses.size()), GetUsableCoreCount()));
    worker.Run([&](int n) { aPasses[size_t(n)]->ReadCells(); }, int(aPasses.size()) - 1);
    for (CColumnPass* pPass : aPasses)
        pPass->ReadRecords();
}

// A numeric field's value of every file, as a 64-bit whole number (as GetInt64 reads it).
class CNumberColumn final : public CColumnPass {
public:
    CNumberColumn(const CStatisticsColumns& columns, const char16_t* pszField)
        : m_columns(columns), m_field(pszField), m_pStore(columns.FindStore(pszField, false))
    {
        // What a record without a value reads (as the store's own number read).
        if (m_pStore)
            m_dDefault = TextToDouble(m_pStore->GetDefaultText());
    }

    int64_t GetValue(size_t n) const { return m_anValues[n]; }
    // Over the files listed.
    int64_t Sum() const
    {
        int64_t nSum = 0;
        for (size_t n = 0; n < m_anValues.size(); ++n)
            nSum += m_anValues[n] * m_columns.GetTimes(n);
        return nSum;
    }

    void ReadCells() override
    {
        m_anValues.assign(m_columns.GetCount(), 0);
        m_anByRecord.clear();
        const size_t nWithCells = m_pStore ? m_columns.GetCountWithRows() : 0;
        for (size_t n = nWithCells; n < m_anValues.size(); ++n)
            m_anByRecord.push_back(n);
        if (!m_pStore)
            return;
        CValueHandlerSet handlers(m_columns.GetLibrary());
        const uint8_t* pLastCell = nullptr;
        int64_t nLastValue = TruncateToInt64(m_dDefault);
        CRefPtr<CBlockAllocator> spPool;
        m_columns.ForEachCell(*m_pStore, spPool, [&](size_t n, const uint8_t* pCell) {
            // A file-name cell reads its record's values.
            if (pCell && GetBlobHandler(pCell) == eHandlerFilename) {
                m_anByRecord.push_back(n);
                return;
            }
            if (pCell != pLastCell) {
                double dValue = m_dDefault;
                if (pCell)
                    handlers.GetNumber(pCell, &dValue, nullptr);
                nLastValue = TruncateToInt64(dValue);
                pLastCell = pCell;
            }
            m_anValues[n] = nLastValue;
        });
    }

    void ReadRecords() override
    {
        for (const size_t n : m_anByRecord)
            m_anValues[n] = m_columns.GetRecord(n).GetInt64(m_field);
    }

private:
    const CStatisticsColumns& m_columns;
    const CFieldRef m_field;
    CDataHolder* m_pStore;
    double m_dDefault = 0.0;
    std::vector<int64_t> m_anValues;
    std::vector<size_t> m_anByRecord; // the files ReadRecords reads
};

// A stored field's values over the files: a value number per file, and each value's text as the
// record reads it (GetString). Cells of equal bytes hold one value, and equal values often sit in
// separate cells: a value's text is made once, however many files and cells hold it. A file the
// store does not hold, or whose cell is a file name (read against its record), has a value of
// its own. Different values may still read as equal texts (a number and a text cell).
class CTextColumn final : public CColumnPass {
public:
    CTextColumn(const CStatisticsColumns& columns, const char16_t* pszField, bool bAlbumInfoReady)
        : m_columns(columns),
          m_field(pszField),
          m_pField(columns.FindField(pszField)),
          m_pStore(columns.FindStore(pszField, bAlbumInfoReady))
    {
    }

    int GetValue(size_t nFile) const { return m_anValues[nFile]; }
    size_t GetValueCount() const { return m_aValues.size(); }
    std::u16string_view GetText(int nValue) const { return m_texts.Get(m_aValues[size_t(nValue)].nText); }
    // On the thread that holds the library's lock.
    double GetNumber(int nValue)
    {
        const SValue& value = m_aValues[size_t(nValue)];
        CMediaFile& record = m_columns.GetRecord(value.nFile);
        if (value.bByRecord || !value.pCell)
            return record.GetNumber(m_field);
        double dValue = 0.0;
        CValueHandlerSet(m_columns.GetLibrary()).GetNumber(value.pCell, &dValue, &record);
        return dValue;
    }

    void ReadCells() override
    {
        m_anValues.assign(m_columns.GetCount(), -1);
        const size_t nWithCells = m_pStore ? m_columns.GetCountWithRows() : 0;
        if (m_pStore) {
            CBlobContentTable contents;
            int nNullValue = -1;
            // Neighbours often share their cell (an album's tracks): they take the last value
            // without a lookup.
            const uint8_t* pLastCell = nullptr;
            int nLastValue = -1;
            m_columns.ForEachCell(*m_pStore, m_spPool, [&](size_t n, const uint8_t* pCell) {
                if (nLastValue >= 0 && pCell == pLastCell) {
                    m_anValues[n] = nLastValue;
                    return;
                }
                if (pCell && GetBlobHandler(pCell) == eHandlerFilename) {
                    m_anValues[n] = AddValue(n, pCell, true);
                    nLastValue = -1;
                    return;
                }
                int nValue;
                if (!pCell) {
                    if (nNullValue < 0)
                        nNullValue = AddValue(n, nullptr, false);
                    nValue = nNullValue;
                } else {
                    const size_t nSize = GetBlobSize(pCell);
                    const int nNew = int(m_aValues.size());
                    nValue = contents.FindOrAdd(pCell, nSize, CBlobContentTable::HashOf(pCell, nSize), nNew);
                    if (nValue == nNew)
                        AddValue(n, pCell, false);
                }
                m_anValues[n] = nValue;
                pLastCell = pCell;
                nLastValue = nValue;
            });
        }
        for (size_t n = nWithCells; n < m_anValues.size(); ++n)
            m_anValues[n] = AddValue(n, nullptr, true);
        MakeTexts(false);
    }

    void ReadRecords() override { MakeTexts(true); }

private:
    struct SValue {
        size_t nFile;         // the first file that holds it
        const uint8_t* pCell; // null: the store's default, or read through the record
        bool bByRecord;
        int nText = -1;
    };

    int AddValue(size_t nFile, const uint8_t* pCell, bool bByRecord)
    {
        m_aValues.push_back(SValue{nFile, pCell, bByRecord});
        return int(m_aValues.size()) - 1;
    }

    // The texts of the values read by cell (on any thread), or of those read by record.
    void MakeTexts(bool bByRecord)
    {
        std::optional<CValueHandlerSet> oHandlers;
        if (!bByRecord)
            oHandlers.emplace(m_columns.GetLibrary());
        CWString strText;
        for (SValue& value : m_aValues) {
            if (value.bByRecord != bByRecord)
                continue;
            if (bByRecord)
                strText = m_columns.GetRecord(value.nFile).GetString(m_field);
            else if (value.pCell)
                oHandlers->GetText(value.pCell, &strText, nullptr);
            else
                strText = m_pStore->GetDefaultText();
            if (!bByRecord && m_pField)
                m_pField->FormatValue(strText, kValueStored);
            value.nText = m_texts.Add(strText.View());
        }
    }

    const CStatisticsColumns& m_columns;
    const CFieldRef m_field;
    const CLibraryField* m_pField;
    CDataHolder* m_pStore;
    CRefPtr<CBlockAllocator> m_spPool;
    std::vector<int> m_anValues;
    std::vector<SValue> m_aValues;
    CTextTable m_texts;
};

// A text with its number of files.
struct SCountedText {
    std::u16string_view svText;
    int64_t nFiles;
};

// Sorted by text, with equal texts made one.
void JoinEqualTexts(std::vector<SCountedText>& aTexts)
{
    SortInSlices(aTexts, [](const SCountedText& a, const SCountedText& b) { return a.svText < b.svText; });
    size_t nKept = 0;
    for (size_t n = 0; n < aTexts.size(); ++n) {
        if (nKept > 0 && aTexts[nKept - 1].svText == aTexts[n].svText)
            aTexts[nKept - 1].nFiles += aTexts[n].nFiles;
        else
            aTexts[nKept++] = aTexts[n];
    }
    aTexts.resize(nKept);
}

// The column's values with their numbers of files, one per distinct text, sorted.
std::vector<SCountedText> CountValueTexts(const CStatisticsColumns& columns, const CTextColumn& column)
{
    std::vector<int64_t> anFiles(column.GetValueCount(), 0);
    for (size_t n = 0; n < columns.GetCount(); ++n)
        anFiles[size_t(column.GetValue(n))] += columns.GetTimes(n);
    std::vector<SCountedText> aTexts(anFiles.size());
    for (size_t n = 0; n < anFiles.size(); ++n)
        aTexts[n] = SCountedText{column.GetText(int(n)), anFiles[n]};
    JoinEqualTexts(aTexts);
    return aTexts;
}

// Below this many rows a second thread costs more than it saves.
constexpr size_t kRowsPerSlice = 16384;

void AppendRows(const std::vector<SCountedText>& aTexts, SStatisticsTable& table)
{
    const size_t nFirst = table.aRows.size();
    table.aRows.resize(nFirst + aTexts.size());
    const size_t nSlices = std::max<size_t>(1, aTexts.size() / kRowsPerSlice);
    CSimpleWorker(std::min(int(nSlices), GetUsableCoreCount()))
        .Run(
            [&](int nSlice) {
                const size_t nEnd = aTexts.size() * size_t(nSlice + 1) / nSlices;
                for (size_t n = aTexts.size() * size_t(nSlice) / nSlices; n < nEnd; ++n)
                    table.aRows[nFirst + n] = {CWString(aTexts[n].svText), Int64ToText(aTexts[n].nFiles)};
            },
            int(nSlices) - 1);
}

void BuildOverview(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CTextColumn artists(columns, kFieldArtist, false);
    CTextColumn albums(columns, u"Album", false);
    CNumberColumn sizes(columns, u"File Size");
    CNumberColumn durations(columns, u"Duration");
    ReadColumns({&artists, &albums, &sizes, &durations});
    table.aRows = {
        {u"Files", Int64ToText(columns.GetListedCount())},
        {u"Artists", Int64ToText(int64_t(CountValueTexts(columns, artists).size()))},
        {u"Albums", Int64ToText(int64_t(CountValueTexts(columns, albums).size()))},
        {u"File Size", FormatByteSize(sizes.Sum())},
        {u"Duration", FormatDuration(durations.Sum())},
    };
}

// The files grouped by album artist (as GetAlbumArtist makes it) and album.
class CArtistAlbumGroups {
public:
    explicit CArtistAlbumGroups(const CStatisticsColumns& columns)
        : m_albumArtist(columns, kFieldAlbumArtist, true),
          m_mix(columns, kFieldMixAlbum, true),
          m_artist(columns, kFieldArtist, true),
          m_album(columns, u"Album", true)
    {
        ReadColumns({&m_albumArtist, &m_mix, &m_artist, &m_album});
        m_anMix.assign(m_mix.GetValueCount(), -1);
        m_anFirstGroup.assign(m_album.GetValueCount(), -1);
        std::array<int, 4> anLast{-1, -1, -1, -1};
        size_t nLastGroup = 0;
        for (size_t n = 0; n < columns.GetCount(); ++n) {
            const std::array<int, 4> anValues{m_albumArtist.GetValue(n), m_mix.GetValue(n), m_artist.GetValue(n),
                                              m_album.GetValue(n)};
            if (anValues != anLast) {
                nLastGroup = FindGroup(anValues);
                anLast = anValues;
            }
            m_aGroups[nLastGroup].nFiles += columns.GetTimes(n);
        }
    }

    std::vector<SCountedText> CountTexts()
    {
        std::vector<SCountedText> aTexts;
        aTexts.reserve(m_aGroups.size());
        for (const SGroup& group : m_aGroups) {
            if (group.eKind == eByAlbumArtist)
                m_texts.Append(m_albumArtist.GetText(group.nArtist));
            else if (group.eKind == eByArtist)
                m_texts.Append(m_artist.GetText(group.nArtist));
            else
                m_texts.Append(u"(Multiple Artists)");
            m_texts.Append(u" - ");
            m_texts.Append(m_album.GetText(group.nAlbum));
            m_texts.End();
        }
        for (size_t n = 0; n < m_aGroups.size(); ++n)
            aTexts.push_back(SCountedText{m_texts.Get(int(n)), m_aGroups[n].nFiles});
        JoinEqualTexts(aTexts);
        return aTexts;
    }

private:
    enum EArtist { eByAlbumArtist, eMultipleArtists, eByArtist };
    struct SGroup {
        EArtist eKind;
        int nArtist;
        int nAlbum;
        int nNext; // the album's next group, or -1
        int64_t nFiles;
    };

    size_t FindGroup(const std::array<int, 4>& anValues)
    {
        EArtist eKind = eByAlbumArtist;
        int nArtist = anValues[0];
        if (m_albumArtist.GetText(nArtist).empty()) {
            eKind = IsMix(anValues[1]) ? eMultipleArtists : eByArtist;
            nArtist = eKind == eByArtist ? anValues[2] : 0;
        }
        // An album's groups are chained from it: most albums have one artist.
        const int nAlbum = anValues[3];
        int& nFirst = m_anFirstGroup[size_t(nAlbum)];
        for (int nGroup = nFirst; nGroup >= 0; nGroup = m_aGroups[size_t(nGroup)].nNext) {
            if (m_aGroups[size_t(nGroup)].eKind == eKind && m_aGroups[size_t(nGroup)].nArtist == nArtist)
                return size_t(nGroup);
        }
        m_aGroups.push_back(SGroup{eKind, nArtist, nAlbum, nFirst, 0});
        nFirst = int(m_aGroups.size()) - 1;
        return m_aGroups.size() - 1;
    }

    bool IsMix(int nValue)
    {
        int8_t& nMix = m_anMix[size_t(nValue)];
        if (nMix < 0)
            nMix = m_mix.GetNumber(nValue) != 0.0 ? 1 : 0;
        return nMix == 1;
    }

    CTextColumn m_albumArtist;
    CTextColumn m_mix;
    CTextColumn m_artist;
    CTextColumn m_album;
    std::vector<int8_t> m_anMix;     // per value of "Mix Album": -1 not read yet
    std::vector<int> m_anFirstGroup; // per value of "Album": its first group, or -1
    std::vector<SGroup> m_aGroups;
    CTextTable m_texts;
};

void BuildArtistAlbums(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    // "Mix Album" comes from the album analysis, which the first read brings up to date.
    if (columns.GetCount() > 0)
        (void)columns.GetRecord(0).GetNumber(kFieldMixAlbum);
    CArtistAlbumGroups groups(columns);
    AppendRows(groups.CountTexts(), table);
}

void BuildAlbums(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CTextColumn albums(columns, u"Album", false);
    ReadColumns({&albums});
    AppendRows(CountValueTexts(columns, albums), table);
}

void BuildRatings(const CStatisticsColumns& columns, SStatisticsTable& table)
{
    CNumberColumn ratings(columns, u"Rating");
    ReadColumns({&ratings});
    std::array<int64_t, 6> anCounts{}; // 0 is "?"
    for (size_t n = 0; n < columns.GetCount(); ++n) {
        const int64_t nRating = ratings.GetValue(n);
        anCounts[nRating >= 1 && nRating <= 5 ? static_cast<size_t>(nRating) : 0] += columns.GetTimes(n);
    }
    table.aRows.emplace_back(u"?", Int64ToText(anCounts[0]));
    for (size_t i = 1; i < anCounts.size(); ++i)
        table.aRows.emplace_back(Int64ToText(static_cast<int64_t>(i)), Int64ToText(anCounts[i]));
}

} // namespace

int ClampStatisticsStyle(int nStyle)
{
    return std::clamp(nStyle, 0, kStatisticsStyleCount - 1);
}

SStatisticsTable BuildStatisticsTable(int nStyle, const CMediaInfoArray& files)
{
    SStatisticsTable table;
    // One hold of the library's lock for the whole pass: each read would take it again, and
    // the column stores must not change under the worker threads.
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
