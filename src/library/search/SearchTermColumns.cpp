// A term matched column by column: each field's store is read for every record of the list
// in one sweep, on several cores for a long list, with text compared in place on its stored
// bytes where it is plain ASCII. A value shared by many records is matched once per worker
// (results are kept by blob address), and a file name is spelled out from the blobs of the
// parts it escapes without decoding a text. Whatever needs more than the stored value (a
// formatted empty value, a disc's volume name, a field that is calculated or not loaded) is
// left to the record-by-record match on the caller's thread, so every result is the one
// MatchLocked gives.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/ValueHandlers.h"
#include "library/storage/ValueIndex.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsStrings.h"
#include "system/threads/SimpleWorker.h"

namespace {

// Records per task at least: enough to outweigh handing a task out. A list is cut into about
// four tasks per core, so a core that falls behind is made up for by the others.
constexpr int kColumnScanMinChunk = 2048;
constexpr int kColumnScanTasksPerCore = 4;

enum EColumnKind : int {
    eColumnText,
    eColumnList,
    eColumnNumber,
    eColumnTimestamp,
};

// Entry states of a column pass.
constexpr uint8_t kColumnUnknown = 0;
constexpr uint8_t kColumnMatched = 1;
constexpr uint8_t kColumnRecordMatch = 2; // matched whole on the caller's thread
constexpr uint8_t kColumnNoRecord = 3;    // no record to match: not in the result

char ColumnAsciiLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch;
}

// Whether the text at pText equals the needle (lower-case ASCII), ignoring the text's case.
bool ColumnAsciiEqualsAt(const char* pText, std::u16string_view svNeedle)
{
    for (size_t i = 0; i < svNeedle.size(); ++i)
        if (char16_t(ColumnAsciiLower(pText[i])) != svNeedle[i])
            return false;
    return true;
}

// The ";"-separated elements of a byte text, as the list matcher splits its units.
template <typename TTest>
bool ColumnAnyListElement(std::string_view svText, TTest test)
{
    for (size_t nStart = 0;;) {
        const size_t nEnd = svText.find(';', nStart);
        if (test(svText.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart)))
            return true;
        if (nEnd == std::string_view::npos)
            return false;
        nStart = nEnd + 1;
    }
}

// The stored bytes of a plain text blob when all are ASCII (the blob's length comes with it).
// Eight bytes at a time: texts are short, and most bytes of a value are looked at only to
// learn that the needle does not start there.
constexpr uint64_t kColumnLowBytes = 0x0101010101010101ull;
constexpr uint64_t kColumnHighBits = 0x8080808080808080ull;

uint64_t ColumnLoadWord(const char* p)
{
    uint64_t nWord;
    std::memcpy(&nWord, p, sizeof(nWord));
    return nWord;
}

// The lowest set high bit marks the first zero byte of the word (higher ones may be wrong).
uint64_t ColumnZeroBytes(uint64_t nWord)
{
    return (nWord - kColumnLowBytes) & ~nWord & kColumnHighBits;
}

bool ColumnIsAscii(std::string_view svText)
{
    uint64_t nAll = 0;
    size_t i = 0;
    for (; i + 8 <= svText.size(); i += 8)
        nAll |= ColumnLoadWord(svText.data() + i);
    for (; i < svText.size(); ++i)
        nAll |= static_cast<unsigned char>(svText[i]);
    return (nAll & kColumnHighBits) == 0;
}

// The first position from nPos up to nLast (inclusive) holding either byte, or npos.
size_t ColumnFindEither(std::string_view svText, size_t nPos, size_t nLast, char chA, char chB)
{
    const uint64_t nA = kColumnLowBytes * static_cast<unsigned char>(chA);
    const uint64_t nB = kColumnLowBytes * static_cast<unsigned char>(chB);
    for (; nPos + 8 <= svText.size() && nPos <= nLast; nPos += 8) {
        const uint64_t nWord = ColumnLoadWord(svText.data() + nPos);
        if (const uint64_t nFound = ColumnZeroBytes(nWord ^ nA) | ColumnZeroBytes(nWord ^ nB)) {
            const size_t nAt = nPos + size_t(std::countr_zero(nFound) / 8);
            return nAt <= nLast ? nAt : std::string_view::npos;
        }
    }
    for (; nPos <= nLast; ++nPos)
        if (svText[nPos] == chA || svText[nPos] == chB)
            return nPos;
    return std::string_view::npos;
}

