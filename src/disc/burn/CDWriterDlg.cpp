/*
 * Holds the state of one burner drive: its writer control, the disc last seen in it, the list to
 * burn and the busy flag. Initialize creates the control and applies the drive's settings, which
 * ends in a first disc query. The cached disc then feeds the capacity and status figures, and a
 * change in it is passed to the burn queue. The disc type, 0 for audio and other values for data,
 * decides how sizes and capacity are worked out. While the busy flag is set, the burn list cannot
 * be replaced and the device is not refreshed.
 */
#include "disc/burn/CDWriterDlg.h"

#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnPhaseTimer.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/burn/LabelExport.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

constexpr int kBlocksPerSecond = 75;
// 75 blocks of 2048 bytes; the audio rate below is 75 blocks of 2352 bytes.
constexpr int64_t kDataBytesPerSecond = 153600;
// 3 MiB held back from the free space reported for a data disc.
constexpr int64_t kDataReserveBytes = 3145728;
constexpr int64_t kAudioBytesPerSecond = 176400;
constexpr int kAudioLeadSeconds = 10;
constexpr int kDiscNameLength = 15;

CRemovableDB* BurnerRemovable()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetRMDB() : nullptr;
}

// Returns 0 when the key cannot be opened, which EstimateSizes takes as no transcoding.
int ReadTranscodeFormat()
{
    CSettingsKey key;
    return OpenSettingsKey(kCDWriterKey, key) ? key.ReadInt(u"Transcoding - Audio Format", 0) : 0;
}

bool SameDisc(const SCdWriterDisc& a, const SCdWriterDisc& b)
{
    return a.bPresent == b.bPresent && a.bBlank == b.bBlank && a.bWritable == b.bWritable &&
           a.nFreeBlocks == b.nFreeBlocks && a.nDiscType == b.nDiscType;
}

} // namespace

// Reads just the two templates, falling back to the defaults if the key cannot be opened. The
// writer control is not created until Initialize.
CCDWriterDlg::CCDWriterDlg(CHVBurnManager& manager, const CWString& strDrive)
    : m_manager(manager), m_strDrive(strDrive), m_burnList(GetHVDB())
{
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kCDWriterKey, key);
    m_strFolderTemplate = bOpen ? key.ReadString(u"Folder Template", u"$NO_FOLDERS$") : CWString(u"$NO_FOLDERS$");
    m_strFileTemplate = bOpen ? key.ReadString(u"Filename Template", u"$ORIGINAL_FILENAME$")
                              : CWString(u"$ORIGINAL_FILENAME$");
}

// Unhooks the event handlers so that the control cannot call into a destroyed dialog.
CCDWriterDlg::~CCDWriterDlg()
{
    DetachEvents();
}

// May be called again after a failure or a success: an existing control is kept, and the drive
// settings are applied only the first time.
bool CCDWriterDlg::Initialize()
{
    SetStatusText(Translate(u"Initializing writer..."));
    if (!m_spControl)
        m_spControl = CreateCdWriter();
    if (!m_spControl) {
        ShowMessageBox(Translate(u"Cannot create CD Writer control."), Translate(u"Error"));
        SetStatusText(CWString());
        return false;
    }
    CCDWriterDriveList drives;
    (void)drives.SelectDrive(m_strDrive);
    if (!m_spControl->InitializeWriter(0)) {
        ShowMessageBox(Translate(u"Failed to initialize the CD writer."), Translate(u"Error"));
        SetStatusText(CWString());
        return false;
    }
    if (!m_bInitialised) {
        // Runs before m_bInitialised is set, so the disc query at its end does not yet create or
        // update the burn queue.
        ApplyDriveSettings();
        m_bInitialised = true;
    }
    SetStatusText(CWString());
    return true;
}

