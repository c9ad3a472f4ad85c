/*
 * Finds or creates the converted copies of a master file and keeps them in its stack.
 * GetStackFolder works out where copies belong, and the searches and AddCopyToStack all build on
 * it. A search looks through the master's stack first; without a stack it tries a file of matching
 * name on disk, which is added to the library and stacked under the master if it is free. Both
 * FindStackFileOfType and AddCopyToStack load the master's stack into the helper, replacing the
 * stack loaded before.
 */
#include <utility>

#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackHooks.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"

namespace {

// A stack drive with less room than this takes no more copies.
constexpr int64_t kMinStackDriveSpace = 0x40000000;

StackFreeSpaceReader s_fnFreeSpaceReader;

// A negative result means the space is unknown, and AddCopyToStack then goes ahead.
int64_t ReadFreeSpace(const CWString& strFolder)
{
    return s_fnFreeSpaceReader ? s_fnFreeSpaceReader(strFolder) : GetFreeDiskSpace(strFolder);
}

CFileName FileNameOf(CMediaFile* pFile)
{
    CFileName name;
    pFile->GetFileNameObject(name, 0);
    return name;
}

// Compares the start of the path without regard to case, so files in subfolders count too. The
// folder has to end with '/': "/stacks/A/" does not match a file in "/stacks/AB/", while
// "/stacks/A" would.
bool IsInFolder(const CWString& strPath, const CWString& strFolder)
{
    return GetPathFolder(strPath).Left(strFolder.GetLength()).CompareNoCase(strFolder.View()) == 0;
}

} // namespace

void SetStackFreeSpaceReader(StackFreeSpaceReader fnReader)
{
    s_fnFreeSpaceReader = std::move(fnReader);
}

// With an empty strFolder the expression is not evaluated. Otherwise its value names one level
// below the folder: "/stacks" and a value of "A/B" give "/stacks/A_B/".
CWString CFileStackHelper::GetStackFolder(const CWString& strFolder, CMediaFile* pMaster, const CWString& strExpression)
{
    if (!pMaster)
        return CWString();
    if (strFolder.IsEmpty())
        return GetPathFolder(FileNameOf(pMaster).GetPath());
    CWString strPath = strFolder;
    strPath.EnsureTrailingBackslash(u'/');
    if (strExpression.IsNotEmpty()) {
        CExpression expression(m_pDatabase, strExpression);
        // A '/' in the value would open another folder level.
        strPath += MakeSafePath(expression.Evaluate(pMaster), eSafeName, u'_');
    }
    strPath = MakeSafePath(strPath, eSafePath, u'_');
    strPath.EnsureTrailingBackslash(u'/');
    return strPath;
}

// Builds the name a copy would have: for master "/p/one.raw" and type "jpg" in the master's own
// folder, "/p/one.jpg". This is more than a lookup, as a file found on disk is passed to AddFile
// and may become a new record. The result is the first key AddFile puts in the list, or -1.
int CFileStackHelper::FindSiblingFile(const CWString& strFolder, CMediaFile* pMaster, const CWString& strFileType,
                                      const CWString& strExpression)
{
    if (!pMaster)
        return -1;
    const CFileName masterName = FileNameOf(pMaster);
    CWString strName = GetStackFolder(strFolder, pMaster, strExpression) + GetPathTitle(masterName.GetPath());
    const CWString strRangeData = masterName.GetPostExtensionData();
    // Records that are ranges of one file share its title, so the range and the record's name are
    // added to tell their copies apart.
    if (strRangeData.IsNotEmpty() && !pMaster->IsFieldEmpty(kFieldPlaybackRange))
        strName.AppendFormat(u" (%s - %s)", strRangeData.GetString(), pMaster->GetString(kFieldName).GetString());
    strName += u"." + strFileType;
    if (!FileExists(strName))
        return -1;
    CMediaInfoArray added(m_pDatabase);
    m_pDatabase->GetMFDB()->AddFile(strName, &added, kSavedInLibrary, kListModeAppend, true, true, kAnalyzeNew, 0, 0, 0,
                                    false);
    return added.GetCount() > 0 ? added.GetKeyAt(0) : -1;
}

