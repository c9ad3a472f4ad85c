#include "tools/tagging/FilePathRules.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/expressions/Expression.h"
#include "library/root/FieldRef.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"

namespace {

// Enough for every rule a dialog or job uses at once; a full cache starts over.
constexpr size_t kMaxCachedRules = 64;

// One rule text as it was given, for a library, a mode and its two fixed options ("Assorted"
// is a local value set once): compiled once, or for a rule without field references or calls,
// its finished text.
struct SCachedRule {
    HVDB* pDatabase;
    CWString strText;
    bool bFilePathMode;
    bool bAssorted;
    EFileRuleMode eMode;
    bool bUsesTrack = false;                   // reads "Track #": the file's number is set as a local value
    bool bUsesArtist = false;                  // reads "Artist": "Assorted" may stand in for it
    CWString strPlainResult;                   // the finished text of a plain rule
    std::unique_ptr<CExpression> spExpression; // null for a plain rule
};

bool IsPlainRule(const CWString& strText);
void FinishDirectoryRule(CWString& strPath);

bool ContainsNoCase(const CWString& strText, std::u16string_view svPart)
{
    return strText.View().size() >= svPart.size() && strText.FindNoCase(svPart) >= 0;
}

// Expressions are not shared between threads, so each thread has its own cache.
SCachedRule& GetCachedRule(HVDB* pDatabase, const CWString& strText, bool bFilePathMode, bool bAssorted,
                           EFileRuleMode eMode)
{
    thread_local std::vector<SCachedRule> s_aRules;
    for (SCachedRule& rule : s_aRules)
        if (rule.pDatabase == pDatabase && rule.bFilePathMode == bFilePathMode && rule.bAssorted == bAssorted &&
            rule.eMode == eMode && (rule.strText.View().data() == strText.View().data() || rule.strText == strText))
            return rule;
    if (s_aRules.size() >= kMaxCachedRules)
        s_aRules.clear();
    SCachedRule rule{pDatabase, strText, bFilePathMode, bAssorted, eMode, false, false, CWString(), nullptr};
    CWString strRule = strText;
    if (eMode == eFileRuleDirectory && strRule.Find(u'/') >= 0)
        (void)strRule.ReplaceChar(u'/', u'\\');
    if (IsPlainRule(strRule)) {
        rule.strPlainResult = strRule;
        if (eMode == eFileRuleDirectory)
            FinishDirectoryRule(rule.strPlainResult);
    } else {
        rule.bUsesTrack = ContainsNoCase(strRule, u"Track #");
        rule.bUsesArtist = ContainsNoCase(strRule, kFieldArtist);
        rule.spExpression = std::make_unique<CExpression>(pDatabase, strRule);
        rule.spExpression->m_bUnknownForEmpty = bFilePathMode;
        rule.spExpression->m_bPathSafeValues = bFilePathMode;
        if (bAssorted)
            (void)rule.spExpression->SetLocalValue(kFieldArtist, u"Assorted");
    }
    s_aRules.push_back(std::move(rule));
    return s_aRules.back();
}

void CollapseDoubledBackslashes(CWString& strPath);

// The values the rules of one file read, each read once and only when a rule needs it: its
// "Assorted" state and its track number. The caller holds the library lock.
class CRuleFile {
public:
    explicit CRuleFile(CMediaFile* pFile) : m_pFile(pFile) {}
    CMediaFile* GetFile() const { return m_pFile; }
    HVDB* GetDatabase() const { return m_pFile ? m_pFile->GetDatabase() : nullptr; }
    bool IsMixAlbum()
    {
        if (m_nMixAlbum < 0) {
            // Resolved once per thread and library, not per file.
            thread_local const CFieldRef s_mixAlbum(kFieldMixAlbum);
            m_nMixAlbum = ReadNumber(s_mixAlbum) != 0 ? 1 : 0;
        }
        return m_nMixAlbum != 0;
    }
    // "%02d" of the number.
    const CWString& GetTrack()
    {
        if (!m_bTrackRead) {
            thread_local const CFieldRef s_trackNumber(kFieldTrackNumber);
            const int nTrack = TruncateToInt(ReadNumber(s_trackNumber));
            m_strTrack = nTrack >= 0 && nTrack < 100 ? TwoDigits(nTrack) : CWString::FormatNew(u"%02d", nTrack);
            m_bTrackRead = true;
        }
        return m_strTrack;
    }

private:
    double ReadNumber(const CFieldRef& field) const
    {
        CLibraryField* pField = m_pFile ? field.Resolve(m_pFile->GetDatabase()) : nullptr;
        double dValue = 0.0;
        if (pField)
            m_pFile->GetFieldValue(pField, nullptr, &dValue, kValueStored);
        return dValue;
    }
    // The texts "00" to "99", made once per thread: a track number costs no allocation.
    static const CWString& TwoDigits(int nNumber)
    {
        thread_local const std::vector<CWString> s_astrNumbers = [] {
            std::vector<CWString> astrNumbers;
            for (int i = 0; i < 100; ++i) {
                const char16_t szNumber[] = {char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
                astrNumbers.emplace_back(szNumber, 2);
            }
            return astrNumbers;
        }();
        return s_astrNumbers[size_t(nNumber)];
    }

    CMediaFile* m_pFile;
    int m_nMixAlbum = -1;
    bool m_bTrackRead = false;
    CWString m_strTrack;
};

// The library lock for the rules of one file: every field read and evaluation under it takes
// it no more.
class CRuleLock {
public:
    explicit CRuleLock(CMediaFile* pFile) : m_pDatabase(pFile ? pFile->GetDatabase() : nullptr)
    {
        if (m_pDatabase)
            m_pDatabase->GetLock().Lock();
    }
    ~CRuleLock()
    {
        if (m_pDatabase)
            m_pDatabase->GetLock().Unlock();
    }
    CRuleLock(const CRuleLock&) = delete;
    CRuleLock& operator=(const CRuleLock&) = delete;

private:
    HVDB* m_pDatabase;
};

// A rule without field references or calls is its own text.
bool IsPlainRule(const CWString& strText)
{
    return strText.Find(u'[') < 0 && strText.Find(u'(') < 0 && strText.Find(u'/') < 0;
}

void FinishDirectoryRule(CWString& strPath)
{
    CollapseDoubledBackslashes(strPath);
    // One trailing backslash: most results already have it, or lack only it.
    const std::u16string_view svPath = strPath.View();
    if (svPath.empty() || svPath.back() != u'\\') {
        strPath += u'\\';
    } else if (svPath.size() >= 2 && svPath[svPath.size() - 2] == u'\\') {
        strPath.TrimRightSet(u"\\");
        strPath += u'\\';
    }
}

// With bFinish off a directory rule's result keeps its doubled and trailing backslashes: the
// path builder collapses them with the whole path.
CWString& ExpandRule(CRuleFile& file, CWString& strResult, const CWString& strRule, bool bSmartMultiArtist,
                     bool bFilePathMode, EFileRuleMode eMode, bool bFinish = true)
{
    HVDB* pDatabase = file.GetDatabase();
    SCachedRule* pRule = &GetCachedRule(pDatabase, strRule, bFilePathMode, false, eMode);
    if (!pRule->spExpression) {
        strResult = pRule->strPlainResult;
        return strResult;
    }
    if (bSmartMultiArtist && pRule->bUsesArtist && file.IsMixAlbum())
        pRule = &GetCachedRule(pDatabase, strRule, bFilePathMode, true, eMode);
    if (pRule->bUsesTrack)
        (void)pRule->spExpression->SetLocalValue(kFieldTrackNumber, file.GetTrack());
    pRule->spExpression->EvaluateLocked(strResult, file.GetFile());
    if (eMode == eFileRuleDirectory && bFinish)
        FinishDirectoryRule(strResult);
    return strResult;
}

// Removes every doubled backslash at index 2 or later (a leading "\\" stays).
void CollapseDoubledBackslashes(CWString& strPath)
{
    for (int nAt = strPath.Find(u"\\\\", 2); strPath.GetLength() > 2 && nAt >= 2; nAt = strPath.Find(u"\\\\", 2))
        strPath = strPath.Left(nAt) + strPath.MidFrom(nAt + 1);
}

// Replaces the characters no file name may hold on the devices and disks files go to:
// : / * ? " < > | ;
void ReplaceIllegalCharacters(std::u16string& strPath)
{
    constexpr uint64_t kIllegal = (uint64_t(1) << u':') | (uint64_t(1) << u'/') | (uint64_t(1) << u'*') |
                                  (uint64_t(1) << u'?') | (uint64_t(1) << u'"') | (uint64_t(1) << u'<') |
                                  (uint64_t(1) << u'>') | (uint64_t(1) << u';');
    for (char16_t& ch : strPath)
        if ((ch < 64 && ((kIllegal >> ch) & 1) != 0) || ch == u'|')
            ch = u'_';
}

bool IsBoundaryDrop(char16_t ch)
{
    return ch == u' ' || ch == u'.';
}

// Drops blanks and dots at both ends of every folder name, until nothing changes.
void CleanFolderBoundaries(std::u16string& strPath)
{
    // Most paths have none: one look at each separator's neighbours settles it.
    bool bAny = false;
    for (size_t i = 0; i < strPath.size() && !bAny; ++i)
        bAny = strPath[i] == u'\\' && ((i > 0 && IsBoundaryDrop(strPath[i - 1])) ||
                                       (i + 1 < strPath.size() && IsBoundaryDrop(strPath[i + 1])));
    if (!bAny)
        return;
    constexpr std::u16string_view aPatterns[] = {u" \\", u".\\", u"\\ ", u"\\."};
    bool bReplaced = true;
    while (bReplaced) {
        bReplaced = false;
        for (const std::u16string_view svPattern : aPatterns) {
            // Each pattern in one pass over the path: its blank or dot goes.
            const size_t nDrop = svPattern[0] == u'\\' ? 1 : 0;
            for (size_t nAt = strPath.find(svPattern); nAt != std::u16string::npos;
                 nAt = strPath.find(svPattern, nAt)) {
                strPath.erase(nAt + nDrop, 1);
                bReplaced = true;
            }
        }
    }
}

// "\" levels become "/" and a run of separators one.
void ToSlashForm(std::u16string& strPath)
{
    size_t nOut = 0;
    for (const char16_t chBuilt : strPath) {
        const char16_t ch = chBuilt == u'\\' ? u'/' : chBuilt;
        if (ch != u'/' || nOut == 0 || strPath[nOut - 1] != u'/')
            strPath[nOut++] = ch;
    }
    strPath.resize(nOut);
}

int Utf8Length(std::u16string_view svText)
{
    int nBytes = 0;
    for (const char16_t ch : svText) {
        if (ch < 0x80)
            nBytes += 1;
        else if (ch < 0x800)
            nBytes += 2;
        else if (ch >= 0xD800 && ch <= 0xDBFF)
            nBytes += 4; // with the low surrogate that follows
        else if (ch < 0xDC00 || ch > 0xDFFF)
            nBytes += 3;
    }
    return nBytes;
}

bool IsHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

// Cuts the title by whole characters until at least nBytes UTF-8 bytes are gone; false, with
// the path unchanged, when fewer than 2 units would remain.
bool CutTitleBytes(CWString& strPath, int nBytes)
{
    const CWString strTitle = GetPathTitle(strPath);
    const int nTitleEnd = GetPathFolder(strPath).GetLength() + strTitle.GetLength();
    int nKeep = strTitle.GetLength();
    int nRemoved = 0;
    while (nRemoved < nBytes && nKeep > 0) {
        int nUnits = 1;
        if (nKeep >= 2 && IsHighSurrogate(strTitle[nKeep - 2]))
            nUnits = 2;
        nRemoved += Utf8Length(strTitle.View().substr(size_t(nKeep - nUnits), size_t(nUnits)));
        nKeep -= nUnits;
    }
    if (nKeep < 2)
        return false;
    strPath = strPath.Left(nTitleEnd - (strTitle.GetLength() - nKeep)) + strPath.MidFrom(nTitleEnd);
    return true;
}

// Cuts nUnits UTF-16 units off the title, one more rather than half a character.
bool CutTitleUnits(CWString& strPath, int nUnits)
{
    CWString strCut = strPath;
    if (!ShortenFileTitle(strCut, nUnits))
        return false;
    const int nTitleEnd = GetPathFolder(strCut).GetLength() + GetPathTitle(strCut).GetLength();
    if (nTitleEnd > 0 && IsHighSurrogate(strCut[nTitleEnd - 1]) && !ShortenFileTitle(strCut, 1))
        return false;
    strPath = strCut;
    return true;
}

// The present file's extension as it is written, without the dot.
CWString GetWrittenExtension(const CWString& strPath)
{
    const CWString strName = GetPathFileName(strPath);
    const int nTitle = GetPathTitle(strPath).GetLength();
    return nTitle < strName.GetLength() ? strName.MidFrom(nTitle + 1) : CWString();
}

// Appends the rule-built folders below the base (or the whole folder part when the base is
// absolute), in the "\" form with one trailing "\"; strFixed gets the present folder when the
// rules do not give an absolute base.
void ExpandFolderRules(CRuleFile& file, const CWString& strBasePath, const CWString& strDirectoryRule,
                       const CWString& strCurrentPath, bool bSmartMultiArtist, std::u16string& strBuilt,
                       CWString& strFixed)
{
    if (strDirectoryRule.IsEmpty() && strBasePath.IsEmpty()) {
        strFixed = GetPathFolder(strCurrentPath);
        return;
    }
    CWString strBase;
    (void)ExpandRule(file, strBase, strBasePath, bSmartMultiArtist, true, eFileRuleDirectory);
    if (strBase.GetLength() < 2 || strBase[0] != u'\\') {
        strFixed = GetPathFolder(strCurrentPath);
        strBase.Empty();
    }
    CWString strDirectory;
    (void)ExpandRule(file, strDirectory, strDirectoryRule, bSmartMultiArtist, true, eFileRuleDirectory, false);
    std::u16string_view svDirectory = strDirectory.View();
    svDirectory.remove_prefix(std::min(svDirectory.find_first_not_of(u'\\'), svDirectory.size()));
    strBuilt.append(strBase.View()).append(svDirectory);
    if (strBuilt.empty())
        return;
    while (!strBuilt.empty() && strBuilt.back() == u'\\')
        strBuilt.pop_back();
    strBuilt += u'\\';
}

// The file name part of a path: what follows its last "/".
std::u16string_view FileNameOf(const CWString& strPath)
{
    const std::u16string_view svPath = strPath.View();
    const size_t nSlash = svPath.rfind(u'/');
    return nSlash == std::u16string_view::npos ? svPath : svPath.substr(nSlash + 1);
}

// Brings the path under the limits by cutting its title; makes it unique when asked.
CWString& LimitLength(CWString& strPath, CWString& strResult, bool bMakeUnique, int nMaxLength)
{
    for (int nAttempt = 0;; ++nAttempt) {
        CWString strCopy = strPath;
        if (bMakeUnique)
            MakeFileNameUnique(strCopy);
        const int nExcessUnits = strCopy.GetLength() - nMaxLength;
        const int nExcessBytes = Utf8Length(FileNameOf(strCopy)) - kMaxFileNameBytes;
        if (nExcessUnits <= 0 && nExcessBytes <= 0) {
            strResult = strCopy;
            return strResult;
        }
        const bool bCut = nExcessBytes > 0 ? CutTitleBytes(strPath, nExcessBytes + nAttempt)
                                           : CutTitleUnits(strPath, nExcessUnits + nAttempt);
        if (!bCut) {
            strResult = strPath;
            return strResult;
        }
    }
}

// The path the rules give, cleaned, before the length limits (the library lock held).
CWString BuildRulePath(CMediaFile* pFile, const CWString& strBasePath, const CWString& strCurrentPath,
                       const CWString& strDirectoryRule, const CWString& strFileRule, CWString strNewExtension,
                       bool bSmartMultiArtist, bool bKeepFileType)
{
    CRuleFile file(pFile);
    CWString strFixed; // taken from the present path as it is on disk
    // The path is put together and cleaned in one buffer, kept for the thread's next path; it
    // becomes a text once, at the end.
    thread_local std::u16string s_strBuilt;
    std::u16string& strBuilt = s_strBuilt;
    strBuilt.clear();
    // A "\" in front lets the first built folder lose its blanks and dots like the others.
    strBuilt += u'\\';
    ExpandFolderRules(file, strBasePath, strDirectoryRule, strCurrentPath, bSmartMultiArtist, strBuilt, strFixed);
    CWString strKeptName;
    if (strFileRule.IsEmpty()) {
        strKeptName = GetPathFileName(strCurrentPath);
    } else {
        if (strNewExtension.StartsWith(u".", ECase::Sensitive))
            strNewExtension = strNewExtension.MidFrom(1);
        CWString strTitle;
        strBuilt.append(ExpandRule(file, strTitle, strFileRule, false, true, eFileRuleName).View());
        const CWString strExtension = strNewExtension.IsNotEmpty() ? strNewExtension
                                      : bKeepFileType              ? GetWrittenExtension(strCurrentPath)
                                                                   : CWString();
        if (strExtension.IsNotEmpty())
            strBuilt.append(1, u'.').append(strExtension.View());
    }
    const bool bBelowFixed = strFixed.IsNotEmpty();
    ReplaceIllegalCharacters(strBuilt);
    CleanFolderBoundaries(strBuilt);
    ToSlashForm(strBuilt);
    // Below the present folder the leading separator was there only for the cleaning; an
    // absolute base keeps it as its root.
    std::u16string_view svBuilt = strBuilt;
    if (bBelowFixed && svBuilt.starts_with(u'/'))
        svBuilt.remove_prefix(1);
    CWString strPath = bBelowFixed ? strFixed : CWString();
    strPath += svBuilt;
    // Blanks at the end of a built name go; a name kept from disk keeps its own.
    if (strKeptName.IsEmpty())
        strPath.TrimRight();
    else
        strPath += strKeptName;
    return strPath;
}

} // namespace

CWString& ExpandFileRule(CMediaFile* pFile, CWString& strResult, const CWString& strRule, bool bSmartMultiArtist,
                         bool bFilePathMode, EFileRuleMode eMode)
{
    const CRuleLock lock(pFile);
    CRuleFile file(pFile);
    return ExpandRule(file, strResult, strRule, bSmartMultiArtist, bFilePathMode, eMode);
}

CWString& BuildFilePathFromRules(const CWString& strBasePath, CWString& strResult, const CWString& strCurrentPath,
                                 CMediaFile* pFile, const CWString& strDirectoryRule, const CWString& strFileRule,
                                 CWString strNewExtension, bool bMakeUnique, bool bSmartMultiArtist, int nMaxLength,
                                 bool bKeepFileType)
{
    CWString strPath;
    {
        const CRuleLock lock(pFile);
        strPath = BuildRulePath(pFile, strBasePath, strCurrentPath, strDirectoryRule, strFileRule,
                                std::move(strNewExtension), bSmartMultiArtist, bKeepFileType);
    }
    // Looking for a free name on disk needs no library lock.
    return LimitLength(strPath, strResult, bMakeUnique, nMaxLength);
}
