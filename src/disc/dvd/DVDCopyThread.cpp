/*
 * Copies a whole disc or a single title from a worker thread, handing the results to the UI
 * through atomics and a mutex. A queued job starts the thread; Thread() runs the jobs in order and
 * stops at the first that fails. Whole-disc jobs go through CopySmallFiles and then CopyVobSet for
 * each IFO, title jobs through WriteTitleSectors. Both check a batch for scrambled sectors before
 * writing it and then pass its size to CountSector, which drives the progress figures.
 * MakeDVDTitleJob prepares a title job beforehand and needs no thread.
 */
#include "disc/dvd/DVDCopyThread.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/TextFormat.h"
#include "disc/dvd/DVDIfo.h"
#include "disc/dvd/DVDRipInfo.h"
#include "disc/dvd/DVDVobFile.h"
#include "platform/volumes/DVDCopyright.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// 128 KiB a batch: the sectors read are still in the processor's cache when they are checked
// and written (a 1 MiB batch went through memory twice and copied at about half cp's rate).
constexpr int kBatchSectors = 64;
constexpr int64_t kReportIntervalMs = 1000;

// The steady clock does not jump when the system time is set, so elapsed times and the report
// interval stay right.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An empty folder stays empty: a slash added to it would turn it into the root folder. The
// emptiness test also keeps the index of the last character from becoming -1.
CWString WithSlash(const CWString& strFolder)
{
    return strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == u'/' ? strFolder : strFolder + u"/";
}