void CCDWriterDlg::ApplyDriveSettings()
{
    if (!m_spControl)
        return;
    CCDWriterDriveList drives;
    (void)drives.SelectDrive(m_strDrive);
    int nAdapter = 0, nTarget = 0, nLun = 0;
    (void)drives.GetSelectedAddress(nAdapter, nTarget, nLun);
    m_spControl->SetFileSystemUDF(drives.m_nDataFileSystem);
    (void)m_spControl->SelectDevice(nAdapter, nTarget, nLun);
    m_spControl->SetDriveOptionC(0);
    m_spControl->SetCloseDisc(drives.m_nCloseDisc);
    m_spControl->SetTestWrite(drives.m_nTestMode);
    m_spControl->SetDriveOptionB(1);
    m_spControl->SetDriveOptionA(1);
    m_spControl->SetDataMode(m_nCDType != 0 ? 1 : 0);
    m_spControl->SetISOLevel(drives.m_nIsoVersion);
    m_spControl->SetEjectAfterBurn(drives.m_nEjectAfterBurn);
    m_bTestWrite = drives.m_nTestMode != 0;
    const CCDWriterDrive* pDrive = drives.GetSelected();
    // Falls back to speed 1 when no drive is selected.
    m_spControl->SetWriteSpeed(pDrive ? pDrive->nSelectedSpeed : 1);
    RefreshDiscInfo();
}

// Queries the drive and updates the queue only if the disc differs from the cached one, so
// repeated calls with the same disc cost the queue nothing.
void CCDWriterDlg::RefreshDiscInfo()
{
    SCdWriterDisc disc;
    const bool bWasValid = m_bDiscValid;
    const SCdWriterDisc before = m_disc;
    if (m_spControl && m_spControl->QueryDisc(disc)) {
        m_disc = disc;
        m_bDiscValid = true;
        if ((!bWasValid || !SameDisc(before, disc)) && m_bInitialised)
            GetBurnQueue(true)->Update(false, 0);
        return;
    }
    // After one failed query the cache equals an empty disc, so further failures do not update the
    // queue again.
    const bool bHadAny = bWasValid || !SameDisc(before, SCdWriterDisc());
    ClearDiscInfo();
    if (bHadAny && m_bInitialised)
        GetBurnQueue(true)->Update(false, 0);
}

void CCDWriterDlg::ClearDiscInfo()
{
    m_bDiscValid = false;
    m_disc = SCdWriterDisc();
}

// Uses the cached disc if there is one; without it, each call queries the drive again. An
// appendable disc that already holds data does not count.
bool CCDWriterDlg::HasWritableDisc()
{
    if (!m_bDiscValid)
        RefreshDiscInfo();
    return m_bInitialised && m_disc.bPresent && m_disc.bWritable && m_disc.bBlank;
}

bool CCDWriterDlg::CanEraseDisc()
{
    if (!m_bDiscValid)
        RefreshDiscInfo();
    const int nType = m_disc.nDiscType;
    return (nType == 3 || nType == 6 || nType == 8) && !m_disc.bBlank;
}

// Both results stay -1 when the capacity is unknown or the disc does not suit the type. With
// 360000 free blocks, 4800 seconds, a data disc gives 737280000 - 3145728 = 734134272 bytes, and a
// blank audio disc gives 846720000 bytes and 4790 seconds.
void CCDWriterDlg::GetDiscCapacity(int64_t& nBytes, int& nSeconds, bool bRefresh)
{
    nBytes = -1;
    nSeconds = -1;
    if (bRefresh)
        RefreshDiscInfo();
    if (!m_bDiscValid)
        return;
    const int nBlockSeconds = m_disc.nFreeBlocks / kBlocksPerSecond;
    if (m_nCDType != 0) {
        // Data needs a writable disc, blank or not, whereas audio below insists on a blank one.
        if (m_disc.bPresent && m_disc.bWritable) {
            nSeconds = nBlockSeconds;
            nBytes = std::max<int64_t>(0, nBlockSeconds * kDataBytesPerSecond - kDataReserveBytes);
        }
        return;
    }
    if (m_disc.bPresent && m_disc.bBlank) {
        nBytes = nBlockSeconds * kAudioBytesPerSecond;
        nSeconds = nBlockSeconds > kAudioLeadSeconds ? nBlockSeconds - kAudioLeadSeconds : 0;
    }
}