// The stored bytes of a plain text blob when all are ASCII (the blob's length comes with it).
bool ColumnAsciiPayload(const uint8_t* pBlob, std::string_view& svOut)
{
    svOut = std::string_view(reinterpret_cast<const char*>(pBlob + 1));
    return ColumnIsAscii(svOut);
}

// The results of one column's values on one worker, by blob address: records sharing a value
// share its blob, so a value is matched once. A slot keeps the last blob that fell in it (the
// address shifted left, the result plus one in the low bits), so the table stays in the cache
// whatever the number of values.
class CColumnMemo {
public:
    static constexpr int kMiss = -2;

    CColumnMemo() : m_aSlots(kSlots, 0) {}

    // A column with few shared values stops keeping them: its lookups would only miss.
    void Reset()
    {
        std::fill(m_aSlots.begin(), m_aSlots.end(), 0);
        m_nLookups = 0;
        m_nHits = 0;
        m_bOn = true;
    }

    int Find(const uint8_t* pBlob)
    {
        if (!m_bOn)
            return kMiss;
        const uint64_t nSlot = m_aSlots[SlotOf(pBlob)];
        ++m_nLookups;
        if ((nSlot >> 2) == KeyOf(pBlob)) {
            ++m_nHits;
            return int(nSlot & 3) - 1;
        }
        if (m_nLookups == kTrialLookups && m_nHits * 8 < m_nLookups)
            m_bOn = false;
        return kMiss;
    }

    void Keep(const uint8_t* pBlob, int nResult)
    {
        if (m_bOn)
            m_aSlots[SlotOf(pBlob)] = (KeyOf(pBlob) << 2) | uint64_t(nResult + 1);
    }

private:
    static constexpr int kSlotBits = 14;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    static constexpr int kTrialLookups = 8192;

