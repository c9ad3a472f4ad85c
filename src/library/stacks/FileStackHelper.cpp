// CFileStackHelper: one stack at a time, its view, and the mirroring of a top's changes
// (see FileStackHelper.h). Lists of files are in StackLists.cpp.

#include "library/stacks/FileStackHelper.h"

#include <cstdint>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kStackUpdatedSetting[] = u"Stack Updated";
constexpr uint32_t kAllSavedFlags = 0xFFFFFFFF;

constexpr const char16_t* kRawCameraTypes[] = {
    u"crw", u"cr2", u"nef", u"mrw", u"orf", u"raf", u"pef", u"dng", u"srf", u"raw", u"x3f", u"arw", u"rw2",
};

// The number of a cached field; nMissing when the library has no such field.
int ReadCachedInt(CMediaFile* pFile, EWellKnownField eField, int nMissing)
{
    HVDB* pDatabase = pFile->GetDatabase();
    CScopedLock lock(pDatabase->GetLock());
    CLibraryField* pField = pDatabase->GetCachedField(eField);
    if (!pField)
        return nMissing;
    double dValue = 0.0;
    pFile->GetFieldValue(pField, nullptr, &dValue, kValueStored);
    return TruncateToInt(dValue);
}

// The components of a path: "/a/b.jpg" gives "", "a", "b.jpg".
CWStringArray SplitPathComponents(const CWString& strPath)
{
    CWStringArray aComponents;
    // The empty piece before the leading slash is kept, so that MoveFolder gets the slash back
    // when it joins the pieces with "/".
    aComponents.Split(strPath, u"/", false, ESplitEmpty::Keep);
    return aComponents;
}

CWString EndWithOneSeparator(CWString strFolder)
{
    strFolder.TrimRightSet(u"/");
    strFolder += u'/';
    return strFolder;
}

// The member's new folder: each folder component of the old top path, found in the member's
// path, is replaced by the new top path's component at the same level.
CWString MoveFolder(const CWStringArray& aNew, const CWStringArray& aOld, const CWString& strMemberPath)
{
    // At different depths the levels cannot be paired, so the member stays in its folder.
    if (aNew.GetCount() != aOld.GetCount())
        return EndWithOneSeparator(GetPathFolder(strMemberPath));
    const CWStringArray aMember = SplitPathComponents(strMemberPath);
    CWStringArray aMoved = aMember;
    // Each component of the member's path is replaced at most once, and the search compares the
    // unchanged aMember, so a folder just renamed is not matched again. When the top moves from
    // /music/a/x.flac to /music/b/x.flac, the "a" at index 2 of member /music/a/x.mp3 becomes "b",
    // which gives /music/b/.
    std::vector<bool> abMatched(size_t(aMember.GetCount()), false);
    for (int e = 0; e + 1 < aOld.GetCount(); ++e) {
        for (int i = 0; i < aMember.GetCount(); ++i) {
            // Folder names compare exactly: they are case-sensitive here.
            if (!abMatched[size_t(i)] && aMember[i] == aOld[e]) {
                abMatched[size_t(i)] = true;
                aMoved[i] = aNew[e];
                break;
            }
        }
    }
    CWString strFolder;
    for (int i = 0; i + 1 < aMoved.GetCount(); ++i)
        strFolder += aMoved[i] + u'/';
    return EndWithOneSeparator(strFolder);
}

// The member's new file name: a member named like the old top follows the top's new title.
CWString MoveFileName(const CWStringArray& aNew, const CWStringArray& aOld, const CWString& strMemberPath)
{
    const CWString strFileName = GetPathFileName(strMemberPath);
    if (aNew.GetLastOrEmpty() == aOld.GetLastOrEmpty())
        return strFileName;
    const CWString strTitle = GetPathTitle(strMemberPath);
    // Only a member that shares the old title is renamed: when x.flac becomes y.flac, x.mp3
    // becomes y.mp3 and cover.jpg keeps its name.
    if (strTitle != GetPathTitle(aOld.GetLastOrEmpty()))
        return strFileName;
    // The member's own extension, as written.
    const CWString strNewName = GetPathTitle(aNew.GetLastOrEmpty());
    const int nDot = strFileName.ReverseFind(u'.');
    return nDot < 0 ? strNewName : strNewName + u'.' + strFileName.MidFrom(nDot + 1);
}

} // namespace