SBurnStatus CCDWriterDlg::GetBurnStatus(bool bRefresh)
{
    SBurnStatus status;
    GetDiscCapacity(status.nCapacityBytes, status.nCapacitySeconds, bRefresh);
    status.nDiscType = m_disc.nDiscType;
    status.bAudio = m_nCDType == 0;
    // Remembers the capacity of the first disc of a set. Unknown (-1) and zero values are skipped,
    // so they never overwrite a good figure.
    if (m_nDiscNumber == 1) {
        if (status.nCapacitySeconds > 0)
            m_nFirstDiscSeconds = status.nCapacitySeconds;
        if (status.nCapacityBytes > 0)
            m_nFirstDiscBytes = status.nCapacityBytes;
    }
    // Must come before the loop, which adds up the nBurnBytes values this call stores.
    EstimateSizes(m_burnList);
    for (int i = 0; i < m_burnList.GetCount(); ++i) {
        CMediaFile* pFile = m_burnList.GetFileAt(i);
        status.nTotalSeconds += pFile ? static_cast<int>(pFile->GetInt64(u"Duration")) : 0;
        if (const CBurnQueueData* pData = m_manager.GetBurnQueueDataAt(m_burnList, i, false))
            status.nTotalBytes += pData->nBurnBytes;
    }
    status.nDiscCount = m_nDiscCount;
    return status;
}

// Stores in each entry's queue data the bytes it will take on disc. If pResolved is given, it
// receives one pointer per list position, null where there is no data, so indexes match the list.
void CCDWriterDlg::EstimateSizes(CMediaInfoArray& files, std::vector<CBurnQueueData*>* pResolved)
{
    if (pResolved)
        pResolved->assign(size_t(files.GetCount()), nullptr);
    // One transcoder for the pass: it loads the encoder plug-ins.
    std::unique_ptr<CBurnTranscoder> spTranscoder;
    if (m_nCDType != 0 && files.GetCount() > 0 && ReadTranscodeFormat() != 0)
        spTranscoder = std::make_unique<CBurnTranscoder>();
    const int nEstimated = spTranscoder ? spTranscoder->GetEstimatedBitrate() : 0;
    thread_local const CFieldRef s_duration(u"Duration");
    thread_local const CFieldRef s_fileSize(u"File Size");
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        CBurnQueueData* pData = m_manager.GetBurnQueueDataAt(files, i, true);
        if (pResolved)
            (*pResolved)[size_t(i)] = pData;
        if (!pFile || !pData)
            continue;
        const int64_t nSeconds = pFile->GetInt64(s_duration);
        int64_t nBytes = m_nCDType == 0 ? 0 : pFile->GetInt64(s_fileSize);
        // Audio size depends on duration alone: 240 seconds take 42336000 bytes, and an unknown
        // length of 0 counts as one second.
        if (m_nCDType == 0)
            nBytes = std::max<int64_t>(1, nSeconds) * kAudioBytesPerSecond;
        else if (spTranscoder && nSeconds > 0 && nEstimated > 0 &&
                 spTranscoder->NeedsTranscoding(pFile->GetString(u"Filename"), pFile->GetString(u"Bitrate")))
            nBytes = int64_t(nEstimated) * nSeconds * 1000 / 8;
        pData->nBurnBytes = nBytes;
    }
}

bool CCDWriterDlg::SetBurnList(const CMediaInfoArray& files, int nDiscCount)
{
    if (m_bBusy)
        return false;
    m_burnList = files;
    m_nDiscCount = nDiscCount;
    return true;
}

// The busy test comes before the move, so a refused list is left intact with the caller.
bool CCDWriterDlg::SetBurnList(CMediaInfoArray&& files, int nDiscCount)
{
    if (m_bBusy)
        return false;
    m_burnList = std::move(files);
    m_nDiscCount = nDiscCount;
    return true;
}