// Gives -1 for an empty path or a file that cannot be examined, which keeps a missing file apart
// from one of 0 bytes.
int64_t CopiedFileSize(const CWString& strPath)
{
    struct stat st {};
    return strPath.IsNotEmpty() && stat(strPath.ToUtf8().c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// write may take fewer bytes than it is given, so the loop goes on from where it stopped. A count
// of 0 succeeds without a write; WriteTitleSectors needs that when a whole batch was dropped.
bool WriteAll(int nFile, const uint8_t* pData, size_t nBytes)
{
    while (nBytes > 0) {
        const ssize_t n = write(nFile, pData, nBytes);
        if (n <= 0)
            return false;
        pData += n;
        nBytes -= static_cast<size_t>(n);
    }
    return true;
}

// An existing file of that name is emptied first, so nothing of an older, longer copy remains
// behind the new data. Returns -1 on failure.
int CreateOutput(const CWString& strPath)
{
    return open(strPath.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Copies one file whole; the copy is writable whatever the source's mode.
bool CopyWholeFile(const CWString& strSource, const CWString& strTarget)
{
    const int nIn = open(strSource.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (nIn < 0)
        return false;
    const int nOut = CreateOutput(strTarget);
    bool bCopied = nOut >= 0;
    std::vector<uint8_t> aBuffer(static_cast<size_t>(kBatchSectors) * kDVDSectorSize);
    // Ends in one of two ways: a read of 0 bytes is the end of the file and leaves bCopied true,
    // while a read error or a failed write makes it false. When the target could not be created
    // the loop is not entered.
    while (bCopied) {
        const ssize_t n = read(nIn, aBuffer.data(), aBuffer.size());
        if (n == 0)
            break;
        bCopied = n > 0 && WriteAll(nOut, aBuffer.data(), static_cast<size_t>(n));
    }
    // The mode passed to open counts only for a newly created file and is narrowed by the umask,
    // so it is set again on the open file.
    if (nOut >= 0) {
        (void)fchmod(nOut, 0644);
        // close stands first in the condition so that it runs after a failed copy too. Its own
        // result matters because some file systems report a write error only then.
        bCopied = close(nOut) == 0 && bCopied;
    }
    close(nIn);
    return bCopied;
}

CWString CssRefusalText()
{
    return Translate(u"This DVD is copy-protected (CSS). Its video cannot be copied.");
}

bool EndsWithNoCase(const CWString& strText, const char16_t* pszEnd)
{
    const CWString strEnd(pszEnd);
    return strText.GetLength() >= strEnd.GetLength() && strText.Right(strEnd.GetLength()).CompareNoCase(strEnd) == 0;
}

} // namespace

// For example "/copy/VIDEO_TS" and "/dvd/video_ts/vts_01_1.vob" give
// "/copy/VIDEO_TS/VTS_01_1.VOB". A bare file name works as the source as well.
CWString DVDOutputPath(const CWString& strOutputFolder, const CWString& strSourcePath)
{
    CWString strName = GetPathFileName(strSourcePath);
    strName.MakeUpper();
    return WithSlash(strOutputFolder) + strName;
}

// Walks the packets of one pack by their length fields. pSector must point at a full 2,048 bytes;
// a sector that does not start with a pack header counts as not scrambled.
bool IsScrambledDVDSector(const uint8_t* pSector)
{
    const uint8_t* p = pSector;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
        return false;
    // The pack's packets after its 14-byte header and stuffing: only the MPEG-2 PES packets of
    // video, audio and private stream 1 carry scrambling bits (a navigation pack's system header
    // and private stream 2 have none).
    for (size_t nAt = 14 + (p[13] & 7); nAt + 7 <= static_cast<size_t>(kDVDSectorSize);) {
        // Without a start code here the packet chain is broken or has ended, and the bytes that
        // follow cannot be read as headers.
        if (p[nAt] != 0 || p[nAt + 1] != 0 || p[nAt + 2] != 1)
            return false;
        const uint8_t nStream = p[nAt + 3];
        const bool bFlags = nStream == 0xBD || (nStream >= 0xC0 && nStream <= 0xEF);
        // The top two bits must be 10, the mark of an MPEG-2 PES header, before the next two can
        // be read as scrambling bits. A byte of 0x90 passes both tests and reports the sector;
        // 0x80 is a plain packet and the walk goes on.
        if (bFlags && (p[nAt + 6] & 0xC0) == 0x80 && (p[nAt + 6] & 0x30) != 0)
            return true;
        // The big-endian length counts what follows the 6 bytes of start code, stream number and
        // length. Bytes 07 EC are 2,028, so a packet at 14 leads to 14 + 6 + 2,028 = 2,048 and the
        // loop ends. Even a length of 0 moves on by 6, so the walk cannot stand still.
        nAt += 6 + (static_cast<size_t>(p[nAt + 4]) << 8 | p[nAt + 5]);
    }
    return false;
}

// Looks at the first packet of the pack only. The number is the low three bits of the stream or
// substream number, whatever the format: MPEG audio 0xC2 gives 2, and AC3 0x81 and DTS 0x89 both
// give 1.
int DVDPackAudioStream(const uint8_t* pSector)
{
    const uint8_t* p = pSector;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
        return -1;
    // An MPEG-2 pack header is 14 bytes and its stuffing; the pack's packet follows.
    const size_t nPes = 14 + (p[13] & 7);
    if (p[nPes] != 0 || p[nPes + 1] != 0 || p[nPes + 2] != 1)
        return -1;
    const uint8_t nStream = p[nPes + 3];
    // 0xC0 to 0xC7 are the MPEG audio streams, whose number stands in the packet header itself.
    if ((nStream & 0xF8) == 0xC0)
        return nStream & 7;
    if (nStream != 0xBD)
        return -1;
    // Private stream 1 names its substream after the packet header: AC3 0x80-0x87, DTS
    // 0x88-0x8F, LPCM 0xA0-0xA7 (sub-pictures 0x20-0x3F are no audio). The header lengths
    // are single bytes, so the substream always lies inside the sector.
    const uint8_t nId = p[nPes + 9 + p[nPes + 8]];
    return (nId & 0xF0) == 0x80 || (nId & 0xF8) == 0xA0 ? nId & 7 : -1;
}

bool MakeDVDTitleJob(const CDVDRipInfo& info, const CWString& strVmgIfo, const CWString& strOutputFile,
                     SDVDTitleJob& job)
{
    // Works on a copy, because choosing the longest title changes the selection and the caller's
    // information is const.
    CDVDRipInfo chosen = info;
    if (chosen.GetSelectedTitle() < 0 && !chosen.SelectLongestTitle())
        return false;
    const CDVDRipTitle& wanted = chosen.Titles[static_cast<size_t>(chosen.GetSelectedTitle())];
    const CDVDVmgIfo disc(strVmgIfo);
    // Title numbers start at 1 while GetTitle takes an index from 0. The check also turns away a
    // number that this disc does not have.
    if (wanted.Number < 1 || wanted.Number > disc.GetTitleCount())
        return false;
    const CDVDTitle& title = disc.GetTitle(wanted.Number - 1);
    // Resets every field, so nothing of a job the caller used before remains, such as an old clip
    // limit.
    job = SDVDTitleJob();
    job.strIfo = disc.GetTitleSet(title.GetTitleSetNumber() - 1).GetPath();
    job.aRanges = title.GetRanges();
    const int nAudio = wanted.SelectedAudioStream;
    // A selection outside the title's streams becomes -1, which keeps all the audio instead of
    // dropping it all.
    job.nAudioStream = nAudio >= 0 && nAudio < static_cast<int>(title.GetAudioStreams().size()) ? nAudio : -1;
    const int nDuration = title.GetDuration();
    // The clip's share is by time, as if the sectors were spread evenly: 300 s of a 6,000 s title
    // with 2,000,000 sectors gives 100,000. At least 1 is kept, since 0 would mean no limit.
    // nDuration is above a positive ClipSeconds here, so the division is never by 0.
    if (chosen.ClipSeconds > 0 && nDuration > chosen.ClipSeconds)
        job.nMaxSectors = std::max<int64_t>(1, title.GetTotalSectors() * chosen.ClipSeconds / nDuration);
    job.strOutputFile = strOutputFile;
    return true;
}

CDVDCopyThread::CDVDCopyThread(IDVDCopyCallback& callback, const CWString& strRipName, const CWString& strSourceDrive)
    : m_callback(callback), m_strRipName(strRipName), m_strSourceDrive(strSourceDrive)
{
    // The callback posts to the UI thread itself.
    m_bNotify = false;
}

// The stop has to come here: by the time the base class's destructor runs, the members that
// Thread() uses are gone.
CDVDCopyThread::~CDVDCopyThread()
{
    (void)CThread::Stop();
}

bool CDVDCopyThread::AddJob(const CWString& strSourceFolder, const CWString& strDestinationFolder)
{
    // The null title pointer is what marks a whole-disc job for Thread(). The job is queued before
    // Start so that the thread finds it.
    m_aJobs.push_back({WithSlash(strSourceFolder), WithSlash(strDestinationFolder), nullptr});
    return Start() != FALSE;
}

bool CDVDCopyThread::AddTitleJob(const SDVDTitleJob& job)
{
    CDVDCopyJob entry;
    // The job is copied, so the caller's own may go out of scope while the thread runs.
    entry.spTitle = std::make_unique<SDVDTitleJob>(job);
    m_aJobs.push_back(std::move(entry));
    return Start() != FALSE;
}

// Without bWait only the flag is set and the call returns at once; the copy loops see it after the
// read in progress and end with kDVDCopyCancelled.
void CDVDCopyThread::Stop(bool bWait)
{
    if (bWait)
        (void)CThread::Stop();
    else
        SetStopFlag();
}

CWString CDVDCopyThread::GetOutputFile(int nIndex) const
{
    std::lock_guard lock(m_lock);
    return nIndex >= 0 && nIndex < static_cast<int>(m_astrOutputFiles.size())
               ? m_astrOutputFiles[static_cast<size_t>(nIndex)]
               : CWString();
}

// Returns a copy made under the lock, which the caller can walk while the copy thread adds more
// files.
std::vector<CWString> CDVDCopyThread::GetWrittenFiles() const
{
    std::lock_guard lock(m_lock);
    return m_astrOutputFiles;
}

CWString CDVDCopyThread::GetMainFile() const
{
    std::lock_guard lock(m_lock);
    // A whole-disc copy is opened through its VIDEO_TS.IFO. A title job has no such file, so its
    // one output, the first entry, is given.
    for (const CWString& strFile : m_astrOutputFiles)
        if (EndsWithNoCase(strFile, u"VIDEO_TS.IFO"))
            return strFile;
    return m_astrOutputFiles.empty() ? CWString() : m_astrOutputFiles.front();
}

CWString CDVDCopyThread::GetErrorText() const
{
    std::lock_guard lock(m_lock);
    return m_strError;
}

void CDVDCopyThread::SetError(const CWString& strText)
{
    // While the menu's VOB set is copied its errors are neither logged nor kept; otherwise a copy
    // that succeeds later would still show an error text.
    if (m_bToleratedSet)
        return;
    LogLine(eLogGeneral, u"CDVDCopyThread", u"%s", strText);
    std::lock_guard lock(m_lock);
    // The first error stays, as it is the nearest to the cause; later ones go to the log only.
    if (m_strError.IsEmpty())
        m_strError = strText;
}

void CDVDCopyThread::AddOutputFile(const CWString& strPath)
{
    std::lock_guard lock(m_lock);
    m_astrOutputFiles.push_back(strPath);
}

bool CDVDCopyThread::GetProgressText(CWString& strFirst, CWString& strSecond) const
{
    strFirst.Empty();
    strSecond.Empty();
    const CWString strError = GetErrorText();
    // The error takes the place of the progress only once the jobs have ended. Thread() clears
    // m_bCopying before it calls OnFinished, so the text is already available there.
    if (strError.IsNotEmpty() && !m_bCopying.load()) {
        strFirst = strError;
        return true;
    }
    if (!IsRunning())
        return true;
    strFirst.Format(u"Ripping: %s", m_strRipName);
    const float fProgress = m_fProgress.load();
    const int64_t nElapsed = NowMs() - m_nStartMs.load();
    const int64_t nTotal = m_nTotalSectors.load();
    CWString strSpeed, strLeft;
    // Below about 0.1% or in the first second the figures are too rough for a speed, and the
    // percentage stands alone.
    if (fProgress > 0.0009f && nElapsed > 1000 && nTotal > 0) {
        const double dSeconds = static_cast<double>(nElapsed) / 1000.0;
        // 512 sectors of 2,048 bytes make one megabyte. At 0.25 of 2,097,152 sectors that is 1,024
        // MB, and after 100 s the speed reads 10.2MB/sec.
        const double dMegabytes = static_cast<double>(fProgress) * static_cast<double>(nTotal) / 512.0;
        strSpeed.Format(u"%5.1fMB/sec", dMegabytes / dSeconds);
        if (fProgress > 0.019f) {
            // Assumes the rest goes at the average rate so far: 100,000 ms at 0.25 makes 400,000
            // ms in all, so 300,000 remain. Adding 500 below rounds to the nearest second.
            const double dRemaining = std::max(
                0.0, static_cast<double>(nElapsed) / std::max(static_cast<double>(fProgress), 0.0001) - nElapsed);
            strLeft.Format(u"%s: %s", Translate(u"Time left"),
                           FormatDuration2(static_cast<int64_t>((dRemaining + 500) / 1000)));
        }
    }
    // m_fProgress is -1 until the first report, which is shown as 0.0%.
    strSecond.Format(u"%5.1f%%  %s  %s", static_cast<double>(std::max(fProgress, 0.0f)) * 100.0, strSpeed, strLeft);
    strSecond.Trim();
    return true;
}

int CDVDCopyThread::Thread()
{
    CLogScope scope(eLogGeneral, u"CDVDCopyThread::Thread");
    // Failure is the starting value, so a path that ends early without setting a result does not
    // pass for a success.
    m_nResult = kDVDCopyFailed;
    m_bCopying = true;
    for (const CDVDCopyJob& job : m_aJobs)
        if (!(job.spTitle ? RunTitle(*job.spTitle) : RunWholeDisc(job)))
            break;
    m_bCopying = false;
    const int nResult = m_nResult.load();
    LogLine(eLogGeneral, u"CDVDCopyThread::Thread", u"result=%d", nResult);
    m_callback.OnFinished(nResult);
    return nResult;
}

bool CDVDCopyThread::RunWholeDisc(const CDVDCopyJob& job)
{
    CWString strVideoTS = FindFolderNoCase(job.strSource, u"VIDEO_TS");
    if (strVideoTS.IsEmpty()) {
        SetError(Translate(u"The DVD's VIDEO_TS folder cannot be found."));
        m_nResult = kDVDCopyFailed;
        return false;
    }
    strVideoTS = WithSlash(strVideoTS);
    // A drive that reads the disc's copyright information answers before a sector is copied.
    if (ReadDVDProtection(m_strSourceDrive) == EDVDProtection::Protected) {
        // Only a definite Protected answer refuses here. With any other answer the copy goes on,
        // and the check of each sector in CopyVobSet still applies.
        SetError(CssRefusalText());
        m_nResult = kDVDCopyFailed;
        return false;
    }
    // The IFOs of the VOB sets in copy order, and the sectors they hold.
    std::vector<CWString> astrIfos;
    int64_t nJobSectors = 0;
    // Adds one VOB's whole sectors to the job's total and tells whether the file exists.
    auto countVob = [&](const CWString& strName) {
        const int64_t nSize = CopiedFileSize(FindFileNoCase(strVideoTS, strName));
        if (nSize >= 0)
            nJobSectors += nSize / kDVDSectorSize;
        return nSize >= 0;
    };
    for (int n = 1; n <= 99; ++n) {
        // The first missing number ends the list, so title sets have to be numbered without a gap.
        const CWString strIfo = GetDVDIfoFilename(strVideoTS, n);
        if (strIfo.IsEmpty())
            break;
        if (n == 1) {
            const CWString strMenuIfo = FindFileNoCase(strVideoTS, u"VIDEO_TS.IFO");
            if (strMenuIfo.IsNotEmpty())
                astrIfos.push_back(strMenuIfo);
            (void)countVob(u"VIDEO_TS.VOB");
        }
        // VTS_01_0.VOB, the set's menu, may be missing without ending the count. From 1 on the
        // first missing file ends the set.
        for (int k = 0; k <= 99; ++k)
            if (!countVob(CWString::FormatNew(u"VTS_%02d_%d.VOB", n, k)) && k > 0)
                break;
        astrIfos.push_back(strIfo);
    }
    // Added and not set, because m_nSectorsDone also runs on from job to job and the two are
    // divided by each other.
    m_nTotalSectors += nJobSectors;

    const CWString strOutputFolder = job.strDestination + u"VIDEO_TS/";
    if (!IsFolderWritable(strOutputFolder, false) || !CopySmallFiles(strVideoTS, strOutputFolder)) {
        SetError(Translate(u"The DVD's files cannot be written to ") + strOutputFolder);
        m_nResult = kDVDCopyFailed;
        return false;
    }
    // The clock starts after the small files: they are not counted as sectors and would lower the
    // speed shown.
    m_nStartMs = NowMs();
    m_nLastReportMs = m_nStartMs.load();
    m_callback.SetStatusCode(1);

    // Stays a failure when no title set was found. Otherwise the last IFO in the list is a title
    // set, since VIDEO_TS.IFO is added only together with set 1, so a tolerated menu failure is
    // replaced by a later result.
    int nResult = kDVDCopyFailed;
    for (const CWString& strIfo : astrIfos) {
        // The menu VOB may fail without a word: the titles are what counts.
        m_bToleratedSet = EndsWithNoCase(strIfo, u"VIDEO_TS.IFO");
        nResult = CopyVobSet(strIfo, strOutputFolder);
        m_bToleratedSet = false;
        m_nResult = nResult;
        if (nResult == kDVDCopyCancelled)
            return false;
        if (nResult != kDVDCopySuccess && !EndsWithNoCase(strIfo, u"VIDEO_TS.IFO"))
            return false;
    }
    m_nResult = nResult;
    return nResult == kDVDCopySuccess;
}

bool CDVDCopyThread::RunTitle(const SDVDTitleJob& job)
{
    m_nResult = kDVDCopyFailed;
    CDVDVobFile vobs;
    CWStringArray astrFiles;
    if (!vobs.Open(job.strIfo, astrFiles, true)) {
        SetError(CWString::FormatNew(Translate(u"The VOB files of %s cannot be copied: a file is missing or not "
                                               u"whole 2,048-byte sectors.")
                                         .GetString(),
                                     GetPathFileName(job.strIfo)));
        return false;
    }
    int64_t nSectors = 0;
    // This total has to count sectors the way WriteTitleSectors does, dropped audio packs
    // included, or the progress would not fit.
    for (const auto& range : job.aRanges)
        nSectors += range.second;
    if (job.nMaxSectors > 0)
        nSectors = std::min(nSectors, job.nMaxSectors);
    m_nTotalSectors += nSectors;
    const int nOut = IsFolderWritable(WithSlash(GetPathFolder(job.strOutputFile)), false)
                         ? CreateOutput(job.strOutputFile)
                         : -1;
    if (nOut < 0) {
        SetError(Translate(u"The DVD's files cannot be written to ") + job.strOutputFile);
        return false;
    }
    // Listed as soon as it exists, so a cancelled or failed copy still names the partial file in
    // GetWrittenFiles.
    AddOutputFile(job.strOutputFile);
    m_nStartMs = NowMs();
    m_nLastReportMs = m_nStartMs.load();
    m_callback.SetStatusCode(1);
    const bool bWritten = WriteTitleSectors(vobs, job, nOut, nSectors);
    // The file is closed in either case, but a failing close counts only after a complete write:
    // otherwise a cancellation or an earlier error has already set the outcome.
    if (close(nOut) != 0 && bWritten) {
        SetError(Translate(u"The copy could not be written to ") + job.strOutputFile);
        m_nResult = kDVDCopyFailed;
    }
    return m_nResult.load() == kDVDCopySuccess;
}

// Copies the ranges in order, up to nSectors sectors read. A range of 100 sectors is read as
// batches of 64 and 36.
bool CDVDCopyThread::WriteTitleSectors(CDVDVobFile& vobs, const SDVDTitleJob& job, int nOut, int64_t nSectors)
{
    std::vector<uint8_t> aBuffer(static_cast<size_t>(kBatchSectors) * kDVDSectorSize);
    int64_t nLeft = nSectors;
    for (const auto& [nFirst, nCount] : job.aRanges) {
        if (nLeft <= 0)
            break;
        // A range that starts past the set's end is damage, not a shorter title.
        if (vobs.Seek(nFirst) != static_cast<int64_t>(nFirst)) {
            SetError(Translate(u"The DVD could not be read."));
            return false;
        }
        int64_t nRangeLeft = std::min<int64_t>(nCount, nLeft);
        while (nRangeLeft > 0) {
            int nRead = 0, nIndex = -1;
            bool bEnd = false;
            const int nWanted = static_cast<int>(std::min<int64_t>(nRangeLeft, kBatchSectors));
            const bool bRead = vobs.Read(aBuffer.data(), nWanted, nRead, bEnd, nIndex);
            // Tested before the read's own result, so a stop during a failing read ends as
            // cancelled and shows no error.
            if (IsStopRequested()) {
                m_nResult = kDVDCopyCancelled;
                return false;
            }
            // The end of the files inside a range is an error here, unlike in CopyVobSet, because
            // the range promised more sectors.
            if (!bRead) {
                SetError(Translate(u"The DVD could not be read."));
                return false;
            }
            size_t nKept = 0;
            for (int i = 0; i < nRead; ++i) {
                const uint8_t* pSector = aBuffer.data() + static_cast<size_t>(i) * kDVDSectorSize;
                // Checked before the audio filter, so a scrambled pack of an unwanted stream
                // refuses the title too. Nothing of the batch has been written at this point.
                if (IsScrambledDVDSector(pSector)) {
                    SetError(CssRefusalText());
                    return false;
                }
                const int nAudio = DVDPackAudioStream(pSector);
                // Packs without audio give -1 and pass, so video, navigation and sub-pictures are
                // kept whatever stream is chosen.
                if (nAudio >= 0 && job.nAudioStream >= 0 && nAudio != job.nAudioStream)
                    continue;
                // Closes the gaps inside the buffer so that one write takes the whole batch: if
                // sector 1 is dropped, sector 2 moves to place 1. Until the first drop the sectors
                // are already in place and nothing is moved.
                if (pSector != aBuffer.data() + nKept * kDVDSectorSize)
                    std::memmove(aBuffer.data() + nKept * kDVDSectorSize, pSector, kDVDSectorSize);
                ++nKept;
            }
            if (!WriteAll(nOut, aBuffer.data(), nKept * kDVDSectorSize)) {
                SetError(Translate(u"The copy could not be written to ") + job.strOutputFile);
                return false;
            }
            // Counts the sectors read and not those kept; the clip limit and the total are both
            // measured on the source.
            CountSector(nRead);
            nRangeLeft -= nRead;
            nLeft -= nRead;
        }
    }
    m_nResult = kDVDCopySuccess;
    return true;
}

bool CDVDCopyThread::CopySmallFiles(const CWString& strSourceFolder, const CWString& strOutputFolder)
{
    std::vector<CWString> astrNames;
    if (DIR* pFolder = opendir(strSourceFolder.ToUtf8().c_str())) {
        while (const dirent* pEntry = readdir(pFolder)) {
            const CWString strName = CWString::FromUtf8(pEntry->d_name);
            const CWString strType = GetFileTypeOfPath(strName);
            if ((strType == u"ifo" || strType == u"bup") && FileExists(strSourceFolder + strName))
                astrNames.push_back(strName);
        }
        closedir(pFolder);
    }
    // readdir gives names in no fixed order; sorting makes the order of copying and the indexes of
    // GetOutputFile predictable.
    std::sort(astrNames.begin(), astrNames.end());
    for (const CWString& strName : astrNames) {
        const CWString strTarget = DVDOutputPath(strOutputFolder, strName);
        if (!CopyWholeFile(strSourceFolder + strName, strTarget))
            return false;
        AddOutputFile(strTarget);
    }
    return true;
}

// Writes one output file for each VOB of the set. Read tells through nIndex which entry of
// astrFiles a batch came from, and the whole batch goes to that one file's copy.
int CDVDCopyThread::CopyVobSet(const CWString& strIfo, const CWString& strOutputFolder)
{
    CDVDVobFile vobs;
    CWStringArray astrFiles;
    if (!vobs.Open(strIfo, astrFiles, false) || astrFiles.GetSize() == 0) {
        SetError(CWString::FormatNew(Translate(u"The VOB files of %s cannot be copied: a file is missing or not "
                                               u"whole 2,048-byte sectors.")
                                         .GetString(),
                                     GetPathFileName(strIfo)));
        return kDVDCopyFailed;
    }
    // The first output is opened before anything is read, so the code relies on the first batch
    // coming from entry 0.
    CWString strOutput = DVDOutputPath(strOutputFolder, astrFiles[0]);
    int nOut = CreateOutput(strOutput);
    if (nOut < 0)
        return kDVDCopyFailed;
    AddOutputFile(strOutput);
    std::vector<uint8_t> aBuffer(static_cast<size_t>(kBatchSectors) * kDVDSectorSize);
    int nResult = kDVDCopyFailed;
    int nPrevious = -1;
    for (;;) {
        int nSectors = 0, nIndex = -1;
        bool bEnd = false;
        const bool bRead = vobs.Read(aBuffer.data(), kBatchSectors, nSectors, bEnd, nIndex);
        if (IsStopRequested()) {
            nResult = kDVDCopyCancelled;
            break;
        }
        // A failed read with bEnd set is the normal end of the set, and the only way to success.
        if (!bRead) {
            if (bEnd)
                nResult = kDVDCopySuccess;
            else
                SetError(Translate(u"The DVD could not be read."));
            break;
        }
        // A new index means that the next VOB has begun. The first batch, with nPrevious still -1,
        // keeps the output opened above.
        if (nIndex != nPrevious && nPrevious != -1) {
            close(nOut);
            strOutput = DVDOutputPath(strOutputFolder, astrFiles[nIndex]);
            nOut = CreateOutput(strOutput);
            if (nOut < 0)
                break;
            AddOutputFile(strOutput);
        }
        nPrevious = nIndex;
        bool bScrambled = false;
        // The whole batch is checked before any of it is written, so a scrambled sector does not
        // reach the disk.
        for (int i = 0; i < nSectors && !bScrambled; ++i)
            bScrambled = IsScrambledDVDSector(aBuffer.data() + static_cast<size_t>(i) * kDVDSectorSize);
        if (bScrambled) {
            SetError(CssRefusalText());
            break;
        }
        if (!WriteAll(nOut, aBuffer.data(), static_cast<size_t>(nSectors) * kDVDSectorSize)) {
            SetError(Translate(u"The copy could not be written to ") + strOutput);
            break;
        }
        CountSector(nSectors);
    }
    // nOut is -1 when the next output could not be created; the one before it is already closed
    // then. A failing close turns a success into a failure but leaves a cancellation as it is.
    if (nOut >= 0 && close(nOut) != 0 && nResult == kDVDCopySuccess)
        nResult = kDVDCopyFailed;
    return nResult;
}

// Takes the sectors of one batch. The count grows with each call, while m_fProgress and the
// callback are renewed at most once a second, so the last value reported can stay below 1.
void CDVDCopyThread::CountSector(int nSectors)
{
    const int64_t nDone = m_nSectorsDone += nSectors;
    const int64_t nNow = NowMs();
    if (nNow - m_nLastReportMs < kReportIntervalMs)
        return;
    m_nLastReportMs = nNow;
    const int64_t nTotal = m_nTotalSectors.load();
    // 300,000 of 1,200,000 sectors give 0.25. The division is done in double, as a float cannot
    // hold every large sector count exactly.
    const float fProgress = nTotal > 0 ? static_cast<float>(static_cast<double>(nDone) / static_cast<double>(nTotal))
                                       : 0;
    m_fProgress = fProgress;
    m_callback.OnProgress(fProgress);
}