    static uint64_t KeyOf(const uint8_t* pBlob) { return uint64_t(reinterpret_cast<uintptr_t>(pBlob)); }
    static size_t SlotOf(const uint8_t* pBlob)
    {
        return size_t((KeyOf(pBlob) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }

    std::vector<uint64_t> m_aSlots;
    int m_nLookups = 0;
    int m_nHits = 0;
    bool m_bOn = true;
};

// The parts a stored file name escapes (Name, Artist, Album, Genre, Track #), read straight
// from their stores: enough to spell most names out in bytes on a worker.
struct SColumnNameParts {
    // False when some part is not read from a loaded store: names are then decoded as text.
    bool m_bUsable = false;

    static constexpr int kFirstEscape = CFilenameValueHandler::kFirstFieldEscape;
    static constexpr int kTrackEscape = CFilenameValueHandler::kTrackNumberEscape;
    static constexpr int kParts = CFilenameValueHandler::kFieldEscapes;

    // Null when the library has no such field: the escape then reads as nothing.
    const CValueIndex* m_apIndexes[kParts] = {};
    // What a record without a text part reads, when that is ASCII.
    std::string m_astrDefaults[kParts];
    bool m_abDefaultAscii[kParts] = {};
};

// Appends the file name's text as bytes, each escape replaced by the record's part as
// CFilenameValueHandler::GetText gives it; false when a part needs more than its blob's bytes
// (a number as text, packed text, a track number not stored as a number).
bool ColumnSpellName(const SColumnNameParts& parts, std::string_view svBytes, int nRow, std::string& strOut)
{
    constexpr char kEscapeByte = char(CFilenameValueHandler::kEscape);
    size_t nStart = 0;
    size_t i = 0;
    while (i < svBytes.size()) {
        const void* pEscape = std::memchr(svBytes.data() + i, kEscapeByte, svBytes.size() - i);
        if (!pEscape)
            break;
        i = size_t(static_cast<const char*>(pEscape) - svBytes.data());
        strOut.append(svBytes.substr(nStart, i - nStart));
        const int nEscape = i + 1 < svBytes.size() ? svBytes[i + 1] : 0;
        if (nEscape == kEscapeByte) {
            strOut += kEscapeByte;
            i += 2;
        } else if (nEscape >= SColumnNameParts::kFirstEscape && nEscape <= SColumnNameParts::kTrackEscape) {
            const int nPart = nEscape - SColumnNameParts::kFirstEscape;
            if (const CValueIndex* pIndex = parts.m_apIndexes[nPart]) {
                const uint8_t* pBlob = pIndex->Get(nRow);
                if (nEscape == SColumnNameParts::kTrackEscape) {
                    if (!pBlob || GetBlobHandler(pBlob) != eHandlerNumber)
                        return false;
                    const double dTrack = CNumberValueHandler::ReadNumber(pBlob);
                    char16_t achDigits[16];
                    int nDigits = 0;
                    const bool bFits = dTrack >= -2147483648.0 && dTrack <= 2147483647.0;
                    Int64ToText(achDigits, 16, nDigits, bFits ? int(dTrack) : 0, 2);
                    for (int n = 0; n < nDigits; ++n)
                        strOut += char(achDigits[n]);
                } else if (!pBlob) {
                    if (!parts.m_abDefaultAscii[nPart])
                        return false;
                    strOut += parts.m_astrDefaults[nPart];
                } else if (GetBlobHandler(pBlob) == eHandlerText) {
                    strOut += reinterpret_cast<const char*>(pBlob + 1);
                } else {
                    return false;
                }
            }
            i += 2;
        } else {
            ++i; // a stray escape is dropped; the byte after it reads as it is
        }
        nStart = i;
    }
    strOut.append(svBytes.substr(nStart));
    return true;
}

// The parts as the file name handler reads them: the library's cached field, else the field
// of that name. bReadable: every part's field is a plain stored one, its store loaded.
SColumnNameParts ColumnReadNameParts(HVDB* pDatabase, bool bReadable)
{
    SColumnNameParts parts;
    if (!bReadable)
        return parts;
    const CFilenameValueHandler names(pDatabase);
    for (int i = 0; i < SColumnNameParts::kParts; ++i) {
        CLibraryField* pField = names.GetRecordField(SColumnNameParts::kFirstEscape + i);
        if (!pField)
            continue;
        CDataHolder* pStore = pField->GetDataHolder();
        if (!pStore || !pStore->IsLoaded() || pField->m_bCalculated || pField->m_bAlbumInfo)
            return parts;
        parts.m_apIndexes[i] = &pStore->GetIndex();
        const std::u16string_view svDefault = pStore->GetDefaultText().View();
        parts.m_abDefaultAscii[i] = std::all_of(svDefault.begin(), svDefault.end(),
                                                [](char16_t ch) { return ch < 0x80; });
        if (parts.m_abDefaultAscii[i])
            parts.m_astrDefaults[i].assign(svDefault.begin(), svDefault.end());
    }
    parts.m_bUsable = true;
    return parts;
}

} // namespace

// ---- CSearchValue

int CSearchValue::MatchAscii(std::string_view svText) const
{
    if (!m_pStringHelper || !m_bAsciiNeedle || (m_nItemFlags & kValueLetterRange))
        return -1;
    const std::u16string_view svNeedle = m_strLower.View();
    const bool bStart = (m_nMatchOptions & kMatchAnchorStart) != 0;
    const bool bEnd = (m_nMatchOptions & kMatchAnchorEnd) != 0;
    if (bStart && bEnd)
        return svText.size() == svNeedle.size() && ColumnAsciiEqualsAt(svText.data(), svNeedle) ? 1 : 0;
    if (svText.size() < svNeedle.size())
        return 0;
    if (bStart)
        return ColumnAsciiEqualsAt(svText.data(), svNeedle) ? 1 : 0;
    if (bEnd)
        return ColumnAsciiEqualsAt(svText.data() + svText.size() - svNeedle.size(), svNeedle) ? 1 : 0;
    if (svNeedle.empty())
        return 1;
    const char chLower = char(svNeedle[0]);
    const char chUpper = (chLower >= 'a' && chLower <= 'z') ? char(chLower - 32) : chLower;
    const size_t nLast = svText.size() - svNeedle.size();
    for (size_t nPos = ColumnFindEither(svText, 0, nLast, chLower, chUpper); nPos != std::string_view::npos;
         nPos = ColumnFindEither(svText, nPos + 1, nLast, chLower, chUpper))
        if (ColumnAsciiEqualsAt(svText.data() + nPos, svNeedle))
            return 1;
    return 0;
}

// ---- CSearchTerm

struct CSearchTerm::SColumn {
    CLibraryField* m_pField = nullptr;
    CDataHolder* m_pStore = nullptr;
    const CValueIndex* m_pIndex = nullptr;
    // The parts a file name blob escapes, when they can be read straight from their stores.
    const SColumnNameParts* m_pNameParts = nullptr;
    int m_nKind = eColumnText;
    // The stored text is the matched text: no display form changes it.
    bool m_bStoredText = false;
    bool m_bPath = false;
    // The result of a record without a value, or -1 when none was seen.
    int m_nNoValue = -1;
};

// What one worker keeps between the records of its part of the list.
struct CSearchTerm::SColumnWork {
    CColumnMemo m_memo;
    CWString m_strScratch;
    std::string m_strName;
};

bool CSearchTerm::CanMatchColumns() const
{
    return m_strText.IsNotEmpty() && !IsSlow() && !(m_nFlags & kTermFileKey) && m_apFields.GetCount() > 0;
}

void CSearchTerm::PrepareExactValues()
{
    // Below this many values the walk is as quick as the look-up.
    constexpr size_t kExactValuesMinimum = 16;
    m_spExactValues.reset();
    if (m_apValues.size() < kExactValuesMinimum || (m_nFlags & kTermAllValues))
        return;
    auto spValues = std::make_unique<std::unordered_set<std::string>>();
    spValues->reserve(m_apValues.size());
    for (const auto& pValue : m_apValues) {
        const bool bExact = (pValue->m_nMatchOptions & kMatchAnchorStart) &&
                            (pValue->m_nMatchOptions & kMatchAnchorEnd);
        if (!pValue->m_pStringHelper || !pValue->m_bAsciiNeedle || (pValue->m_nItemFlags & kValueLetterRange) ||
            !bExact)
            return;
        std::string strNeedle;
        for (char16_t ch : pValue->m_strLower.View())
            strNeedle.push_back(char(ch));
        spValues->insert(std::move(strNeedle));
    }
    m_spExactValues = std::move(spValues);
}

int CSearchTerm::MatchAsciiBlob(const SColumn& column, std::string_view svBytes) const
{
    const auto isExactValue = [this](std::string_view svText) {
        std::string strLower(svText);
        for (char& ch : strLower)
            ch = char(ColumnAsciiLower(ch));
        return m_spExactValues->contains(strLower);
    };
    // The first value that matches, or that cannot tell, decides.
    const auto matchAny = [&](std::string_view svText) {
        if (m_spExactValues)
            return isExactValue(svText) ? 1 : 0;
        for (const auto& pValue : m_apValues)
            if (const int nValue = pValue->MatchAscii(svText); nValue != 0)
                return nValue;
        return 0;
    };
    if (column.m_nKind != eColumnList)
        return matchAny(svBytes);
    bool bUnsure = false;
    if (m_spExactValues)
        return ColumnAnyListElement(svBytes, isExactValue) ? 1 : 0;
    const auto elementMatches = [&bUnsure](const CSearchValue& value, std::string_view svElement) {
        const int nValue = value.MatchAscii(svElement);
        bUnsure = bUnsure || nValue < 0;
        return nValue > 0;
    };
    bool bMatched;
    if (m_nFlags & kTermAllValues) {
        bMatched = std::all_of(m_apValues.begin(), m_apValues.end(), [&](const auto& pValue) {
            return ColumnAnyListElement(svBytes,
                                        [&](std::string_view svElement) { return elementMatches(*pValue, svElement); });
        });
    } else {
        bMatched = ColumnAnyListElement(svBytes, [&](std::string_view svElement) {
            return std::any_of(m_apValues.begin(), m_apValues.end(),
                               [&](const auto& pValue) { return elementMatches(*pValue, svElement); });
        });
    }
    if (bUnsure)
        return -1;
    return bMatched ? 1 : 0;
}

int CSearchTerm::MatchColumnNumber(const SColumn& column, double dNumber) const
{
    // Unix seconds to a local date number; no date stays no date.
    if (column.m_nKind == eColumnTimestamp && dNumber != 0.0)
        dNumber = CDateTime::FromUnixTime(TruncateToInt64(dNumber)).GetValue();
    return MatchAnyNumber(dNumber) ? 1 : 0;
}

int CSearchTerm::MatchColumnEntry(const SColumn& column, CMediaFile* pFile, const uint8_t* pBlob,
                                  CWString& strScratch) const
{
    CDataHolder* pStore = column.m_pStore;
    if (column.m_nKind == eColumnNumber || column.m_nKind == eColumnTimestamp) {
        double dNumber = 0.0;
        pStore->GetNumber(pFile, &dNumber);
        return MatchColumnNumber(column, dNumber);
    }
    std::string_view svBytes;
    if (GetBlobHandler(pBlob) == eHandlerText && ColumnAsciiPayload(pBlob, svBytes) && !svBytes.empty() &&
        !(column.m_bPath && svBytes.starts_with("(0x"))) {
        const int nResult = MatchAsciiBlob(column, svBytes);
        if (nResult >= 0)
            return nResult;
    }
    pStore->GetText(pFile, &strScratch);
    if (!column.m_bStoredText && (strScratch.IsEmpty() || (column.m_bPath && IsVolumeIdPath(strScratch))))
        return -1;
    const std::u16string_view svText = strScratch.View();
    return (column.m_nKind == eColumnList ? MatchListText(svText) : MatchAnyText(svText)) ? 1 : 0;
}

int CSearchTerm::MatchColumnRow(const SColumn& column, CMediaFile* pFile, int nRow, SColumnWork& work) const
{
    const uint8_t* pBlob = column.m_pIndex->Get(nRow);
    if (!pBlob)
        return column.m_nNoValue;
    // A file name reads the record's own parts: spelled out here, never kept.
    if (GetBlobHandler(pBlob) == eHandlerFilename) {
        std::string& strName = work.m_strName;
        strName.clear();
        if (column.m_pNameParts && column.m_nKind == eColumnText &&
            ColumnSpellName(*column.m_pNameParts, reinterpret_cast<const char*>(pBlob + 1), nRow, strName) &&
            !strName.empty() && ColumnIsAscii(strName) && !(column.m_bPath && strName.starts_with("(0x"))) {
            const int nResult = MatchAsciiBlob(column, strName);
            if (nResult >= 0)
                return nResult;
        }
        return MatchColumnEntry(column, pFile, pBlob, work.m_strScratch);
    }
    const int nKnown = work.m_memo.Find(pBlob);
    if (nKnown != CColumnMemo::kMiss)
        return nKnown;
    const int nResult = MatchColumnEntry(column, pFile, pBlob, work.m_strScratch);
    work.m_memo.Keep(pBlob, nResult);
    return nResult;
}

void CSearchTerm::MatchColumnsLocked(const std::vector<CMediaFile*>& aFiles, std::vector<uint8_t>& aResults)
{
    const int nFiles = int(aFiles.size());
    aResults.assign(aFiles.size(), uint8_t(m_nResultNotMatched));
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    PrepareExactValues();

    // The stores a file name reads its escaped parts from, loaded before any worker reads them.
    bool bNamesReadable = true;
    for (const char16_t* pszName : {kFieldName, kFieldArtist, kFieldAlbum, kFieldGenre, kFieldTrackNumber}) {
        CLibraryField* pField = pFields->FindField(pszName);
        if (!pField)
            continue;
        if (pField->m_bCalculated || pField->m_bAlbumInfo) {
            bNamesReadable = false;
            continue;
        }
        pField->GetDataHolder()->Load();
        bNamesReadable = bNamesReadable && pField->GetDataHolder()->IsLoaded();
    }
    const SColumnNameParts nameParts = ColumnReadNameParts(m_pDatabase, bNamesReadable);

    std::vector<SColumn> aColumns;
    bool bOtherFields = false;
    for (int i = 0; i < m_apFields.GetCount(); ++i) {
        CLibraryField* pField = m_apFields[i];
        SColumn column;
        column.m_pField = pField;
        switch (pField->m_nDataType) {
        case TypeString:
        case TypePath:
            column.m_nKind = eColumnText;
            break;
        case TypeList:
            column.m_nKind = eColumnList;
            break;
        case TypeInteger:
        case TypeDecimal:
        case TypeDuration:
        case TypeFileSize:
        case TypePercentage:
        case TypeDate:
            column.m_nKind = eColumnNumber;
            break;
        case TypeTimestamp:
            column.m_nKind = eColumnTimestamp;
            break;
        case TypeImageFile:
        default:
            // Image files show a text of their own; other types never match.
            bOtherFields = bOtherFields || pField->m_nDataType == TypeImageFile;
            continue;
        }
        const bool bNumber = column.m_nKind == eColumnNumber || column.m_nKind == eColumnTimestamp;
        if (bNumber && !m_bNumericValues)
            continue; // text values never match a number
        if (pField->m_bCalculated || pField->m_bAlbumInfo) {
            bOtherFields = true;
            continue;
        }
        column.m_pStore = pField->GetDataHolder();
        column.m_pStore->Load();
        const bool bUnits = pField->m_bShowUnits &&
                            (pField->m_strUnitPrefix.IsNotEmpty() || pField->m_strUnitSingular.IsNotEmpty() ||
                             pField->m_strUnitPlural.IsNotEmpty());
        if (!column.m_pStore->IsLoaded() || (column.m_pStore->IsFilenameStore() && !bNamesReadable) ||
            (pField->m_nMatchMode != kValueStored && bUnits)) {
            bOtherFields = true;
            continue;
        }
        column.m_pIndex = &column.m_pStore->GetIndex();
        column.m_bStoredText = pField->m_nMatchMode == kValueStored;
        column.m_bPath = pField->m_nDataType == TypePath;
        if (nameParts.m_bUsable)
            column.m_pNameParts = &nameParts;
        if (bNumber) {
            double dDefault = 0.0;
            column.m_pStore->GetNumber(nullptr, &dDefault);
            column.m_nNoValue = MatchColumnNumber(column, dDefault);
        } else {
            // A record without a value reads the store's default, as every such record does.
            CWString strDefault = column.m_pStore->GetDefaultText();
            pField->FormatValue(strDefault, pField->m_nMatchMode);
            const std::u16string_view svDefault = strDefault.View();
            column.m_nNoValue = (column.m_nKind == eColumnList ? MatchListText(svDefault) : MatchAnyText(svDefault))
                                    ? 1
                                    : 0;
        }
        // A store no record has a value in matches no record when "no value" does not.
        if (column.m_nNoValue == 0 && column.m_pIndex->GetRepresentation() == CValueIndex::eEmpty)
            continue;
        aColumns.push_back(column);
    }

    const int nCores = GetUsableCoreCount();
    const int nChunk = std::max(kColumnScanMinChunk, nFiles / (nCores * kColumnScanTasksPerCore) + 1);
    const int nChunks = (nFiles + nChunk - 1) / nChunk;
    CSimpleWorker worker(std::min(nChunks, nCores));
    // Each record is visited once for its row, so the columns then read rows in sequence.
    // Only library records keep their values in the stores; others answer for themselves.
    std::vector<uint8_t> aStates(aFiles.size(), kColumnUnknown);
    std::vector<int> anRows(aFiles.size(), -1);
    worker.Run(
        [&](int nIndex) {
            const int nEnd = std::min(nFiles, (nIndex + 1) * nChunk);
            for (int i = nIndex * nChunk; i < nEnd; ++i) {
                const CMediaFile* pFile = aFiles[size_t(i)];
                if (!pFile)
                    aStates[size_t(i)] = kColumnNoRecord;
                else if (pFile->GetSourceKind() != kSourceLibrary)
                    aStates[size_t(i)] = kColumnRecordMatch;
                else
                    anRows[size_t(i)] = pFile->GetRowIndex();
            }
        },
        nChunks - 1);
    worker.Run(
        [&](int nIndex) {
            SColumnWork work;
            const int nEnd = std::min(nFiles, (nIndex + 1) * nChunk);
            for (const SColumn& column : aColumns) {
                work.m_memo.Reset();
                for (int i = nIndex * nChunk; i < nEnd; ++i) {
                    if (aStates[size_t(i)] != kColumnUnknown)
                        continue;
                    const int nResult = MatchColumnRow(column, aFiles[size_t(i)], anRows[size_t(i)], work);
                    if (nResult != 0)
                        aStates[size_t(i)] = nResult > 0 ? kColumnMatched : kColumnRecordMatch;
                }
            }
        },
        nChunks - 1);

    // The rest record by record, each value as MatchLocked reads it.
    BeginLockedPass();
    for (int i = 0; i < nFiles; ++i) {
        CMediaFile* pFile = aFiles[size_t(i)];
        if (!pFile)
            continue;
        const uint8_t nState = aStates[size_t(i)];
        if (nState == kColumnMatched)
            aResults[size_t(i)] = uint8_t(m_nResultMatched);
        else if (nState == kColumnRecordMatch || bOtherFields)
            aResults[size_t(i)] = uint8_t(MatchLocked(pFile));
    }
    EndLockedPass();
}
