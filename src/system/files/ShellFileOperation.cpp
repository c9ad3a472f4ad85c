/*
 * Runs one move, copy or delete over a list of sources and reduces the outcomes to a single
 * success value. Execute strips trailing slashes, gets each requested path from DestinationFor and
 * hands both to DoItem, which picks the routine for the operation. Copies and moves then pass
 * through ResolveDestination, which may rename or refuse the target, and MayWriteTo, which checks
 * it against the flags, before any data is transferred. Sources and destinations must be added
 * before Execute.
 */
#include "system/files/ShellFileOperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FilesDetail.h"
#include "system/files/PathText.h"
#include "system/files/Trash.h"

namespace {

// A lone "/" survives because the loop stops at one character; "/a/b//" becomes "/a/b". Later
// comparisons of source and destination are plain text comparisons, so both sides need this same
// form.
CWString WithoutTrailingSlashes(CWString strPath)
{
    while (strPath.GetLength() > 1 && strPath[strPath.GetLength() - 1] == u'/')
        strPath = strPath.Left(strPath.GetLength() - 1);
    return strPath;
}

// Whether strInner is strOuter or lies inside it, by whole components.
bool IsSameOrInside(const CWString& strInner, const CWString& strOuter)
{
    // Equality is tested first, so a matching prefix means strInner is longer and the index is in
    // range. The slash test keeps "/a/bc" from counting as inside "/a/b".
    return strInner == strOuter ||
           (strInner.StartsWith(strOuter.GetString(), ECase::Sensitive) && strInner[strOuter.GetLength()] == u'/');
}

// The n-th new name for an item taken at strDestination (n from 1).
CWString CollisionName(const CWString& strDestination, bool bFolder, bool bCopyOfItself, int n)
{
    const CWString strFolder = GetPathFolder(strDestination);
    const CWString strName = GetPathFileName(strDestination);
    // A folder's whole name is its title, so "v1.2" becomes "v1.2 (2)" and not "v1 (2).2".
    const CWString strTitle = bFolder ? strName : GetPathTitle(strName);
    // Whatever follows the title, its dot included: "a.mp3" gives "a" and ".mp3".
    const CWString strExtension = strName.MidFrom(strTitle.GetLength());
    CWString strSuffix;
    // The existing item counts as the first one, hence n + 1: n = 1 gives " (2)". A copy of itself
    // has the unnumbered " - Copy" as its first name, so there n = 2 gives " - Copy (2)".
    if (bCopyOfItself)
        strSuffix = n == 1 ? CWString(u" - Copy") : CWString::FormatNew(u" - Copy (%d)", n);
    else
        strSuffix = CWString::FormatNew(u" (%d)", n + 1);
    return strFolder + strTitle + strSuffix + strExtension;
}

} // namespace

// The operation shows no window of its own (it reports through its result), so the owner is unused.
CShellFileOperation::CShellFileOperation(UINT nOperation, HWND /*hOwner*/, UINT nFlags)
    : m_nOperation(nOperation), m_nFlags(nFlags)
{
}

int CShellFileOperation::Execute(bool* pbAborted)
{
    if (pbAborted)
        *pbAborted = false;
    if (m_aSources.IsEmpty())
        return 0;
    if (m_nOperation != FO_DELETE && m_aDestinations.IsEmpty())
        return 0;
    bool bOk = true;
    m_aTaken.RemoveAll();
    for (int i = 0; i < m_aSources.GetCount(); ++i) {
        CWString strTaken;
        if (!DoItem(WithoutTrailingSlashes(m_aSources[i]), DestinationFor(i), strTaken))
            bOk = false;
        // Added for a failed item too, so that index i here stays the index of source i.
        m_aTaken.Add(strTaken);
    }
    return bOk ? 1 : 0;
}

CWString CShellFileOperation::DestinationFor(int nIndex) const
{
    if (m_nOperation == FO_DELETE)
        return CWString();
    // The counts alone decide the pairing; FOF_MULTIDESTFILES is not consulted. One source with
    // one destination is left to the test below, since that destination may be a folder or a new
    // name.
    if (m_aDestinations.GetCount() == m_aSources.GetCount() && m_aSources.GetCount() > 1)
        return WithoutTrailingSlashes(m_aDestinations[nIndex]);
    const CWString strDestination = WithoutTrailingSlashes(m_aDestinations[0]);
    const CWString strSource = WithoutTrailingSlashes(m_aSources[nIndex]);
    // Without the equality test, copying folder "/a/b" onto itself would ask for "/a/b/b", a place
    // inside the source.
    if (m_aSources.GetCount() == 1 && (!FolderExists(strDestination) || strDestination == strSource))
        return strDestination;
    return EnsureTrailingBackslash(strDestination, u'/') + GetPathFileName(strSource);
}

