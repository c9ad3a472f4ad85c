// CFileStackHelper over lists of files: stacking, unstacking, stacking by field values, and
// the small list queries (see FileStackHelper.h). A list may mix unstacked files, tops and
// members of several stacks, so the old stacks that lose files are rearranged first.

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kStackTopRuleName[] = u"Pilewright - Set Stack Top Rule";
constexpr int kGroupSize = 3;

// Asks once per grouping whether a file type should become the top of each stack: false for
// Cancel; strFileType gets the confirmed text (empty for No or a cancelled text box).
bool AskTopFileType(const CMediaInfoArray& firstGroup, CWString& strFileType)
{
    // No returns true with strFileType left as it came, so the stacking goes on with the tops
    // already chosen. Only Cancel returns false, which StackByGroupingText takes as the end of the
    // whole run.
    const int nAnswer = AskMessageBox(Translate(u"Would you like to set a specific file type as the Stack Top?"),
                                      Translate(u"Stack Top"), MB_YESNOCANCEL, IDNO, kStackTopRuleName);
    if (nAnswer != IDYES)
        return nAnswer == IDNO;
    SMessageBoxRequest request;
    request.m_strText = std::u16string(Translate(u"Please enter the filetype to be set as the top file?").View());
    request.m_nButtonSet = MB_OKCANCEL;
    request.m_nDefaultResult = IDOK;
    request.m_bPrompt = true;
    // The text box starts with the type of the group's first file, so a plain OK picks that type.
    request.m_strDefaultInput = std::u16string(firstGroup.GetFieldByNameAt(0, kFieldFileType).View());
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    // Only a confirmed box names a type: a closed one means none.
    if (answer.m_nResult == IDOK) {
        strFileType = CWString(answer.m_strInput);
        // Trimmed because FindFileOfType compares the whole text. An answer of spaces alone
        // becomes empty, which the caller treats as no type.
        strFileType.Trim();
    }
    return true;
}

// The first file of the list whose "File Type" is the type (any case), or null.
CMediaFile* FindFileOfType(const CMediaInfoArray& files, const CWString& strFileType)
{
    // Goes in list order, so when several files have the type the earliest one wins.
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && pFile->FieldEquals(kFieldFileType, strFileType, false))
            return pFile;
    }
    return nullptr;
}

} // namespace

// ---- Old stacks

int CFileStackHelper::RearrangeOldStack(CMediaFile* pTop, bool bTopGoes, CHashMap<int>& setGoing, bool bWriteView) const
{
    // Settles what is left of one old stack once the files in setGoing are taken out. Returns the
    // key when exactly one file stays, for the caller to unstack; otherwise -1. With top 1 and
    // members 2, 3, 4, taking 3 leaves 1, 2, 4 under top 1. Taking 1 from the expanded stack
    // leaves 2, 3, 4 under top 2; from the collapsed stack nothing stays, and 2, 3, 4 are added to
    // setGoing, so the caller must read that set afterwards.
    const bool bCollapsed = ReadStackView(pTop) == 1;
    std::vector<int> anRemainder;
    if (!bTopGoes)
        anRemainder.push_back(pTop->GetKey());
    for (int nMember : ReadStackFiles(pTop)) {
        // Members that no longer exist have nothing to rearrange.
        if (!GetRecord(nMember))
            continue;
        // A collapsed stack goes whole with its top.
        if (bTopGoes && bCollapsed)
            setGoing.GetOrAdd(nMember);
        else if (!setGoing.Contains(nMember))
            anRemainder.push_back(nMember);
    }
    // A single file is no stack, so nothing is written for it here: StackFiles clears it at once,
    // UnstackFiles adds it to the files that leave.
    if (anRemainder.size() == 1)
        return anRemainder[0];
    if (anRemainder.size() >= 2) {
        // Without bWriteView the view is -1, which WriteRemainder takes as "leave the stored view
        // alone", and the members are shown whatever that view says.
        const int nView = bWriteView ? (bCollapsed ? 1 : 0) : -1;
        WriteRemainder(anRemainder, bTopGoes ? anRemainder[0] : pTop->GetKey(), nView, bWriteView && bCollapsed);
    }
    return -1;
}

