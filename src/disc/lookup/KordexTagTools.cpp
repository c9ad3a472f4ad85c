/*
 * Sends the selected files to Kordex in batches, either to fetch tags or to submit them. Both runs
 * ask first, then let WalkInBatches gather files and hand over each batch, which becomes one
 * document and one Put on the run's session. A lookup overlaps its work: during a batch's request
 * the callback reads the previous answer and builds the next document. Its matches collect in one
 * container and are applied after the walk, while a submission just counts what went out.
 */
#include "disc/lookup/KordexTagTools.h"

#include <string>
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
        // Checked again after the file was fetched, so a cancel in the meantime keeps a completed
        // batch from being handed over.
        if (IsCancelled(pBusy))
            return false;
        // The second condition flushes the rest: 23 files give batches of 10, 10 and 3, and an
        // empty selection gives none.
        if ((i + 1) % kKordexBatchSize == 0 || i == nCount - 1) {
            fnBatch(apBatch);
            apBatch.clear();
        }
    }
    return !IsCancelled(pBusy);
}

// A batch's files, its document and the keys of the files that sent a track in it.
struct SBatchDocument {
    // Keeps its own text and keys because the one builder goes on to the next batch during this
    // one's request.
    void Build(CKordexTrackRequestBuilder& builder, const std::vector<CMediaFile*>& apBatch)
    {
        apFiles = apBatch;
        strText = builder.BuildUtf8(apFiles, anKeys);
    }

    std::vector<CMediaFile*> apFiles;
    std::string strText;
    std::vector<int> anKeys;
};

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
    // One request, one document builder and one answer reader serve every batch of the run.
    // While the server works on a batch, the answer before it is read and the next batch's
    // document built: the run costs little more than its requests. A batch still goes out only
    // once its files were walked, so a cancel stops the sending where it did.
    CKordexSession session(EKordexRequest::TrackLookup);
    CKordexTrackRequestBuilder builder;
    CKordexTrackAnswerReader reader;
    const CWString strSending = spBusy ? Translate(u"Looking up info from Kordex...") : CWString();
    SBatchDocument current;
    SBatchDocument next;
    CByteBuffer answer;
    CByteBuffer answerToRead;
    std::vector<int> anAnswerKeys;
    bool bAnswerToRead = false;
    // Reads a waiting answer once: the flag is dropped afterwards, so a further call does nothing
    // until a new answer is set aside.
    const auto ReadAnswer = [&] {
        if (bAnswerToRead)
            (void)reader.Read(
                std::string_view(reinterpret_cast<const char*>(answerToRead.GetData()), answerToRead.GetLength()),
                anAnswerKeys, matches);
        bAnswerToRead = false;
    };
    const bool bDone = WalkInBatches(*pFiles, spBusy.get(), [&](const std::vector<CMediaFile*>& apBatch) {
        nAnalyzed += static_cast<int>(apBatch.size());
        // Comparing the file pointers tells whether the document prepared during the last request
        // is for this batch; the first batch finds nothing prepared and is built here.
        if (next.apFiles == apBatch)
            std::swap(current, next);
        else
            current.Build(builder, apBatch);
        // After the swap this still names the batch before; cleared, it can't pass for a prepared
        // one when no further document is built.
        next.apFiles.clear();
        SetBusyText(spBusy.get(), strSending);
        const bool bAnswered = session.Put(current.strText, answer, [&] {
            ReadAnswer();
            std::vector<CMediaFile*> apNext;
            // nAnalyzed already includes the current batch: during the first request for 23 files
            // it is 10, so indexes 10 to 19 are prepared.
            for (int i = nAnalyzed; i < pFiles->GetCount() && i < nAnalyzed + kKordexBatchSize; ++i)
                apNext.push_back(pFiles->GetFileAt(i));
            if (!apNext.empty())
                next.Build(builder, apNext);
        });
        if (bAnswered) {
            // Answer and keys are set aside together: by the time they are read, current holds the
            // next batch and answer belongs to the next request.
            std::swap(answer, answerToRead);
            anAnswerKeys.swap(current.anKeys);
            bAnswerToRead = true;
        }
    });
    // The last batch's answer has no later request to be read under.
    ReadAnswer();
    if (!bDone) {
        if (spBusy)
            spBusy->Destroy(1);
        return 1;
    }
    int nRetrieved = 0;
    for (const auto& [nKey, aCandidates] : matches) {
        if (aCandidates.empty())
            continue;
        // The first candidate is taken without asking; a key without candidates doesn't count as
        // retrieved.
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
    CKordexTrackRequestBuilder builder;
    const CWString strSending = spBusy ? Translate(u"Submitting info to Kordex...") : CWString();
    CByteBuffer answer;
    std::vector<int> anSent;
    (void)WalkInBatches(*pFiles, spBusy.get(), [&](const std::vector<CMediaFile*>& apBatch) {
        // anSent lists the files that put a track in the document, so a file that put none counts
        // neither as sent nor as failed.
        const std::string& strText = builder.BuildUtf8(apBatch, anSent);
        SetBusyText(spBusy.get(), strSending);
        if (session.Put(std::string_view(strText), answer))
            nSent += static_cast<int>(anSent.size());
        else
            nFailed += static_cast<int>(anSent.size());
    });
    // The summary also follows a cancel, and its total is the whole selection. If 25 files all
    // yield a track and the second batch fails, it says 15 of 25 sent and 10 not sent.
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
    // Static because the dialogs' table keeps a plain pointer to it.
    static CKordexTagTools s_tools;
    // Read, changed and written back, so the table's other entries stay as they were.
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.pKordex = &s_tools;
    SetLibraryToolDialogs(std::move(dialogs));
}
