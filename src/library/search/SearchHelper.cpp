// The search helper: compiles a search text into a postfix program of terms and runs it over
// a source list or the whole library; the entry points and the joining of searches.

#include "library/search/SearchHelper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// The library's files in key order: the file map's own order changes with its table from one
// load to the next, and files of equal value would then sort differently after a reload.
void FillFromLibraryInKeyOrder(CMediaInfoArray& out, HVDB* pDatabase, uint32_t nSavedMask)
{
    out.Clear();
    CDynArray<CMediaFile*> aRecords;
    pDatabase->GetFileMap()->GetAllFiles(aRecords, nSavedMask);
    std::vector<int> anKeys;
    anKeys.reserve(size_t(aRecords.GetCount()));
    for (const CMediaFile* pRecord : aRecords)
        if (pRecord->GetKey() != -1)
            anKeys.push_back(pRecord->GetKey());
    if (anKeys.empty())
        return;
    out.Reserve(int(anKeys.size()));
    const auto [itLow, itHigh] = std::minmax_element(anKeys.begin(), anKeys.end());
    const int64_t nLow = *itLow;
    const int64_t nRange = int64_t(*itHigh) - nLow + 1;
    // Keys are handed out in turn, so they mostly fill their range: marking each in a table
    // of the range puts them in order in two sweeps. Keys spread thinly are sorted.
    if (nRange > 4 * int64_t(anKeys.size()) + 1024) {
        std::sort(anKeys.begin(), anKeys.end());
        for (const int nKey : anKeys)
            out.Append(nKey);
        return;
    }
    std::vector<uint8_t> aPresent(size_t(nRange), 0);
    for (const int nKey : anKeys)
        aPresent[size_t(nKey - nLow)] = 1;
    for (int64_t i = 0; i < nRange; ++i)
        if (aPresent[size_t(i)])
            out.Append(int(nLow + i));
}

bool IsKeyword(const CWString& strToken, const char16_t* pszKeyword)
{
    return strToken.CompareNoCase(pszKeyword) == 0;
}

bool IsTermToken(const CWString& strToken)
{
    return !IsKeyword(strToken, u"and") && !IsKeyword(strToken, u"or") && strToken != u"(" && strToken != u")";
}

// Removes "()" pairs and doubled "and"s, then puts "and" between neighbouring operands.
void NormaliseTokens(CWStringArray& aTokens)
{
    for (int i = 0; i + 1 < aTokens.GetCount(); ++i) {
        for (bool bChanged = true; bChanged && i + 1 < aTokens.GetCount();) {
            bChanged = false;
            if (aTokens[i] == u"(" && aTokens[i + 1] == u")") {
                aTokens.RemoveAt(i, 2);
                bChanged = true;
            } else if (IsKeyword(aTokens[i], u"and") && IsKeyword(aTokens[i + 1], u"and")) {
                aTokens.RemoveAt(i);
                bChanged = true;
            }
        }
    }
    for (int i = 0; i + 1 < aTokens.GetCount(); ++i) {
        const bool bLeft = aTokens[i] == u")" || IsTermToken(aTokens[i]);
        const bool bRight = aTokens[i + 1] == u"(" || IsTermToken(aTokens[i + 1]);
        if (bLeft && bRight)
            aTokens.InsertAt(i + 1, u"and");
    }
}

// Brackets nested deeper than this end the parse as a token that does not fit: no real search
// comes near, and each level is a stack frame.
constexpr int kMaxSearchNesting = 256;

// Precedence parser into the postfix program; false at the first token that does not fit.
class CProgramParser {
public:
    CProgramParser(const CWStringArray& aTokens, std::vector<SSearchProgramEntry>& aProgram, HVDB* pDatabase,
                   CPlaylistChain* pChain)
        : m_aTokens(aTokens), m_aProgram(aProgram), m_pDatabase(pDatabase), m_pChain(pChain)
    {
    }

    void Parse()
    {
        if (m_nPos < m_aTokens.GetCount())
            ParseOr();
    }

private:
    bool AtKeyword(const char16_t* pszKeyword) const
    {
        return m_nPos < m_aTokens.GetCount() && IsKeyword(m_aTokens[m_nPos], pszKeyword);
    }