// Writes the shrunken stack to every file that stays. The files that go are not touched here, so
// clearing their stack fields is left to the callers.
void CFileStackHelper::WriteRemainder(const std::vector<int>& anRemainder, int nTop, int nView, bool bHideMembers) const
{
    CWStringArray aMemberKeys;
    for (int nKey : anRemainder) {
        if (nKey != nTop)
            aMemberKeys.Add(IntToText(nKey));
    }
    // Only the top carries the member list, without its own key: 1, 2, 4 under top 1 gives "2|4"
    // on file 1 and an empty text on the others. Emptying the others matters when the top changes,
    // as a file has to give up any list it held.
    const CWString strMembers = aMemberKeys.Join(u"|");
    for (int nKey : anRemainder) {
        CMediaFile* pFile = GetRecord(nKey);
        if (!pFile)
            continue;
        const bool bTop = nKey == nTop;
        WriteStackField(pFile, kFieldStackFiles, bTop ? strMembers : CWString());
        if (nView >= 0)
            WriteStackField(pFile, kFieldStackView, IntToText(nView));
        SetVisibility(pFile, bTop || !bHideMembers ? kStackShown : kStackHidden);
        SetStackTopByField(nTop, pFile);
    }
}

// ---- Stacking

int CFileStackHelper::StackFiles(const CMediaInfoArray& list, int nDesiredTopKey)
{
    // setNew grows during the work: it starts with the listed files, and RearrangeOldStack adds
    // the members of each collapsed stack whose top is listed. The new stack can therefore hold
    // more files than the list.
    CHashMap<int> setNew;
    CHashMap<int> setOldTops;
    CHashMap<int> setMovingTops;
    int nPreferredTop = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        if (!pFile)
            continue;
        const int nKey = pFile->GetKey();
        const int nTop = ReadStackTop(pFile);
        setNew.GetOrAdd(nKey);
        if (nTop == -1)
            continue;
        setOldTops.GetOrAdd(nTop);
        if (nTop == nKey)
            setMovingTops.GetOrAdd(nKey);
        // A file of the list that is a top, or a member whose top is listed, names the top.
        if (nPreferredTop == -1 && list.FindKey(nTop) >= 0 && GetRecord(nTop))
            nPreferredTop = nTop;
    }
    if (setNew.IsEmpty())
        return 0;

    // The old stacks are settled before the new members are gathered, because this loop may still
    // add to setNew and because the old lists must be read before the new stack is written.
    for (const auto& node : setOldTops) {
        CMediaFile* pTop = GetRecord(node.m_key);
        if (!pTop)
            continue;
        const bool bMoving = setMovingTops.Contains(node.m_key);
        const int nAlone = RearrangeOldStack(pTop, bMoving, setNew, true);
        if (nAlone != -1)
            LeaveAllStacks(GetRecord(nAlone));
        // A top that moves is not part of its old remainder, so WriteRemainder leaves its member
        // list standing; it is emptied here.
        if (bMoving)
            WriteStackField(pTop, kFieldStackFiles, CWString());
    }

    // A top found in the list wins over the caller's nDesiredTopKey. Only when both are -1 does
    // the first key of setNew stand in until one of the ChooseTop methods decides.
    int nTop = nPreferredTop != -1 ? nPreferredTop : nDesiredTopKey;
    bool bAutomatic = false;
    m_setMembers.RemoveAll();
    m_nTopKey = -1;
    // View 1 is what RearrangeOldStack reads as collapsed.
    m_nView = 1;
    for (const auto& node : setNew) {
        if (nTop == -1) {
            nTop = node.m_key;
            bAutomatic = true;
        } else if (node.m_key != nTop) {
            // The top is kept out of m_setMembers, so an empty set below means that the top is the
            // only file.
            m_setMembers.GetOrAdd(node.m_key);
        }
    }
    if (m_setMembers.IsEmpty()) {
        // One file makes no stack: it leaves the stacks it was in.
        for (const auto& node : setNew)
            UnstackFile(node.m_key);
        m_nView = 0;
        return 0;
    }

    int nResult;
    // A top that was named is written as it is. The automatic choice goes by the media type of the
    // provisional top alone, even in a stack of mixed types.
    if (bAutomatic) {
        m_nTopKey = nTop;
        CMediaFile* pFirst = GetRecord(nTop);
        nResult = pFirst->FieldEquals(kFieldMediaType, u"Image", false) ? ChooseTopByImageRule()
                                                                        : ChooseTopByLargestFile();
    } else {
        nResult = WriteStack(GetRecord(nTop));
    }
    // A result of 0 means that no stack came about, so what was begun is taken apart again before
    // the caller sees the 0.
    if (nResult == 0)
        DissolveStack();
    return nResult;
}

