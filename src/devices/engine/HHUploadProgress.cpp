// How far a transfer is: the weights of its parts, the share done, the time left, the per-file
// notices and the per-file status texts.

#include <cmath>

#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadWorker.h"
#include "devices/engine/TransferStatusChecker.h"
#include "platform/base/Time.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// SetFileProgress posts at most one notice per file in this span for values between 1 and 99; the
// tick is kept per file, so busy files don't hold back each other's notices.
constexpr uint64_t kNoticeIntervalMs = 500;

} // namespace

// Weighs each file's upload against the mean file size, so an average file counts as 1 whatever
// the sizes are, and the sum can be added to the fixed weights in GetProgressParts. Files of 2 MB
// and 6 MB have a mean of 4 MB and get upload weights of 0.5 and 1.5.
void CHHUploadWorker::ComputeWeights()
{
    const int nCount = static_cast<int>(m_aFiles.size());
    double dAverage = 0.0;
    for (const SFile& file : m_aFiles)
        dAverage += static_cast<double>(file.nSize);
    if (nCount > 1)
        dAverage /= nCount;
    // Keeps the division below from dividing by zero when the list is empty or every size is 0.
    if (dAverage <= 1.0)
        dAverage = 1.0;
    float fTotal = 0.0f;
    for (size_t i = 0; i < m_aFiles.size(); ++i) {
        SFile& file = m_aFiles[i];
        file.fUpload = static_cast<float>(static_cast<double>(file.nSize) / dAverage);
        CWString strCached;
        // A key of -1 means that no finished conversion was found in the cache, or that none is
        // needed; the conversion's weight below depends on which.
        file.nCacheKey = file.bNeedsConversion ? FindCachedConversion(static_cast<int>(i), strCached) : -1;
        file.fConversion = !file.bNeedsConversion ? 0.0f
                           : file.nCacheKey != -1 ? SHHTransferWeights::fCachedConversion * file.fUpload
                                                  : SHHTransferWeights::fConversion * file.fUpload;
        fTotal += file.fUpload + file.fConversion + file.fDownload;
    }
    m_fTotalWeight = fTotal;
}

// The total is added up in full at every stage, so only the done part moves. The comparisons rely
// on the numeric order of the stages: a part counts as done once the stage has passed it.
void CHHUploadWorker::GetProgressParts(float& fDone, float& fTotal) const
{
    const int nStage = GetStage();
    fDone = 0.0f;
    fTotal = SHHTransferWeights::fStatus;
    if (nStage > eHHStageStarting)
        fDone = SHHTransferWeights::fStatus;
    const float fDeletes = SHHTransferWeights::fDelete * static_cast<float>(m_deleteFiles.GetCount());
    fTotal += fDeletes;
    if (nStage > eHHStagePrepared)
        fDone += fDeletes;
    fTotal += m_fTotalWeight;
    if (nStage >= eHHStageFiles) {
        for (const SFile& file : m_aFiles) {
            // Each phase adds its partial share while the file is in that state and its full
            // weight once the state's value is higher. A file of upload weight 1.5 that is
            // uploading at 40 per cent adds 0.6.
            const int nState = file.nState.load();
            const float fShare = static_cast<float>(file.nProgress.load()) / 100.0f;
            if (file.bNeedsDownload)
                fDone += nState == eHHFileDownloading ? file.fDownload * fShare
                                                      : (nState > eHHFileDownloading ? file.fDownload : 0.0f);
            if (file.bNeedsConversion)
                fDone += nState == eHHFileConverting ? file.fConversion * fShare
                                                     : (nState > eHHFileConverting ? file.fConversion : 0.0f);
            fDone += nState == eHHFileUploading ? file.fUpload * fShare
                                                : (nState > eHHFileUploading ? file.fUpload : 0.0f);
        }
    }
    const float fPlaylists = SHHTransferWeights::fPlaylist * static_cast<float>(m_anPlaylistIDs.size());
    fTotal += fPlaylists;
    if (nStage > eHHStagePlaylists)
        fDone += fPlaylists;
    fTotal += SHHTransferWeights::fDeviceFinish;
    if (nStage > eHHStageDeviceFinish)
        fDone += SHHTransferWeights::fDeviceFinish;
    // The closing reserve is never done: the share stays below 1 until the worker goes.
    fTotal += SHHTransferWeights::fReserve;
}