CFileStackHelper::CFileStackHelper(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CFileStackHelper::~CFileStackHelper() = default;

// ---- Records

CMediaFile* CFileStackHelper::GetRecord(int nKey) const
{
    return m_pDatabase->GetFileMap()->GetFile(nKey);
}

int CFileStackHelper::ReadStackTop(CMediaFile* pFile)
{
    return ReadCachedInt(pFile, eFieldStackTop, -1);
}

int CFileStackHelper::ReadStackView(CMediaFile* pFile)
{
    return ReadCachedInt(pFile, eFieldStackView, 0);
}

std::vector<int> CFileStackHelper::ReadStackFiles(CMediaFile* pFile)
{
    // WriteStack fills this list on the top alone and empties it on members. "7|9" gives the keys
    // 7 and 9.
    std::vector<int> anKeys;
    ParseIntList(anKeys, pFile->GetString(kFieldStackFiles), u'|');
    return anKeys;
}

void CFileStackHelper::WriteStackField(CMediaFile* pFile, const char16_t* pszField, const CWString& strValue)
{
    // The library's own bookkeeping: no change notification, yet the change must be saved.
    if (pFile->SetString(pszField, strValue, false))
        pFile->GetDatabase()->GetMFDB()->SetChanged();
}

void CFileStackHelper::LeaveAllStacks(CMediaFile* pFile)
{
    // Only this file's record is written; another file's Stack Files list that names this key is
    // not touched.
    WriteStackField(pFile, kFieldStackFiles, CWString());
    WriteStackField(pFile, kFieldStackTop, CWString());
    WriteStackField(pFile, kFieldStackView, u"0");
    SetVisibility(pFile, kStackShown);
}

// ---- One stack

int CFileStackHelper::LoadStack(int nKey, bool bNoRepair)
{
    // Any file of the stack will do as nKey, because the top is found through its Stack Top. The
    // result is 1 only when at least one listed member still has a record. A top on its own gives
    // 0 with m_nTopKey set, so 0 does not mean that m_nTopKey is -1.
    m_nTopKey = -1;
    m_setMembers.RemoveAll();
    CMediaFile* pFile = GetRecord(nKey);
    if (!pFile)
        return 0;
    m_nTopKey = ReadStackTop(pFile);
    CMediaFile* pTop = GetRecord(m_nTopKey);
    if (!pTop)
        return 0;
    m_nView = ReadStackView(pTop);
    int nResult = 0;
    bool bBroken = false;
    for (int nMember : ReadStackFiles(pTop)) {
        if (GetRecord(nMember)) {
            m_setMembers.GetOrAdd(nMember);
            nResult = 1;
        } else {
            bBroken = true;
        }
    }
    // Missing keys never entered m_setMembers, so writing the stack back removes them from the
    // stored list.
    if (bBroken && !bNoRepair)
        WriteStack(pTop);
    return nResult;
}

int CFileStackHelper::WriteStack(CMediaFile* pNewTop)
{
    if (!pNewTop)
        return 0;
    const int nNewTop = pNewTop->GetKey();
    // A change of top turns the old one into a member. With top 5, members 7 and 9 and new top 7,
    // the loop writes Stack Top 7 to 5, 7 and 9; then 7 leaves the set and its list names 5 and 9.
    if (m_nTopKey != -1 && m_nTopKey != nNewTop)
        m_setMembers.GetOrAdd(m_nTopKey);
    const CWString strView = IntToText(m_nView);
    // Members come before the top: the new top can still be in the set and then gets a member's
    // empty list and visibility here, which the writes after the loop replace.
    for (const auto& node : m_setMembers) {
        CMediaFile* pMember = GetRecord(node.m_key);
        if (!pMember)
            continue;
        SetStackTopByField(nNewTop, pMember);
        WriteStackField(pMember, kFieldStackFiles, CWString());
        WriteStackField(pMember, kFieldStackView, strView);
        SetVisibility(pMember, m_nView != 0 ? kStackHidden : kStackShown);
    }
    // The set holds members only, so that a stack left with its top alone is seen as such.
    m_setMembers.RemoveKey(nNewTop);
    m_nTopKey = nNewTop;
    SetStackTopByField(nNewTop, pNewTop);
    WriteStackField(pNewTop, kFieldStackFiles, WriteStackFilesText());
    WriteStackField(pNewTop, kFieldStackView, strView);
    SetVisibility(pNewTop, kStackShown);
    return 1;
}

int CFileStackHelper::RewriteStack()
{
    return WriteStack(GetRecord(m_nTopKey));
}

CWString CFileStackHelper::WriteStackFilesText() const
{
    CWStringArray aKeys;
    for (const auto& node : m_setMembers) {
        if (node.m_key != m_nTopKey)
            aKeys.Add(IntToText(node.m_key));
    }
    return aKeys.Join(u"|");
}

int CFileStackHelper::AddToStack(CMediaFile* pFile)
{
    // Needs a loaded stack whose top has a record, so that RewriteStack below has something to
    // write to. The stack the file was in before, if there was one, is neither read nor rewritten.
    if (!pFile || !GetRecord(m_nTopKey))
        return 0;
    const int nKey = pFile->GetKey();
    if (nKey == m_nTopKey || m_setMembers.Contains(nKey))
        return 0;
    m_setMembers.GetOrAdd(nKey);
    RewriteStack();
    return 1;
}

// Clears the file's own fields and takes it out of the loaded stack, but the list stored on the
// top still names it: a caller that keeps the stack must write it again, as RemoveFileFromStack
// does.
int CFileStackHelper::UnstackFile(int nKey)
{
    if (CMediaFile* pFile = GetRecord(nKey)) {
        WriteStackField(pFile, kFieldStackFiles, CWString());
        WriteStackField(pFile, kFieldStackTop, CWString());
        WriteStackField(pFile, kFieldStackView, u"0");
        // Saved flags other than plain hidden are kept, unlike in LeaveAllStacks, which sets shown
        // whatever was there.
        if (pFile->GetSavedFlags() == kStackHidden)
            SetVisibility(pFile, kStackShown);
    }
    if (nKey == m_nTopKey)
        m_nTopKey = -1;
    m_setMembers.RemoveKey(nKey);
    return 1;
}

void CFileStackHelper::DissolveStack()
{
    if (m_nTopKey != -1)
        UnstackFile(m_nTopKey);
    // The keys are copied first because UnstackFile removes from m_setMembers, which must not
    // change while it is being iterated.
    std::vector<int> anMembers;
    for (const auto& node : m_setMembers)
        anMembers.push_back(node.m_key);
    for (int nMember : anMembers)
        UnstackFile(nMember);
    m_setMembers.RemoveAll();
    m_nTopKey = -1;
    m_nView = 0;
}

int CFileStackHelper::RemoveFileFromStack(CMediaFile* pFile)
{
    if (m_nTopKey == -1 || !pFile)
        return 0;
    int nResult = 0;
    if (pFile->GetKey() == m_nTopKey) {
        // UnstackFile resets m_nTopKey to -1, which keeps WriteStack from adding the removed top
        // back as a member. With top 5 and member 7, removing 5 makes 7 the top; the set is then
        // empty, so the stack is dissolved and 7 is an ordinary file again.
        UnstackFile(pFile->GetKey());
        if (!m_setMembers.IsEmpty()) {
            const int nNewTop = m_setMembers.begin()->m_key;
            m_setMembers.RemoveKey(nNewTop);
            nResult = WriteStack(GetRecord(nNewTop));
        }
    } else {
        nResult = UnstackFile(pFile->GetKey());
        if (nResult == 1)
            nResult = RewriteStack();
    }
    if (m_setMembers.IsEmpty())
        DissolveStack();
    return nResult;
}

int CFileStackHelper::ChooseTop(bool bImageRule)
{
    if (m_nTopKey == -1)
        return 0;
    const int nOldTop = m_nTopKey;
    // The current top competes like a member and leaves the set again below; if another file wins,
    // WriteStack puts it back as a member.
    m_setMembers.GetOrAdd(nOldTop);
    CMediaFile* pWinner = nullptr;
    CMediaFile* pRawFallback = nullptr;
    // The image rule wants a size above 0; otherwise the first candidate wins at any size.
    int64_t nLargest = bImageRule ? 0 : INT64_MIN;
    for (const auto& node : m_setMembers) {
        CMediaFile* pFile = GetRecord(node.m_key);
        if (!pFile)
            continue;
        if (bImageRule) {
            // The first raw file is only a fallback, used when no image wins. With a 4 MB jpg of
            // media type Image and a 25 MB nef, the image rule picks the jpg and the largest-file
            // rule the nef.
            if (!pRawFallback && IsRawCameraFileType(GetFileTypeOfPath(pFile->GetString(kFieldFilename)))) {
                pRawFallback = pFile;
                continue;
            }
            if (!pFile->FieldEquals(kFieldMediaType, u"Image", false))
                continue;
        }
        const int64_t nSize = pFile->GetInt64(kFieldFileSize);
        // Strictly larger: of equal sizes the first stays.
        if (nSize > nLargest) {
            nLargest = nSize;
            pWinner = pFile;
        }
    }
    m_setMembers.RemoveKey(nOldTop);
    if (!pWinner)
        pWinner = pRawFallback;
    return pWinner ? WriteStack(pWinner) : 0;
}

int CFileStackHelper::ChooseTopByLargestFile()
{
    return ChooseTop(false);
}

int CFileStackHelper::ChooseTopByImageRule()
{
    return ChooseTop(true);
}

// The top comes last: members 7 and 9 under top 5 give "[7],[9],[5]", the members in the set's
// order, and a top alone gives "[]".
CWString CFileStackHelper::DescribeStack() const
{
    if (m_setMembers.IsEmpty())
        return u"[]";
    CWStringArray aParts;
    for (const auto& node : m_setMembers)
        aParts.Add(CWString::FormatNew(u"[%d]", node.m_key));
    aParts.Add(CWString::FormatNew(u"[%d]", m_nTopKey));
    return aParts.Join(u",");
}

int CFileStackHelper::SetFieldOnMembers(const CWString& strFieldName, const CWString& strValue, bool bNotify)
{
    if (m_nTopKey == -1)
        return 0;
    int nResult = 1;
    for (const auto& node : m_setMembers) {
        if (node.m_key == m_nTopKey)
            continue;
        CMediaFile* pMember = GetRecord(node.m_key);
        nResult = pMember && pMember->SetString(strFieldName, strValue, bNotify) ? 1 : 0;
    }
    return nResult;
}

void CFileStackHelper::MoveMembersWithTop(const CWString& strNewTopPath, const CWString& strOldTopPath)
{
    const CWStringArray aNew = SplitPathComponents(strNewTopPath);
    const CWStringArray aOld = SplitPathComponents(strOldTopPath);
    for (const auto& node : m_setMembers) {
        CMediaFile* pMember = GetRecord(node.m_key);
        if (!pMember)
            continue;
        // Folder and name are worked out separately from the member's own path: when the top goes
        // from /music/a/x.flac to /music/b/y.flac, /music/a/x.mp3 goes to /music/b/y.mp3.
        const CWString strPath = pMember->GetString(kFieldFilename);
        const CWString strMoved = MoveFolder(aNew, aOld, strPath) + MoveFileName(aNew, aOld, strPath);
        // A user's rename of the top: the members' files move along through the tag saver.
        pMember->SetString(kFieldFilename, strMoved, true);
    }
}

// ---- Files

bool CFileStackHelper::IsStackTop(CMediaFile* pFile)
{
    // A file outside any stack reads -1, so without the key test a record whose key is -1 would
    // count as a top.
    return pFile && pFile->GetKey() != -1 && ReadStackTop(pFile) == pFile->GetKey();
}

bool CFileStackHelper::IsStacked(CMediaFile* pFile, bool bInLoadedStack) const
{
    if (!pFile)
        return false;
    if (!bInLoadedStack)
        return ReadStackTop(pFile) != -1;
    return pFile->GetKey() == m_nTopKey || m_setMembers.Contains(pFile->GetKey());
}

bool CFileStackHelper::IsCollapsed(CMediaFile* pFile)
{
    return pFile && ReadStackView(pFile) != 0;
}

bool CFileStackHelper::IsExpanded(CMediaFile* pFile)
{
    return !pFile || ReadStackView(pFile) == 0;
}

bool CFileStackHelper::IsRawCameraFileType(const CWString& strFileType)
{
    for (const char16_t* pszType : kRawCameraTypes) {
        if (strFileType.CompareNoCase(pszType) == 0)
            return true;
    }
    return false;
}

void CFileStackHelper::SetStackTopByField(int nKey, CMediaFile* pFile)
{
    WriteStackField(pFile, kFieldStackTop, nKey == -1 ? CWString() : IntToText(nKey));
}

void CFileStackHelper::SetVisibility(CMediaFile* pFile, uint32_t nVisibility)
{
    HVDB* pDatabase = pFile->GetDatabase();
    CScopedLock lock(pDatabase->GetLock());
    const uint32_t nOld = pFile->GetSavedFlags();
    // The flags are replaced as a whole. An equal value returns before the full save is asked for,
    // which matters because the stack writers call this for each file even when its visibility
    // stays the same.
    if (nOld == nVisibility)
        return;
    pFile->SetSavedFlagsRaw(nVisibility);
    CMediaDatabase* pMFDB = pDatabase->GetMFDB();
    // The saved flags are written with the records, so any change needs the full save.
    pMFDB->SetChangedFull();
    if (((nOld & kAlbumSources) != 0) != ((nVisibility & kAlbumSources) != 0))
        pMFDB->SetAlbumAnalysisPending();
}

// ---- View

int CFileStackHelper::ToggleStackView(CMediaFile* pFile)
{
    if (!pFile || !LoadStack(pFile->GetKey(), true))
        return 0;
    CMediaFile* pTop = GetRecord(m_nTopKey);
    // A nonzero view flips to 0, and 0 to 1. The top stays shown either way, standing for its
    // hidden members when the stack is collapsed.
    m_nView = ReadStackView(pTop) == 0 ? 1 : 0;
    const CWString strView = IntToText(m_nView);
    WriteStackField(pTop, kFieldStackView, strView);
    SetVisibility(pTop, kStackShown);
    for (const auto& node : m_setMembers) {
        if (CMediaFile* pMember = GetRecord(node.m_key)) {
            WriteStackField(pMember, kFieldStackView, strView);
            SetVisibility(pMember, m_nView == 1 ? kStackHidden : kStackShown);
        }
    }
    return 1;
}

int CFileStackHelper::SetStacksView(const CMediaInfoArray* pList, int nView)
{
    CMediaInfoArray topOnly(m_pDatabase);
    // No list means the loaded stack: its top alone goes through the same path, with the key read
    // back from the top's Stack Top.
    if (!pList) {
        if (m_nTopKey == -1)
            return 0;
        topOnly.Append(m_nTopKey);
        pList = &topOnly;
    }
    // Several files of one stack set its view once: tops 5, 5, 8 and -1 leave 5 and 8, in the
    // order first seen.
    CHashMap<int> setTops;
    std::vector<int> anTops;
    for (int i = 0; i < pList->GetCount(); ++i) {
        CMediaFile* pFile = pList->GetFileAt(i);
        const int nTop = pFile ? ReadStackTop(pFile) : -1;
        bool bNew = false;
        if (nTop != -1)
            setTops.GetOrAdd(nTop, &bNew);
        if (bNew)
            anTops.push_back(nTop);
    }
    const CWString strView = IntToText(nView);
    for (int nTop : anTops) {
        // Replaces the loaded stack each time, so the helper afterwards holds the last one read.
        // Missing members are dropped from the stored list on the way, and a top without members
        // is skipped.
        if (!LoadStack(nTop, false))
            continue;
        CMediaFile* pTop = GetRecord(m_nTopKey);
        WriteStackField(pTop, kFieldStackView, strView);
        SetVisibility(pTop, kStackShown);
        for (const auto& node : m_setMembers) {
            if (CMediaFile* pMember = GetRecord(node.m_key)) {
                WriteStackField(pMember, kFieldStackView, strView);
                SetVisibility(pMember, nView != 0 ? kStackHidden : kStackShown);
            }
        }
    }
    return 1;
}

// ---- Upgrade

namespace {

// Clears every stored "Stack Top" of -1: an empty value reads -1 already.
void ClearStoredDefaultTops(HVDB* pDatabase)
{
    CScopedLock lock(pDatabase->GetLock());
    CLibraryField* pStackTop = pDatabase->GetCachedField(eFieldStackTop);
    if (!pStackTop)
        return;
    CMediaInfoArray files(pDatabase);
    CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), kAllSavedFlags);
    bool bCleared = false;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        CWString strStored;
        // Asks for the stored text because ReadStackTop cannot tell a stored -1 from an empty
        // field: both read -1.
        if (pFile && pStackTop->GetDataHolder()->GetStoredText(pFile, &strStored) && TextToDouble(strStored) == -1.0) {
            pFile->ClearField(kFieldStackTop, false);
            bCleared = true;
        }
    }
    if (bCleared)
        pDatabase->GetMFDB()->SetChanged();
}

} // namespace

void UpgradeStackFields(HVDB* pDatabase)
{
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(pDatabase->GetLibrarySettingsPath(), key, kSettingsCreate);
    // The mark lets the upgrade run once per library. If the settings key cannot be opened, the
    // clearing runs on each call, and a repeat finds nothing left to clear.
    if (bOpen && key.ReadInt(kStackUpdatedSetting, 0) != 0)
        return;
    ClearStoredDefaultTops(pDatabase);
    // Written last, so that a run cut short before this point is repeated.
    if (bOpen)
        key.WriteInt(kStackUpdatedSetting, 1);
}