    bool ParseOr()
    {
        if (!ParseAnd())
            return false;
        while (AtKeyword(u"or")) {
            ++m_nPos;
            if (!ParseAnd())
                return false;
            m_aProgram.push_back({eSearchOr, nullptr});
        }
        return true;
    }

    bool ParseAnd()
    {
        if (!ParsePrimary())
            return false;
        while (AtKeyword(u"and")) {
            ++m_nPos;
            if (!ParsePrimary())
                return false;
            m_aProgram.push_back({eSearchAnd, nullptr});
        }
        return true;
    }

    bool ParsePrimary()
    {
        if (m_nPos >= m_aTokens.GetCount())
            return false;
        const CWString& strToken = m_aTokens[m_nPos];
        if (strToken == u"(") {
            if (m_nNesting == kMaxSearchNesting)
                return false;
            ++m_nPos;
            ++m_nNesting;
            const bool bInner = ParseOr();
            --m_nNesting;
            if (!bInner || m_nPos >= m_aTokens.GetCount() || m_aTokens[m_nPos] != u")")
                return false;
            ++m_nPos;
            return true;
        }
        if (!IsTermToken(strToken))
            return false;
        ++m_nPos;
        auto pTerm = std::make_unique<CSearchTerm>(m_pDatabase, m_pChain);
        pTerm->Parse(strToken);
        m_aProgram.push_back({eSearchPushTerm, std::move(pTerm)});
        return true;
    }

    const CWStringArray& m_aTokens;
    std::vector<SSearchProgramEntry>& m_aProgram;
    HVDB* m_pDatabase;
    CPlaylistChain* m_pChain;
    int m_nPos = 0;
    int m_nNesting = 0;
};

// A node of the evaluation stack: a term not run yet, or the list it gave.
struct SEvalNode {
    CSearchTerm* m_pTerm = nullptr;
    std::unique_ptr<CMediaInfoArray> m_spList;
};

// The keys of a playlist term's files, as a bit per key of their range (keys are handed out
// in turn, so they are dense) or, spread thinly, through the list's own key index.
class CPlaylistTermKeys {
public:
    void Fill(const CMediaInfoArray& files)
    {
        m_pFiles = &files;
        const int nCount = files.GetCount();
        if (nCount == 0)
            return;
        int nLow = files.GetKeyAt(0);
        int nHigh = nLow;
        for (int i = 1; i < nCount; ++i) {
            nLow = std::min(nLow, files.GetKeyAt(i));
            nHigh = std::max(nHigh, files.GetKeyAt(i));
        }
        const int64_t nRange = int64_t(nHigh) - nLow + 1;
        if (nRange > 64 * int64_t(nCount) + 65536)
            return;
        m_nLow = nLow;
        m_aBits.assign(size_t((nRange + 63) / 64), 0);
        for (int i = 0; i < nCount; ++i) {
            const uint64_t nBit = uint64_t(int64_t(files.GetKeyAt(i)) - m_nLow);
            m_aBits[nBit / 64] |= uint64_t(1) << (nBit % 64);
        }
    }

    bool Contains(int nKey) const
    {
        if (m_aBits.empty())
            return m_pFiles && m_pFiles->FindKey(nKey) >= 0;
        const uint64_t nBit = uint64_t(int64_t(nKey) - m_nLow);
        return nBit / 64 < m_aBits.size() && (m_aBits[nBit / 64] >> (nBit % 64) & 1) != 0;
    }

private:
    const CMediaInfoArray* m_pFiles = nullptr;
    int64_t m_nLow = 0;
    std::vector<uint64_t> m_aBits;
};

// A pass that holds the database lock asks for cancelling once per this many files.
constexpr int kCancelCheckEvery = 4096;

// Records a formula term matches per hold of the lock.
constexpr int kFormulaBatch = 256;

// Below this many records a term is matched record by record: a column pass would not pay.
constexpr int kColumnMatchMinimum = 4096;