int CFileStackHelper::UnstackFiles(const CMediaInfoArray& list)
{
    // Files are first sorted into tops and members, since a leaving top changes what happens to
    // the rest of its stack. With top 5 and members 6, 7, 8, unstacking 5 from an expanded stack
    // leaves 7 and 8 under 6; from a collapsed one all four files leave.
    CHashMap<int> setOldTops;
    CHashMap<int> setLeavingTops;
    CHashMap<int> setLeaving;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        const int nTop = pFile ? ReadStackTop(pFile) : -1;
        if (nTop == -1)
            continue;
        setOldTops.GetOrAdd(nTop);
        if (nTop == pFile->GetKey())
            setLeavingTops.GetOrAdd(nTop);
        else
            setLeaving.GetOrAdd(pFile->GetKey());
    }

    for (const auto& node : setOldTops) {
        CMediaFile* pTop = GetRecord(node.m_key);
        if (!pTop)
            continue;
        const bool bTopLeaves = setLeavingTops.Contains(node.m_key);
        if (bTopLeaves)
            setLeaving.GetOrAdd(node.m_key);
        // The files that stay are all shown, even while the stack still reads collapsed.
        const int nAlone = RearrangeOldStack(pTop, bTopLeaves, setLeaving, false);
        if (nAlone != -1)
            setLeaving.GetOrAdd(nAlone);
    }

    // The stack fields are cleared last: the loop above still reads the tops' member lists and
    // views, and it may add collapsed members or a lone remaining file to setLeaving.
    for (const auto& node : setLeaving) {
        if (CMediaFile* pFile = GetRecord(node.m_key))
            LeaveAllStacks(pFile);
    }
    return 1;
}

bool CFileStackHelper::StackByFields(const CWStringArray& aFieldNames, const CMediaInfoArray& list)
{
    // "/1" is an escaped "1" that keeps the values of the fields apart.
    CWString strGrouping;
    // Every name is followed by the separator, the last one too: the fields Album and Artist give
    // "[Album]/1[Artist]/1".
    for (const CWString& strName : aFieldNames)
        strGrouping += u"[" + strName + u"]/1";
    return StackByGroupingText(list, strGrouping);
}

// Stacks every group of files that share one value of the grouping text. Returns false when the
// collection or the question about the top is cancelled, true otherwise, even if no group had two
// files.
bool CFileStackHelper::StackByGroupingText(const CMediaInfoArray& list, const CWString& strGroupingText)
{
    CBrowserCategory category(m_pDatabase, BROWSER_CATEGORY_FORMULA, strGroupingText, CWString(), false, kGroupSize);
    CBrowserCategoryValueArray aValues;
    // A cancelled collection has incomplete groups: nothing is stacked from them.
    if (!CollectValues(category, aValues, list, true, kNoAllRow, CWString(), true))
        return false;
    CWString strTopType;
    bool bAsked = false;
    for (const CBrowserCategoryValue* pValue : aValues) {
        const CMediaInfoArray* pFiles = pValue->m_pFiles;
        if (!pFiles || pFiles->GetCount() < 2)
            continue;
        // With -1 no top is asked for, so StackFiles chooses unless a file of the group already
        // names one. The first group is stacked before the question appears, and it stays stacked
        // after Cancel.
        const bool bStacked = StackFiles(*pFiles, -1) == 1;
        if (!bAsked && !AskTopFileType(*pFiles, strTopType))
            return false;
        bAsked = true;
        // A group without a file of the wanted type, or one that could not be stacked, keeps what
        // StackFiles left.
        CMediaFile* pTop = bStacked && strTopType.IsNotEmpty() ? FindFileOfType(*pFiles, strTopType) : nullptr;
        if (pTop)
            WriteStack(pTop);
    }
    return true;
}

