// A term matched column by column: each field's store is read for every record of the list
// in one sweep, on several cores for a long list, with text compared in place on its stored
// bytes where it is plain ASCII. Whatever needs more than the stored value (a formatted empty
// value, a disc's volume name, a field that is calculated or not loaded) is left to the
// record-by-record match on the caller's thread, so every result is the one MatchLocked gives.

#include <algorithm>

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
bool ColumnAsciiPayload(const uint8_t* pBlob, std::string_view& svOut)
{
    const char* pText = reinterpret_cast<const char*>(pBlob + 1);
    size_t n = 0;
    unsigned char chAll = 0;
    for (; pText[n]; ++n)
        chAll |= static_cast<unsigned char>(pText[n]);
    svOut = std::string_view(pText, n);
    return chAll < 0x80;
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
    for (size_t nPos = 0, nLast = svText.size() - svNeedle.size(); nPos <= nLast; ++nPos) {
        const char ch = svText[nPos];
        if ((ch == chLower || ch == chUpper) && ColumnAsciiEqualsAt(svText.data() + nPos, svNeedle))
            return 1;
    }
    return 0;
}

// ---- CSearchTerm

struct CSearchTerm::SColumn {
    CLibraryField* m_pField = nullptr;
    CDataHolder* m_pStore = nullptr;
    int m_nKind = eColumnText;
    // The stored text is the matched text: no display form changes it.
    bool m_bStoredText = false;
    bool m_bPath = false;
    // The result of a record without a value, or -1 when none was seen.
    int m_nNoValue = -1;
};

bool CSearchTerm::CanMatchColumns() const
{
    return m_strText.IsNotEmpty() && !IsSlow() && !(m_nFlags & kTermFileKey) && m_apFields.GetCount() > 0;
}

int CSearchTerm::MatchAsciiBlob(const SColumn& column, std::string_view svBytes) const
{
    // The first value that matches, or that cannot tell, decides.
    const auto matchAny = [this](std::string_view svText) {
        for (const auto& pValue : m_apValues)
            if (const int nValue = pValue->MatchAscii(svText); nValue != 0)
                return nValue;
        return 0;
    };
    if (column.m_nKind != eColumnList)
        return matchAny(svBytes);
    bool bUnsure = false;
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

int CSearchTerm::MatchColumnEntry(const SColumn& column, CMediaFile* pFile, CWString& strScratch) const
{
    CDataHolder* pStore = column.m_pStore;
    if (column.m_nKind == eColumnNumber || column.m_nKind == eColumnTimestamp) {
        double dNumber = 0.0;
        pStore->GetNumber(pFile, &dNumber);
        // Unix seconds to a local date number; no date stays no date.
        if (column.m_nKind == eColumnTimestamp && dNumber != 0.0)
            dNumber = CDateTime::FromUnixTime(TruncateToInt64(dNumber)).GetValue();
        return MatchAnyNumber(dNumber) ? 1 : 0;
    }
    const uint8_t* pBlob = pStore->GetBlob(pFile);
    if (!pBlob)
        return column.m_nNoValue;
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

void CSearchTerm::MatchColumnsLocked(const std::vector<CMediaFile*>& aFiles, std::vector<uint8_t>& aResults)
{
    const int nFiles = int(aFiles.size());
    aResults.assign(aFiles.size(), uint8_t(m_nResultNotMatched));
    std::vector<uint8_t> aStates(aFiles.size(), kColumnUnknown);
    // Only library records keep their values in the stores; others answer for themselves.
    for (size_t i = 0; i < aFiles.size(); ++i)
        if (aFiles[i] && aFiles[i]->GetSourceKind() != kSourceLibrary)
            aStates[i] = kColumnRecordMatch;
    CFieldArray* pFields = m_pDatabase->GetFieldArray();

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
        column.m_bStoredText = pField->m_nMatchMode == kValueStored;
        column.m_bPath = pField->m_nDataType == TypePath;
        if (!bNumber) {
            // A record without a value reads the store's default, as every such record does.
            CWString strDefault = column.m_pStore->GetDefaultText();
            pField->FormatValue(strDefault, pField->m_nMatchMode);
            const std::u16string_view svDefault = strDefault.View();
            column.m_nNoValue = (column.m_nKind == eColumnList ? MatchListText(svDefault) : MatchAnyText(svDefault))
                                    ? 1
                                    : 0;
        }
        aColumns.push_back(column);
    }

    const int nCores = GetUsableCoreCount();
    const int nChunk = std::max(kColumnScanMinChunk, nFiles / (nCores * kColumnScanTasksPerCore) + 1);
    const int nChunks = (nFiles + nChunk - 1) / nChunk;
    const auto scanChunk = [&](int nIndex) {
        CWString strScratch;
        const int nEnd = std::min(nFiles, (nIndex + 1) * nChunk);
        for (const SColumn& column : aColumns) {
            for (int i = nIndex * nChunk; i < nEnd; ++i) {
                if (!aFiles[size_t(i)] || aStates[size_t(i)] != kColumnUnknown)
                    continue;
                const int nResult = MatchColumnEntry(column, aFiles[size_t(i)], strScratch);
                if (nResult != 0)
                    aStates[size_t(i)] = nResult > 0 ? kColumnMatched : kColumnRecordMatch;
            }
        }
    };
    CSimpleWorker(std::min(nChunks, nCores)).Run(scanChunk, nChunks - 1);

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