// The files of the list that the term selects. Plain terms run in one pass under the lock
// and keep entry flags and values; playlist and formula terms read through the locking
// accessors (so smartlists can run their own searches) and give bare keys.
void EvaluateTermNode(CZNSearchHelper& helper, CSearchTerm& term, const CMediaInfoArray& list, CMediaInfoArray& out)
{
    out.Clear();
    HVDB* pDatabase = helper.GetDatabase();
    const uint32_t nMask = static_cast<uint32_t>(helper.GetFileSourceMask());
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    if (!term.IsSlow()) {
        CScopedLock lock(pDatabase->GetLock());
        if (term.CanMatchColumns() && list.GetCount() >= kColumnMatchMinimum) {
            std::vector<CMediaFile*> aFiles(size_t(list.GetCount()), nullptr);
            for (int i = 0, n = list.GetCount(); i < n; ++i) {
                CMediaFile* pFile = pMap->GetFileLocked(list.GetKeyAt(i));
                if (pFile && (pFile->GetSavedFlags() & nMask))
                    aFiles[size_t(i)] = pFile;
            }
            std::vector<uint8_t> aResults;
            term.MatchColumnsLocked(aFiles, aResults);
            for (int i = 0, n = list.GetCount(); i < n; ++i)
                if (aFiles[size_t(i)] && aResults[size_t(i)] == term.m_nMatchTarget)
                    out.CopyEntry(list, i);
            return;
        }
        term.BeginLockedPass();
        for (int i = 0, n = list.GetCount(); i < n; ++i) {
            CMediaFile* pFile = pMap->GetFile(list.GetKeyAt(i));
            if (pFile && (pFile->GetSavedFlags() & nMask) && term.MatchLocked(pFile) == term.m_nMatchTarget)
                out.CopyEntry(list, i);
        }
        term.EndLockedPass();
        return;
    }
    if (term.m_apFormulaColumns.empty()) {
        // A playlist term: its lists are made before the pass, which then reads only keys.
        term.PreparePlaylistFiles();
        CScopedLock lock(pDatabase->GetLock());
        // A term of lists alone matches by key: entries the key rules out are never looked up.
        CPlaylistTermKeys keys;
        const bool bByKey = term.m_spPlaylistFiles && term.m_strText.IsNotEmpty() && term.m_apFields.IsEmpty() &&
                            !(term.m_nFlags & kTermFileKey);
        if (bByKey)
            keys.Fill(*term.m_spPlaylistFiles);
        for (int i = 0, n = list.GetCount(); i < n; ++i) {
            // Cancelling takes the lock this pass holds: asking now and then is enough.
            if (i % kCancelCheckEvery == 0 && pDatabase->IsCurrentThreadCancelled())
                return;
            const int nKey = list.GetKeyAt(i);
            if (bByKey &&
                (keys.Contains(nKey) ? term.m_nResultMatched : term.m_nResultNotMatched) != term.m_nMatchTarget)
                continue;
            CMediaFile* pFile = pMap->GetFileLocked(nKey);
            if (pFile && (pFile->GetSavedFlags() & nMask) && term.MatchLocked(pFile) == term.m_nMatchTarget)
                out.Append(pFile->GetKey());
        }
        return;
    }
    // A formula term holds the lock for a batch of records at a time: its formulas read the
    // records without taking the lock for each value, and between batches others (and
    // cancelling) get their turn.
    for (int nStart = 0, n = list.GetCount(); nStart < n; nStart += kFormulaBatch) {
        if (pDatabase->IsCurrentThreadCancelled())
            return;
        CScopedLock lock(pDatabase->GetLock());
        for (int i = nStart, nEnd = std::min(n, nStart + kFormulaBatch); i < nEnd; ++i) {
            CMediaFile* pFile = pMap->GetFileLocked(list.GetKeyAt(i));
            if (pFile && (pFile->GetSavedFlags() & nMask) && term.MatchLocked(pFile) == term.m_nMatchTarget)
                out.Append(pFile->GetKey());
        }
    }
}

void EvaluateNode(CZNSearchHelper& helper, SEvalNode& node, const CMediaInfoArray& source)
{
    if (node.m_spList)
        return;
    node.m_spList = std::make_unique<CMediaInfoArray>(helper.GetDatabase());
    EvaluateTermNode(helper, *node.m_pTerm, source, *node.m_spList);
}