int CFileStackHelper::FindStackFileOfType(const CWString& strFolder, CMediaFile* pMaster, const CWString& strFileType,
                                          const CWString& strExpression, bool bFolderRequired,
                                          const CWString& strStackTag)
{
    if (!pMaster)
        return -1;
    if (LoadStack(pMaster->GetKey(), false) == 0) {
        const int nSibling = FindSiblingFile(strFolder, pMaster, strFileType, strExpression);
        // A sibling that already has a top is still returned, but stays in the stack it is in.
        CMediaFile* pSibling = GetRecord(nSibling);
        // The master itself may be the file of that type: it cannot be its own member.
        if (pSibling && nSibling != pMaster->GetKey() && ReadStackTop(pSibling) == -1) {
            // RewriteStack works from the helper's loaded state, so view, top and members are set
            // by hand first: a collapsed stack with the master on top.
            m_nView = 1;
            m_nTopKey = pMaster->GetKey();
            m_setMembers.RemoveAll();
            m_setMembers.GetOrAddIntKey(nSibling);
            RewriteStack();
        }
        return nSibling;
    }

    const CWString strStackFolder = GetStackFolder(strFolder, pMaster, strExpression);
    // The top can be the wanted file as well, so it joins the members for the search. It is taken
    // out again afterwards, because m_setMembers otherwise describes the members without their
    // top.
    const bool bTopAdded = !m_setMembers.Contains(m_nTopKey);
    m_setMembers.GetOrAddIntKey(m_nTopKey);
    int nFirstMatch = -1;
    int nResult = -1;
    for (const auto& member : m_setMembers) {
        CMediaFile* pFile = GetRecord(member.m_key);
        if (!pFile)
            continue;
        const CFileName name = FileNameOf(pFile);
        if (name.GetFileType().CompareNoCase(strFileType.View()) != 0)
            continue;
        if (strStackTag.IsNotEmpty() && pFile->GetString(kFieldStackTag).CompareNoCase(strStackTag.View()) != 0)
            continue;
        // Remembers a file of the right type and tag outside the folder. If nothing in the folder
        // matches, the caller gets this key, or -1 when bFolderRequired is set.
        if (nFirstMatch == -1)
            nFirstMatch = member.m_key;
        if (strStackFolder.IsEmpty() || IsInFolder(name.GetPath(), strStackFolder)) {
            nResult = member.m_key;
            // Leaves only the loop, not the method, so that the borrowed top is still removed
            // below.
            break;
        }
    }
    if (bTopAdded)
        m_setMembers.RemoveKey(m_nTopKey);
    if (nResult != -1)
        return nResult;
    return bFolderRequired ? -1 : nFirstMatch;
}

int CFileStackHelper::AddCopyToStack(const CWString& strFolder, CMediaFile* pConverted, CMediaFile* pMaster,
                                     const CWString& strExpression, int& nCopyKey)
{
    nCopyKey = -1;
    if (!pConverted || !pMaster)
        return 0;
    CLogScope scope(eLogDatabase, u"CFileStackHelper::AddCopyToStack");
    const CWString strStackFolder = GetStackFolder(strFolder, pMaster, strExpression);
    const int64_t nFree = ReadFreeSpace(strStackFolder);
    // Checked before any record exists, so refusing needs no cleanup. Exactly 0x40000000 bytes, 1
    // GiB, is still enough.
    if (nFree >= 0 && nFree < kMinStackDriveSpace) {
        ShowMessageBox(u"The stack drive is low on space.", u"Unable to stack file",
                       u"Pilewright - Stack Drive Low on Space");
        return 0;
    }

    CMediaFile* pCopy = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary, pConverted);
    if (!pCopy)
        return 0;
    nCopyKey = pCopy->GetKey();
    // The template's stack fields describe the converted file's stack, not the copy's.
    UnstackFile(nCopyKey);

    const CFileName convertedName = FileNameOf(pConverted);
    const CWString strFileType = FileNameOf(pCopy).GetFileType();
    CWString strTarget = strStackFolder + GetPathTitle(convertedName.GetPath());
    if (strFileType.IsNotEmpty())
        strTarget += u"." + strFileType;
    // Nothing is overwritten: an existing target fails the copy, and TRUE makes CopyFileW refuse
    // one that appears after the check.
    const bool bCopied = IsFolderWritable(strStackFolder) && !FileExists(strTarget) &&
                         CopyFileW(convertedName.GetLocalPath(), strTarget, TRUE);
    if (!bCopied) {
        // A record without its copy would point at the converted file: it goes again.
        scope.Log(u"Cannot copy to %s", strTarget.GetString());
        m_pDatabase->GetMFDB()->RemoveFileAbsolute(pCopy, kRemoveFromLibrary, false);
        nCopyKey = -1;
        return 0;
    }

    // The record is pointed at the new file only once the copy exists.
    pCopy->SetString(kFieldFilename, strTarget, false);
    SetVisibility(pCopy, kStackShown);
    // AddToStack extends the stack that LoadStack has just loaded. Without one, a new stack is
    // made from the copy and the master, with the master's key as the desired top.
    if (LoadStack(pMaster->GetKey(), false) != 0)
        return AddToStack(pCopy);
    CMediaInfoArray files(m_pDatabase);
    files.Append(nCopyKey);
    files.Append(pMaster->GetKey());
    return StackFiles(files, pMaster->GetKey());
}