// ---- List queries

void CFileStackHelper::GetStackStatistics(const CMediaInfoArray* pList, int& nStacked, int& nTops, int& nStacks,
                                          int& nUnstacked)
{
    // Set before the null check, so a null list reports four zeros.
    nStacked = nTops = nStacks = nUnstacked = 0;
    if (!pList)
        return;
    CHashMap<int> setTops;
    for (int i = 0; i < pList->GetCount(); ++i) {
        CMediaFile* pFile = pList->GetFileAt(i);
        if (!pFile)
            continue;
        const int nTop = ReadStackTop(pFile);
        if (nTop == -1) {
            ++nUnstacked;
            continue;
        }
        ++nStacked;
        setTops.GetOrAdd(nTop);
        if (nTop == pFile->GetKey())
            ++nTops;
    }
    // Distinct tops are counted whether or not they are listed. A list of top 1, its member 2, a
    // member of absent top 9 and one loose file gives 3 stacked, 1 top, 2 stacks and 1 unstacked.
    nStacks = setTops.GetCount();
}

// Leaves one file per stack: the top if it is listed, else the first listed member. With 2 and its
// top 1, then 8 and 9 of absent top 7, the list keeps 1 and 8. Files outside stacks stay.
int CFileStackHelper::CollapseListToStacks(CMediaInfoArray& list)
{
    // Holds keys of tops, not of the files kept: when member 8 stands for its stack, 7 is entered,
    // so that 9 finds its stack already represented.
    CHashMap<int> setKept;
    CHashMap<int> setDropped;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        const int nTop = pFile ? ReadStackTop(pFile) : -1;
        if (nTop == -1)
            continue;
        if (nTop == pFile->GetKey())
            setKept.GetOrAdd(nTop);
        else if (setKept.Contains(nTop) || list.FindKey(nTop) >= 0)
            setDropped.GetOrAdd(pFile->GetKey());
        else
            setKept.GetOrAdd(nTop); // this member stands for its stack
    }
    // Runs from the end, so that a removal does not shift the entries still to be looked at.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        if (setDropped.Contains(list.GetKeyAt(i)))
            list.RemoveAt(i);
    }
    return 1;
}

// Appends the whole stack of the file, top first. Returns 0 with the list unchanged when the file
// is in no stack or its top cannot be used.
int CFileStackHelper::AppendStack(CMediaFile* pFile, CMediaInfoArray& list)
{
    const int nTopKey = pFile ? ReadStackTop(pFile) : -1;
    if (nTopKey == -1)
        return 0;
    CMediaFile* pTop = nTopKey == pFile->GetKey() ? pFile : GetRecord(nTopKey);
    // The top must name itself as top; a leftover key pointing to a file that has since left or
    // joined another stack is refused.
    if (!pTop || ReadStackTop(pTop) != nTopKey)
        return 0;
    list.Append(nTopKey);
    for (int nMember : ReadStackFiles(pTop)) {
        CMediaFile* pMember = GetRecord(nMember);
        // The top's list alone is not enough: a member counts only if its own record points back
        // to this top.
        if (pMember && ReadStackTop(pMember) == nTopKey)
            list.Append(nMember);
    }
    return 1;
}