void MatchSearchTerms(CZNSearchHelper& helper, const CMediaInfoArray& source, CMediaInfoArray& result)
{
    std::vector<SEvalNode> aStack;
    for (const SSearchProgramEntry& entry : helper.GetProgram()) {
        if (helper.GetDatabase()->IsCurrentThreadCancelled())
            break;
        if (entry.m_nOperation == eSearchPushTerm) {
            aStack.push_back({entry.m_spTerm.get(), nullptr});
            continue;
        }
        if (aStack.size() < 2)
            continue;
        SEvalNode right = std::move(aStack.back());
        aStack.pop_back();
        SEvalNode& left = aStack.back();
        EvaluateNode(helper, left, source);
        if (entry.m_nOperation == eSearchAnd) {
            if (right.m_spList) {
                left.m_spList->Intersect(*right.m_spList);
            } else {
                // The right term only visits what the left side kept.
                auto pNarrowed = std::make_unique<CMediaInfoArray>(helper.GetDatabase());
                EvaluateTermNode(helper, *right.m_pTerm, *left.m_spList, *pNarrowed);
                left.m_spList = std::move(pNarrowed);
            }
        } else {
            EvaluateNode(helper, right, source);
            left.m_spList->Union(*right.m_spList);
        }
    }
    if (aStack.empty()) {
        result.CopyRange(source, 0, kRangeToEnd);
    } else if (aStack.front().m_spList) {
        result.CopyRange(*aStack.front().m_spList, 0, kRangeToEnd);
    } else {
        EvaluateTermNode(helper, *aStack.front().m_pTerm, source, result);
    }
}

bool ModifierSorts(int nType)
{
    switch (nType) {
    case eModifierCount:
    case eModifierTime:
    case eModifierSize:
    case eModifierPercent:
    case eModifierSort:
    case eModifierNoDuplicates:
    case eModifierLimit:
    case eModifierMix:
    case eModifierFill:
        return true;
    default:
        return false;
    }
}

// Whether a term of the compiled search names a group or smartlist.
bool NamesListNotPlain(const CZNSearchHelper& helper, HVDB* pDatabase)
{
    CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB();
    if (!pPlaylists)
        return false;
    CScopedLock lock(pDatabase->GetLock());
    for (const SSearchProgramEntry& entry : helper.GetProgram()) {
        if (!entry.m_spTerm || !entry.m_spTerm->IsPlaylistTerm())
            continue;
        const CDynArray<int>& anIDs = entry.m_spTerm->m_anPlaylistIDs;
        for (int i = 0; i < anIDs.GetCount(); ++i) {
            CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(anIDs[i]);
            if (spPlaylist && spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
                return true;
        }
    }
    return false;
}

} // namespace

// ---- CZNSearchHelper

CZNSearchHelper::CZNSearchHelper(HVDB* pDatabase, const CWString& strSearch, const CPlaylistChain* pChain,
                                 int nFileSourceMask)
    : m_results(pDatabase), m_modifiers(pDatabase), m_pDatabase(pDatabase)
{
    if (pChain) {
        m_chain.m_anPlaylistIDs = pChain->m_anPlaylistIDs;
        m_chain.m_pLibrary = pChain->m_pLibrary;
        m_chain.m_nLibraryMask = pChain->m_nLibraryMask;
    }
    SetSearch(strSearch, nFileSourceMask);
}

CZNSearchHelper::~CZNSearchHelper() = default;

void CZNSearchHelper::SetSearch(const CWString& strText, int nFileSourceMask)
{
    m_nFileSourceMask = nFileSourceMask;
    m_bDirty = 1;
    m_aTokens.RemoveAll();
    TokenizeSearchText(strText, m_aTokens);
}

void CZNSearchHelper::Compile()
{
    if (!m_bDirty)
        return;
    m_bDirty = 0;
    m_aProgram.clear();
    m_modifiers.RemoveAll();

    CWStringArray aTokens;
    for (int i = 0; i < m_aTokens.GetCount(); ++i)
        TokenizeSearchText(m_aTokens[i], aTokens);
    ParseSearchModifiers(m_modifiers, aTokens);
    for (int i = aTokens.GetCount() - 1; i >= 0; --i) {
        if (aTokens[i].StartsWith(u"~d", ECase::Insensitive)) {
            m_nFileSourceMask = ParseFileSourceMask(aTokens[i]);
            aTokens.RemoveAt(i);
        }
    }
    NormaliseTokens(aTokens);
    CProgramParser(aTokens, m_aProgram, m_pDatabase, &m_chain).Parse();
    m_bEmpty = m_aProgram.empty() ? 1 : 0;
}