// Also passes the current flag to the removable database, so asking has a side effect. Queued
// files can make the result true, but pAudioBusy reports only an operation under way on an audio
// disc.
bool CCDWriterDlg::IsBusy(bool bIncludeQueued, int* pAudioBusy)
{
    if (CRemovableDB* pRemovable = BurnerRemovable())
        pRemovable->SetDriveBusy(m_strDrive, kDriveBusyBurning, m_bBusy);
    bool bBusy = m_bBusy;
    if (!bBusy && bIncludeQueued && m_spQueue)
        bBusy = !m_spQueue->IsFolderEmpty(m_spQueue->GetRootFolder(), true);
    if (pAudioBusy)
        *pAudioBusy = m_bBusy && m_nCDType == 0 ? 1 : 0;
    return bBusy;
}

void CCDWriterDlg::RefreshDrive()
{
    if (CRemovableDB* pRemovable = BurnerRemovable())
        pRemovable->SetDriveBusy(m_strDrive, kDriveBusyBurning, m_bBusy);
    if (!m_bBusy && m_spControl)
        m_spControl->RefreshDevice(-1);
}

// Creates the queue on first request and keeps ownership; with bCreate false the result may be
// null.
CBurnQueue* CCDWriterDlg::GetBurnQueue(bool bCreate)
{
    if (!m_spQueue && bCreate)
        m_spQueue = std::make_unique<CBurnQueue>(m_manager, *this, m_strDrive);
    return m_spQueue.get();
}

// A real change of type also forgets the earlier overflow choice. Type -1 is held in memory but
// not saved as the preference.
void CCDWriterDlg::SetCDType(int nType)
{
    if (nType == m_nCDType)
        return;
    m_nOverflowChoice = 0;
    m_nCDType = nType;
    if (nType != -1 && g_PreferencesKey.IsOpen())
        g_PreferencesKey.WriteInt(u"Burning - CD Type", nType);
}

void CCDWriterDlg::SetDiscName(const CWString& strName)
{
    CWString strOut = strName;
    if (strOut.IsEmpty() || strOut == Translate(u"<disc name>"))
        strOut = Translate(u"My CD");
    // Cutting comes last, so a long translated default is shortened too. "Greatest Hits Live"
    // becomes "Greatest Hits L".
    if (strOut.GetLength() > kDiscNameLength)
        strOut = strOut.Left(kDiscNameLength);
    m_strDiscName = strOut;
}

void CCDWriterDlg::SetStatusText(const CWString& strText)
{
    // Stored before the notification goes out, so a receiver that reads the text gets the new one.
    m_strStatusText = strText;
    SendHVCommandArgs(kNotifyBurnStatus, 0);
}

bool CCDWriterDlg::PrintLabels()
{
    CVOVozoverExport labels;
    for (int i = 0; i < m_burnList.GetCount(); ++i)
        labels.AddTrack(m_burnList.GetFieldByNameAt(i, u"Filename"), m_burnList.GetFileAt(i));
    labels.SetAudio(m_nCDType == 0);
    return labels.Run();
}

// The new template takes effect in this dialog even if the settings key cannot be opened; when
// saved, the next dialog's constructor reads it back.
void CCDWriterDlg::SetFolderTemplate(const CWString& strTemplate)
{
    m_strFolderTemplate = strTemplate;
    CSettingsKey key;
    if (OpenSettingsKey(kCDWriterKey, key, kSettingsCreate))
        (void)key.WriteString(u"Folder Template", strTemplate);
}

void CCDWriterDlg::SetFileTemplate(const CWString& strTemplate)
{
    m_strFileTemplate = strTemplate;
    CSettingsKey key;
    if (OpenSettingsKey(kCDWriterKey, key, kSettingsCreate))
        (void)key.WriteString(u"Filename Template", strTemplate);
}
