#include "tools/tagging/FilePathRules.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "library/expressions/Expression.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"

namespace {

// Enough for every rule a dialog or job uses at once; a full cache starts over.
constexpr size_t kMaxCachedRules = 64;

using CRuleKey = std::tuple<HVDB*, std::u16string, bool, bool>;

// The compiled rule for a library, its text and its two fixed options ("Assorted" is a local
// value set once). Expressions are not shared between threads, so each thread has its own.
CExpression& GetCompiledRule(HVDB* pDatabase, const CWString& strText, bool bFilePathMode, bool bAssorted)
{
    thread_local std::map<CRuleKey, std::unique_ptr<CExpression>> s_mapRules;
    CRuleKey key(pDatabase, std::u16string(strText.View()), bFilePathMode, bAssorted);
    auto it = s_mapRules.find(key);
    if (it != s_mapRules.end())
        return *it->second;
    if (s_mapRules.size() >= kMaxCachedRules)
        s_mapRules.clear();
    auto spExpression = std::make_unique<CExpression>(pDatabase, strText);
    spExpression->m_bUnknownForEmpty = bFilePathMode;
    spExpression->m_bPathSafeValues = bFilePathMode;
    if (bAssorted)
        (void)spExpression->SetLocalValue(kFieldArtist, u"Assorted");
    return *s_mapRules.emplace(std::move(key), std::move(spExpression)).first->second;
}

// Removes every doubled backslash at index 2 or later (a leading "\\" stays).
void CollapseDoubledBackslashes(CWString& strPath)
{
    for (int nAt = strPath.Find(u"\\\\", 2); strPath.GetLength() > 2 && nAt >= 2; nAt = strPath.Find(u"\\\\", 2))
        strPath = strPath.Left(nAt) + strPath.MidFrom(nAt + 1);
}

void EnsureOneTrailingBackslash(CWString& strPath)
{
    strPath.TrimRightSet(u"\\");
    strPath += u'\\';
}

// Replaces the characters no file name may hold on the devices and disks files go to.
void ReplaceIllegalCharacters(CWString& strPath)
{
    for (const char16_t ch : std::u16string_view(u":/*?\"<>|;"))
        (void)strPath.ReplaceChar(ch, u'_');
}

// Drops blanks and dots at both ends of every folder name, until nothing changes.
void CleanFolderBoundaries(CWString& strPath)
{
    int nReplaced = 1;
    while (nReplaced != 0) {
        nReplaced = strPath.Replace(u" \\", u"\\");
        nReplaced += strPath.Replace(u".\\", u"\\");
        nReplaced += strPath.Replace(u"\\ ", u"\\");
        nReplaced += strPath.Replace(u"\\.", u"\\");
    }
}

// "\" levels become "/" and a run of separators one.
CWString ToSlashForm(const CWString& strBuilt)
{
    CWString strPath;
    for (int i = 0; i < strBuilt.GetLength(); ++i) {
        const char16_t ch = strBuilt[i] == u'\\' ? u'/' : strBuilt[i];
        if (ch != u'/' || strPath.IsEmpty() || strPath[strPath.GetLength() - 1] != u'/')
            strPath += ch;
    }
    return strPath;
}

int Utf8Length(const CWString& strText)
{
    int nBytes = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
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
        nRemoved += Utf8Length(strTitle.Mid(nKeep - nUnits, nUnits));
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

// The rule-built folders below the base (or the whole folder part when the base is
// absolute), in the "\" form with one trailing "\"; strFixed gets the present folder when the
// rules do not give an absolute base.
CWString ExpandFolderRules(CMediaFile* pFile, const CWString& strBasePath, const CWString& strDirectoryRule,
                           const CWString& strCurrentPath, bool bSmartMultiArtist, CWString& strFixed)
{
    if (strDirectoryRule.IsEmpty() && strBasePath.IsEmpty()) {
        strFixed = GetPathFolder(strCurrentPath);
        return CWString();
    }
    CWString strBase;
    (void)ExpandFileRule(pFile, strBase, strBasePath, bSmartMultiArtist, true, eFileRuleDirectory);
    if (strBase.GetLength() < 2 || strBase[0] != u'\\') {
        strFixed = GetPathFolder(strCurrentPath);
        strBase.Empty();
    }
    CWString strDirectory;
    (void)ExpandFileRule(pFile, strDirectory, strDirectoryRule, bSmartMultiArtist, true, eFileRuleDirectory);
    strDirectory.TrimLeftSet(u"\\");
    CWString strBuilt = strBase + strDirectory;
    if (strBuilt.IsNotEmpty())
        EnsureOneTrailingBackslash(strBuilt);
    return strBuilt;
}

// Brings the path under the limits by cutting its title; makes it unique when asked.
CWString& LimitLength(CWString& strPath, CWString& strResult, bool bMakeUnique, int nMaxLength)
{
    for (int nAttempt = 0;; ++nAttempt) {
        CWString strCopy = strPath;
        if (bMakeUnique)
            MakeFileNameUnique(strCopy);
        const int nExcessUnits = strCopy.GetLength() - nMaxLength;
        const int nExcessBytes = Utf8Length(GetPathFileName(strCopy)) - kMaxFileNameBytes;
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

} // namespace

CWString& ExpandFileRule(CMediaFile* pFile, CWString& strResult, const CWString& strRule, bool bSmartMultiArtist,
                         bool bFilePathMode, EFileRuleMode eMode)
{
    CWString strText = strRule;
    if (eMode == eFileRuleDirectory)
        (void)strText.ReplaceChar(u'/', u'\\');
    const bool bAssorted = bSmartMultiArtist && pFile && pFile->GetNumber(kFieldMixAlbum) != 0;
    CExpression& expression = GetCompiledRule(pFile ? pFile->GetDatabase() : nullptr, strText, bFilePathMode,
                                              bAssorted);
    const int nTrack = pFile ? pFile->GetInt(kFieldTrackNumber) : 0;
    (void)expression.SetLocalValue(kFieldTrackNumber, CWString::FormatNew(u"%02d", nTrack));
    expression.Evaluate(strResult, pFile);
    if (eMode == eFileRuleDirectory) {
        CollapseDoubledBackslashes(strResult);
        EnsureOneTrailingBackslash(strResult);
    }
    return strResult;
}

CWString& BuildFilePathFromRules(const CWString& strBasePath, CWString& strResult, const CWString& strCurrentPath,
                                 CMediaFile* pFile, const CWString& strDirectoryRule, const CWString& strFileRule,
                                 CWString strNewExtension, bool bMakeUnique, bool bSmartMultiArtist, int nMaxLength,
                                 bool bKeepFileType)
{
    CWString strFixed; // taken from the present path as it is on disk
    CWString strBuilt = ExpandFolderRules(pFile, strBasePath, strDirectoryRule, strCurrentPath, bSmartMultiArtist,
                                          strFixed);
    CWString strKeptName;
    if (strFileRule.IsEmpty()) {
        strKeptName = GetPathFileName(strCurrentPath);
    } else {
        if (strNewExtension.StartsWith(u".", ECase::Sensitive))
            strNewExtension = strNewExtension.MidFrom(1);
        CWString strTitle;
        strBuilt += ExpandFileRule(pFile, strTitle, strFileRule, false, true, eFileRuleName);
        const CWString strExtension = strNewExtension.IsNotEmpty() ? strNewExtension
                                      : bKeepFileType              ? GetWrittenExtension(strCurrentPath)
                                                                   : CWString();
        if (strExtension.IsNotEmpty())
            strBuilt += u"." + strExtension;
    }

    // A "\" in front lets the first built folder lose its blanks and dots like the others.
    const bool bBelowFixed = strFixed.IsNotEmpty();
    if (bBelowFixed)
        strBuilt = u"\\" + strBuilt;
    if (strKeptName.IsEmpty())
        strBuilt.TrimRight();
    strBuilt.TrimLeft();
    ReplaceIllegalCharacters(strBuilt);
    CleanFolderBoundaries(strBuilt);
    CWString strPath = ToSlashForm(strBuilt);
    if (bBelowFixed)
        strPath = strFixed + strPath.MidFrom(strPath.StartsWith(u"/", ECase::Sensitive) ? 1 : 0);
    strPath += strKeptName;
    return LimitLength(strPath, strResult, bMakeUnique, nMaxLength);
}