float CHHUploadWorker::GetProgress() const
{
    float fDone = 0.0f;
    float fTotal = 0.0f;
    GetProgressParts(fDone, fTotal);
    return fDone / fTotal;
}

// Extends the elapsed time in proportion to the share done: 30,000 ms at 0.25 gives an estimate of
// 120,000 ms, so 90,000 ms remain. It returns -1 when there is no estimate yet.
int64_t CHHUploadWorker::GetRemainingTime(float fFraction) const
{
    // Written as a negated comparison so that a NaN share is turned away along with zero and
    // negative ones.
    if (!(fFraction > 0.0f) || GetStage() < eHHStageFiles)
        return -1;
    const auto nElapsed = static_cast<int64_t>(GetTickCount64() - m_nStartTick);
    const auto nEstimated = static_cast<int64_t>(static_cast<double>(nElapsed) / fFraction);
    return nEstimated - nElapsed;
}

// Returns 0 only when the report is refused: after a cancel, for an index out of range or for an
// entry without a key. An accepted value returns 1 even if no notice goes out.
int CHHUploadWorker::SetFileProgress(int nIndex, int nPercent)
{
    if (IsCancelled() || nIndex < 0 || nIndex >= static_cast<int>(m_aFiles.size()) ||
        m_transferFiles.GetKeyAt(nIndex) == -1)
        return 0;
    SFile& file = m_aFiles[static_cast<size_t>(nIndex)];
    const uint64_t nNow = GetTickCount64();
    if (nPercent > 0 && nPercent < 100) {
        if (file.nProgress.load() == nPercent)
            return 1;
        // Stored before the interval check, so a held-back notice delays only the display;
        // GetProgress and GetFileStatusText already see the new value.
        file.nProgress.store(nPercent);
        if (nNow - file.nNoticeTick.load() <= kNoticeIntervalMs)
            return 1;
    } else {
        // Values at or beyond 0 and 100 are clamped and skip the interval check, so a phase's
        // start and end are announced at once.
        file.nProgress.store(std::min(std::max(nPercent, 0), 100));
    }
    file.nNoticeTick.store(nNow);
    (void)PostHVCommandArgs(kHVCNotifyFileStatusChanged, m_transferFiles.GetKeyAt(nIndex), 5);
    return 1;
}

CWString CHHUploadWorker::GetStateWord(int nState)
{
    switch (nState) {
    case eHHFileDownloading:
        return Translate(u"Downloading");
    case eHHFileConverting:
        return Translate(u"Converting");
    case eHHFileUploading:
        return Translate(u"Uploading");
    case eHHFileComplete:
        return Translate(u"Complete");
    case eHHFileError:
        return Translate(u"Error");
    case eHHFileCancelled:
        return Translate(u"Cancel");
    default:
        return Translate(u"Waiting");
    }
}

bool CHHUploadWorker::GetFileStatusText(int nFileKey, CWString& strText) const
{
    strText.Empty();
    const auto it = m_mapKeyToIndex.find(nFileKey);
    if (it == m_mapKeyToIndex.end() || it->second < 0 || it->second >= static_cast<int>(m_aFiles.size()))
        return false;
    const SFile& file = m_aFiles[static_cast<size_t>(it->second)];
    const int nState = file.nState.load();
    // End states give the bare word, whatever percentage was last stored.
    if (nState == eHHFileComplete || nState == eHHFileError || nState == eHHFileCancelled) {
        strText = GetStateWord(nState);
        return true;
    }
    const int nProgress = file.nProgress.load();
    if (nProgress > 0) {
        // With progress the text is a small XML record, the percentage standing beside the
        // readable text: 40 while converting gives "Converting: 40%" and the number 40. At 0 it is
        // plain text such as "Waiting...".
        CXmlPropertyHolder status;
        status.SetString(u"Text", CWString::FormatNew(u"%s: %d%%", GetStateWord(nState), nProgress));
        status.SetInt(u"ProgressPercentage", nProgress);
        strText = status.ToXml();
    } else {
        strText = CWString::FormatNew(u"%s...", GetStateWord(nState));
    }
    return true;
}

bool CHHUploadWorker::GetStateText(int nFileKey, CWString& strText) const
{
    return GetFileStatusText(nFileKey, strText);
}