void CZNSearchHelper::GetResults(const CMediaInfoArray* pSource, CMediaInfoArray* pResult, bool bClearResult)
{
    CStopwatch stopwatch;
    Compile();

    // The source is read, never changed, so it is searched where it is (smartlists inside
    // the search take it as theirs too); only a source that is also the result is copied.
    CMediaInfoArray ownList(m_pDatabase);
    const CMediaInfoArray* pWorking = pSource;
    bool bSourceSorted = false;
    bool bSourceSequence = false;
    if (pSource) {
        bSourceSorted = pSource->GetInt(u"Sorted") != 0;
        bSourceSequence = pSource->GetInt(u"Has Sequence") != 0;
        if (pSource == pResult) {
            ownList = *pSource;
            pWorking = &ownList;
        }
    } else if (m_chain.m_pLibrary && m_chain.m_nLibraryMask == static_cast<uint32_t>(m_nFileSourceMask)) {
        pWorking = m_chain.m_pLibrary;
    } else {
        FillFromLibraryInKeyOrder(ownList, m_pDatabase, static_cast<uint32_t>(m_nFileSourceMask));
        pWorking = &ownList;
        m_chain.m_pLibrary = &ownList;
        m_chain.m_nLibraryMask = static_cast<uint32_t>(m_nFileSourceMask);
    }
    const CMediaInfoArray& working = *pWorking;
    m_chain.m_pContext = &working;
    if (bClearResult)
        pResult->Clear();

    MatchSearchTerms(*this, working, *pResult);
    if (!m_pDatabase->IsCurrentThreadCancelled())
        ApplySearchModifiers(m_modifiers, &working, pResult);
    if (m_pDatabase->IsCurrentThreadCancelled())
        pResult->Clear();
    m_chain.m_pContext = nullptr;
    m_chain.m_pLibrary = nullptr;

    bool bSorted = bSourceSorted;
    bool bSequence = bSourceSequence;
    for (int i = 0; i < m_modifiers.GetCount(); ++i) {
        bSorted = bSorted || ModifierSorts(m_modifiers.GetAt(i).m_nType);
        bSequence = bSequence || m_modifiers.GetAt(i).m_nType == eModifierSequence;
    }
    pResult->SetInt(u"Sorted", bSorted ? 1 : 0);
    pResult->SetInt(u"Has Sequence", bSequence ? 1 : 0);

    CLogScope scope(eLogDatabase, u"CZNSearchHelper::GetResults");
    if (scope.IsOn())
        scope.Log(u"Search: %s; Elapsed ms: %.3f", GetSearchText(), stopwatch.ElapsedMs());
}

CWString CZNSearchHelper::GetSearchText() const
{
    CWString strText;
    for (int i = 0; i < m_aTokens.GetCount(); ++i) {
        CWString strToken = m_aTokens[i];
        strToken.Trim();
        if (strToken == u")" && strText.GetLength() > 0 && strText[strText.GetLength() - 1] == u' ')
            strText = strText.Left(strText.GetLength() - 1);
        strText += strToken;
        if (strToken != u"(")
            strText += u' ';
    }
    strText.TrimRight();
    strText.Replace(u"()", u"");
    return strText;
}

void CZNSearchHelper::GetLetterRanges(const CWString& strFieldName, CWStringArray& aOut)
{
    Compile();
    for (const SSearchProgramEntry& entry : m_aProgram) {
        if (!entry.m_spTerm)
            continue;
        const CSearchTerm& term = *entry.m_spTerm;
        bool bSearchesField = false;
        for (int i = 0; i < term.m_apFields.GetCount(); ++i)
            bSearchesField = bSearchesField || term.m_apFields[i]->m_strName.Compare(strFieldName.View()) == 0;
        if (!bSearchesField)
            continue;
        for (const auto& pValue : term.m_apValues)
            if (pValue->m_nItemFlags & kValueLetterRange)
                aOut.Add(pValue->m_strLower);
    }
}