bool CShellFileOperation::DoItem(const CWString& strSource, const CWString& strDestination, CWString& strTaken)
{
    if (strSource.IsEmpty() || !PathExists(strSource))
        return false;
    switch (m_nOperation) {
    case FO_MOVE:
        return MoveItem(strSource, strDestination, strTaken);
    case FO_COPY:
        return CopyItem(strSource, strDestination, strTaken);
    case FO_DELETE:
        return DeleteItem(strSource);
    default:
        return false;
    }
}

bool CShellFileOperation::MayWriteTo(const CWString& strDestination) const
{
    // With FOF_RENAMEONCOLLISION the path has already been swapped for a free one, so this refuses
    // only collisions that were not renamed away.
    if (PathExists(strDestination) && !IsReplacing())
        return false;
    return IsFolderWritable(GetPathFolder(strDestination), false) == 1;
}

CWString CShellFileOperation::ResolveDestination(const CWString& strSource, const CWString& strDestination) const
{
    const bool bFolder = FolderExists(strSource);
    const bool bCopyOfItself = m_nOperation == FO_COPY && strDestination == strSource;
    // Copying "/a" to "/a/b" would feed the copy its own output. The empty result makes CopyItem
    // and MoveItem fail before they write.
    if (bFolder && !bCopyOfItself && IsSameOrInside(strDestination, strSource))
        return CWString();
    if (!bCopyOfItself && ((m_nFlags & FOF_RENAMEONCOLLISION) == 0 || !PathExists(strDestination)))
        return strDestination;
    // The bound ends the search after 9999 names, the last being " (10000)" for a collision; then
    // the item fails.
    for (int n = 1; n < 10000; ++n) {
        const CWString strCandidate = CollisionName(strDestination, bFolder, bCopyOfItself, n);
        if (!PathExists(strCandidate))
            return strCandidate;
    }
    return CWString();
}

bool CShellFileOperation::CopyItem(const CWString& strSource, const CWString& strGivenDestination, CWString& strTaken)
{
    const CWString strDestination = ResolveDestination(strSource, strGivenDestination);
    // Set before the checks, so the caller learns the intended place even when the item fails.
    strTaken = strDestination;
    if (strDestination.IsEmpty())
        return false;
    if (!MayWriteTo(strDestination))
        return false;
    const bool bReplace = IsReplacing();
    // CopyFolderTree is not told whether to replace: an existing destination gets this far only
    // when replacing is allowed.
    if (FolderExists(strSource))
        return CopyFolderTree(strSource, strDestination) == 1;
    // The last argument of CopyFileW means "fail if it exists", so the replace flag goes in
    // inverted.
    return CopyFileW(strSource, strDestination, bReplace ? FALSE : TRUE) == TRUE;
}

bool CShellFileOperation::MoveItem(const CWString& strSource, const CWString& strGivenDestination, CWString& strTaken)
{
    const CWString strDestination = ResolveDestination(strSource, strGivenDestination);
    strTaken = strDestination;
    if (strDestination.IsEmpty())
        return false;
    // Stops a file; a folder moved onto itself already got an empty destination above.
    if (strDestination == strSource)
        return false; // onto itself
    const bool bTaken = PathExists(strDestination);
    if (!MayWriteTo(strDestination))
        return false;
    const bool bReplace = IsReplacing();
    // An existing destination is merged into; a free one takes the whole folder through MovePath.
    if (FolderExists(strSource) && bTaken)
        return MoveFolderTree(strSource, strDestination) == 1;
    return MovePath(strSource, strDestination, bReplace ? EReplace::Yes : EReplace::No).IsOk();
}

bool CShellFileOperation::DeleteItem(const CWString& strSource)
{
    if ((m_nFlags & FOF_ALLOWUNDO) != 0)
        return MoveToTrash(strSource).IsOk();
    struct stat st;
    // lstat does not follow links, so a link to a folder is unlinked itself and the folder's
    // contents stay.
    if (::lstat(strSource.ToUtf8().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return DeleteFolderTree(strSource) == 1;
    return ::unlink(strSource.ToUtf8().c_str()) == 0;
}
