/*
 * Checks the stacks that a list of files belongs to, repairs their records and reports what was
 * wrong. CheckStacks works in three passes: it gathers the tops the files claim, compares each
 * top's member list with the members' own "Stack Top", then unstacks listed files whose top proved
 * bad. The order matters, because the last pass relies on the set of bad tops filled by the
 * second. The report text goes to a temporary file, which is opened by the desktop or handed to a
 * hook.
 */
#include <memory>
#include <utility>

#include "core/HashMap.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackHooks.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/process/RunProgram.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"

namespace {

StackReportOpener s_fnReportOpener;

void OpenReport(const CWString& strPath)
{
    if (s_fnReportOpener) {
        s_fnReportOpener(strPath);
        return;
    }
    SRunProgram run;
    // The path of the report stands in for a program; shell execution lets the desktop choose what
    // opens it.
    run.m_strProgram = strPath;
    run.m_bShellExecute = true;
    if (!RunProgram(run))
        LogLine(eLogDatabase, u"CFileStackHelper::CheckStacks", u"%s", run.m_strError.GetString());
}

// The report goes to a new text file in the temporary folder, which is then opened.
void SaveAndOpenReport(const CWString& strReport, CLogScope& scope)
{
    CWString strPath;
    MakeUniqueFileName(strPath, u"Stack Error Report", u"txt", false, true);
    if (SaveTextFile(strReport, strPath, eTextFileUtf8))
        OpenReport(strPath);
    else
        scope.Log(u"Cannot write %s", strPath.GetString());
}

CWString NameOf(CMediaFile* pFile)
{
    return pFile->GetString(kFieldName);
}

} // namespace

void SetStackReportOpener(StackReportOpener fnOpener)
{
    s_fnReportOpener = std::move(fnOpener);
}

// The result is 1 whatever was found; the number of errors is kept for GetLastErrorCount. One
// broken stack can count more than once: a top whose only listed member does not exist adds one
// error for the member and one for the cleared top.
int CFileStackHelper::CheckStacks(const CMediaInfoArray& list)
{
    CLogScope scope(eLogDatabase, u"CFileStackHelper::CheckStacks");
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Working..."));
    int nErrors = 0;
    CWString strReport = u"Stack Error Report\r\n";
    strReport.AppendFormat(u"Checking %d files.\r\n", list.GetCount());

    // A set, so that a top claimed by many files is checked once: claims of 10, 10 and 12 lead to
    // two checks.
    CHashMap<int> setClaimedTops;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        if (!pFile)
            continue;
        const int nTop = ReadStackTop(pFile);
        if (nTop == -1)
            UnstackFile(pFile->GetKey());
        else
            setClaimedTops.GetOrAddIntKey(nTop);
    }
    strReport.AppendFormat(u"Found %d top files.\r\n", setClaimedTops.GetCount());
    strReport += u"(Additional files not listed could be affected.)\r\n";

    CHashMap<int> setBadTops;
    for (const auto& claimed : setClaimedTops) {
        const int nTop = claimed.m_key;
        CMediaFile* pTop = GetRecord(nTop);
        if (!IsStackTop(pTop)) {
            ++nErrors;
            strReport.AppendFormat(u"Top file (%s) is not a top.\r\n",
                                   pTop ? NameOf(pTop).GetString() : u"Invalid file");
            // Without its list the record no longer claims members. Listed files that still name
            // it as their top are released in the last pass.
            if (pTop)
                WriteStackField(pTop, kFieldStackFiles, CWString());
            setBadTops.GetOrAddIntKey(nTop);
            continue;
        }
        const CWString strMembers = pTop->GetString(kFieldStackFiles);
        strReport.AppendFormat(u"Checking (%s) stack.  Member string (%s)\r\n", NameOf(pTop).GetString(),
                               strMembers.GetString());
        const int nView = ReadStackView(pTop);
        CWString strKept;
        // The keys are a separate vector, so unstacking members inside the loop does not disturb
        // the walk.
        for (const int nMember : ReadStackFiles(pTop)) {
            CMediaFile* pMember = nMember == nTop ? nullptr : GetRecord(nMember);
            const int nMemberTop = pMember ? ReadStackTop(pMember) : -1;
            // This test must come before the one for a missing record: a top that lists itself was
            // given a null pMember above and would otherwise be reported as nonexistent.
            if (nMember == nTop) {
                ++nErrors;
                strReport += u"Top file included in member file list.\r\n";
            } else if (!pMember) {
                ++nErrors;
                strReport += u"Claimed member file does not exist.\r\n";
            } else if (nMemberTop == nTop) {
                // The list is rebuilt from confirmed members. For top 10 with "12|10|15", where 12
                // is sound and 15 does not exist, strKept ends as "12|", is written back as "12",
                // and two errors are counted.
                strKept += IntToText(nMember) + u"|";
                // The top's view decides: a member whose own view or visibility disagrees is
                // brought into line, without counting an error.
                WriteStackField(pMember, kFieldStackView, IntToText(nView));
                SetVisibility(pMember, nView != 0 ? kStackHidden : kStackShown);
            } else if (nMemberTop == -1) {
                ++nErrors;
                strReport += u"Claimed member (" + NameOf(pMember) + u") is not part of this stack.\r\n";
                UnstackFile(nMember);
            } else if (!IsStackTop(GetRecord(nMemberTop))) {
                ++nErrors;
                strReport += u"Claimed stack member (" + NameOf(pMember) + u") is not part of this stack.\r\n";
                UnstackFile(nMember);
            }
            // A member of another real stack is only dropped from this list.
        }
        if (strKept.IsNotEmpty()) {
            strKept.TrimRightSet(u"|");
            WriteStackField(pTop, kFieldStackFiles, strKept);
        } else {
            ++nErrors;
            strReport += u"Clearing bad top (" + NameOf(pTop) + u")\r\n";
            setBadTops.GetOrAddIntKey(nTop);
            UnstackFile(nTop);
        }
    }

    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        if (!pFile)
            continue;
        // Read again instead of remembered, since the pass over the tops may have unstacked this
        // file.
        const int nTop = ReadStackTop(pFile);
        if (nTop == -1) {
            UnstackFile(pFile->GetKey());
        } else if (setBadTops.Contains(nTop)) {
            ++nErrors;
            strReport += u"Clearing orphaned stack file (" + NameOf(pFile) + u")\r\n";
            UnstackFile(pFile->GetKey());
        }
    }
    strReport.AppendFormat(u"Stack check complete.  %d errors found.", nErrors);
    // Stored before saving, so the result stays readable when the report file cannot be written.
    m_strLastReport = strReport;
    m_nLastErrorCount = nErrors;
    scope.Log(u"Errors: %d", nErrors);
    SaveAndOpenReport(strReport, scope);
    return 1;
}