namespace {

constexpr const char16_t* kEscapedChars[] = {u"\"", u"[", u"]", u"{", u"}", u"(", u")", u"="};

} // namespace

void CZNSearchHelper::EscapeSearchText(CWString& strText)
{
    // Most values hold nothing to escape.
    if (strText.View().find_first_of(u"/\"[]{}()=") == std::u16string_view::npos)
        return;
    strText.Replace(u"/", u"//");
    for (const char16_t* pszChar : kEscapedChars)
        strText.Replace(pszChar, CWString(u"/") + pszChar);
}

void CZNSearchHelper::UnescapeSearchText(CWString& strText)
{
    if (strText.Find(u'/') < 0)
        return;
    for (const char16_t* pszChar : kEscapedChars)
        strText.Replace(CWString(u"/") + pszChar, pszChar);
    strText.Replace(u"//", u"/");
}

// ---- Entry points

int GetSearchResultsForArray(HVDB* pDatabase, const CWStringArray* pSearches, CMediaInfoArray* pResult,
                             bool bUseGlobalFilter, const CMediaInfoArray* pSource, bool bClearResult,
                             int nFileSourceMask, CPlaylistChain* pChain)
{
    if (pSource && pSource->GetCount() == 0)
        return 0;
    CWStringArray aSearches;
    if (pSearches)
        aSearches = *pSearches;
    if (bUseGlobalFilter)
        aSearches.InsertAt(0, pDatabase->GetGlobalFilter(true));
    MergeSearches(aSearches, pDatabase);

    CZNSearchHelper helper(pDatabase, aSearches.GetCount() > 0 ? aSearches[0] : CWString(), pChain, nFileSourceMask);
    helper.GetResults(pSource, pResult, bClearResult);
    for (int i = 1; i < aSearches.GetCount(); ++i)
        pResult->FilterBySearch(aSearches[i], -1, nullptr);
    return pResult->GetCount();
}

int GetSearchResults(HVDB* pDatabase, const CWString& strSearch, CMediaInfoArray* pResult, bool bUseGlobalFilter,
                     const CMediaInfoArray* pSource, bool bClearResult, int nFileSourceMask, CPlaylistChain* pChain)
{
    CWStringArray aSearches;
    aSearches.Add(strSearch);
    return GetSearchResultsForArray(pDatabase, &aSearches, pResult, bUseGlobalFilter, pSource, bClearResult,
                                    nFileSourceMask, pChain);
}

void MergeSearches(CWStringArray& aSearches, HVDB* pDatabase)
{
    for (int i = aSearches.GetCount() - 1; i >= 0; --i) {
        aSearches[i].Trim();
        if (aSearches[i].IsEmpty())
            aSearches.RemoveAt(i);
    }
    aSearches.RemoveDuplicates();
    for (int i = 0; i < aSearches.GetCount() - 1;) {
        CZNSearchHelper helper(pDatabase, aSearches[i], nullptr, 1);
        helper.Compile();
        if (helper.GetModifiers().HasTypeOtherThan(eModifierSort) || NamesListNotPlain(helper, pDatabase)) {
            ++i;
            continue;
        }
        aSearches[i + 1] = JoinSearchesWithOr(aSearches[i + 1], aSearches[i], false);
        aSearches.RemoveAt(i);
    }
}

CWString JoinSearchesWithOr(CWString strA, CWString strB, bool bOrJoin)
{
    strA.TrimRight();
    strB.TrimRight();
    if (strA.FindNoCase(u" or ") >= 0)
        strA = u"(" + strA + u")";
    if (strB.FindNoCase(u" or ") >= 0)
        strB = u"(" + strB + u")";
    CWString strJoined;
    if (strA.IsEmpty())
        strJoined = strB;
    else if (strB.IsEmpty())
        strJoined = strA;
    else if (bOrJoin)
        strJoined = u"((" + strA + u") or (" + strB + u"))";
    else
        strJoined = strA.Compare(strB.View()) == 0 ? strA : strA + u" " + strB;
    strJoined.TrimRight();
    return strJoined;
}
