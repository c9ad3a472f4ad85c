#include "disc/lookup/KordexTagTools.h"

#include <vector>

#include "core/ByteBuffer.h"
#include "disc/lookup/Kordex.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kButtonsYesNo = 4;
constexpr int kAnswerYes = 6;

bool IsCancelled(const CBusyDisplay* pBusy)
{
    return pBusy && pBusy->IsCancelled();
}

void SetBusyText(CBusyDisplay* pBusy, const CWString& strText)
{
    if (pBusy)
        pBusy->SetText(strText.GetString());
}

// Walks the selection in batches of 10: fnBatch gets each batch's files (null for a key not in
// the library); false when the busy display was cancelled.
bool WalkInBatches(CMediaInfoArray& files, CBusyDisplay* pBusy,
                   const std::function<void(const std::vector<CMediaFile*>&)>& fnBatch)
{
    std::vector<CMediaFile*> apBatch;
    const int nCount = files.GetCount();
    // Translated once: the walk itself must cost next to nothing beside the requests.
    const CWString strProgress = pBusy ? Translate(u"Analyzing file %d of %d...") : CWString();
    for (int i = 0; i < nCount; ++i) {
        if (IsCancelled(pBusy))
            return false;
        if (pBusy)
            SetBusyText(pBusy, CWString::FormatNew(strProgress.GetString(), i + 1, nCount));
        apBatch.push_back(files.GetFileAt(i));
        if (IsCancelled(pBusy))
            return false;
        if ((i + 1) % kKordexBatchSize == 0 || i == nCount - 1) {
            fnBatch(apBatch);
            apBatch.clear();
        }
    }
    return !IsCancelled(pBusy);
}

} // namespace

CKordexTagTools::CKordexTagTools(BusyMaker fnMakeBusy) : m_fnMakeBusy(std::move(fnMakeBusy))
{
}

std::unique_ptr<CBusyDisplay> CKordexTagTools::MakeBusy(HWND hOwner, const CWString& strText) const
{
    return m_fnMakeBusy ? m_fnMakeBusy(hOwner, strText) : CreateBusyDisplay(hOwner, strText, 0, kBusyShowCancel);
}

int CKordexTagTools::LookupTagsKordex(CMediaInfoArray* pFiles, HWND hOwner)
{
    if (!pFiles)
        return 0;
    if (AskMessageBox(Translate(u"Are you sure you want to automatically fill in your tags using Kordex?\r\n\r\n") +
                          Translate(u"(note: lookup files in small batches because changes are automatically applied "
                                    u"(but can later be undone using 'Undo'))"),
                      Translate(u"Confirm Kordex Lookup"), kButtonsYesNo, kAnswerYes) != kAnswerYes)
        return 0;
    std::unique_ptr<CBusyDisplay> spBusy = MakeBusy(hOwner, Translate(u"Looking up file info..."));
    KordexMatches matches;
    int nAnalyzed = 0;
    CKordexSession session(EKordexRequest::TrackLookup);
    const CWString strSending = spBusy ? Translate(u"Looking up info from Kordex...") : CWString();
    CByteBuffer answer;
    const bool bDone = WalkInBatches(*pFiles, spBusy.get(), [&](const std::vector<CMediaFile*>& apBatch) {
        std::vector<int> anSent;
        const CWString strText = BuildKordexTrackRequest(apBatch, anSent);
        SetBusyText(spBusy.get(), strSending);
        // The answer is read from its bytes: no text copy of it is made.
        if (session.Put(strText, answer))
            (void)ReadKordexTrackAnswer(
                std::string_view(reinterpret_cast<const char*>(answer.GetData()), answer.GetLength()), anSent, matches);
        nAnalyzed += static_cast<int>(apBatch.size());
    });
    if (!bDone) {
        if (spBusy)
            spBusy->Destroy(1);
        return 1;
    }
    int nRetrieved = 0;
    for (const auto& [nKey, aCandidates] : matches) {
        if (aCandidates.empty())
            continue;
        ApplyKordexTrackInfo(aCandidates.front(), nKey);
        ++nRetrieved;
    }
    ShowInformationBox(CWString(u"File information was retrieved for %d of %d files.\r\n\r\n") +
                           u"(note: to discard these changes, use the 'Undo' command (Ctrl+Z))",
                       nRetrieved, nAnalyzed);
    if (spBusy)
        spBusy->Destroy(1);
    return 1;
}

int CKordexTagTools::SubmitTagsKordex(CMediaInfoArray* pFiles, HWND hOwner)
{
    if (!pFiles)
        return 0;
    if (AskMessageBox(Translate(u"Only submit files to Kordex if all of the tag information is filled in "
                                u"correctly.\r\n\r\n") +
                          Translate(u"Submit files now?"),
                      Translate(u"Confirm Kordex Submission"), kButtonsYesNo, kAnswerYes) != kAnswerYes)
        return 0;
    std::unique_ptr<CBusyDisplay> spBusy = MakeBusy(hOwner, Translate(u"Submitting file info..."));
    int nSent = 0;
    int nFailed = 0;
    CKordexSession session(EKordexRequest::TrackAdd);
    const CWString strSending = spBusy ? Translate(u"Submitting info to Kordex...") : CWString();
    CByteBuffer answer;
    (void)WalkInBatches(*pFiles, spBusy.get(), [&](const std::vector<CMediaFile*>& apBatch) {
        std::vector<int> anSent;
        const CWString strText = BuildKordexTrackRequest(apBatch, anSent);
        SetBusyText(spBusy.get(), strSending);
        if (session.Put(strText, answer))
            nSent += static_cast<int>(anSent.size());
        else
            nFailed += static_cast<int>(anSent.size());
    });
    CWString strSummary = CWString::FormatNew(Translate(u"%d of %d selected files were sent to Kordex.").GetString(),
                                              nSent, pFiles->GetCount());
    if (nFailed > 0)
        strSummary += u"\r\n" + CWString::FormatNew(Translate(u"%d files could not be sent.").GetString(), nFailed);
    strSummary.TrimRightSet(u"\r\n");
    ShowMessageBox(strSummary, Translate(u"Kordex Submission Summary"));
    if (spBusy)
        spBusy->Destroy(1);
    return 1;
}

void InstallKordexTagTools()
{
    static CKordexTagTools s_tools;
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.pKordex = &s_tools;
    SetLibraryToolDialogs(std::move(dialogs));
}
