/*
 * Connects the disc code to the rest of the program: InstallDiscLookup registers the functions and
 * objects here as the program's disc handlers. It can also add a disc image as one more optical
 * drive, by wrapping the volume provider and answering for one device name. Edited discs carry a
 * mark under their volume id, which the track-edited handler sets and TakeEditedDiscMark reads and
 * clears.
 */
#include "disc/lookup/DiscLookup.h"

#include <cstdlib>
#include <memory>

#include "disc/lookup/CDFileAnalyzer.h"
#include "disc/lookup/CdManager.h"
#include "disc/lookup/KordexTagTools.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/volumes/CdReadSource.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/process/ShuttingDown.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/jobpages/DiscTrackList.h"

CCdImageDrive::CCdImageDrive(const CWString& strCuePath, IVolumeProvider& volumes) : m_volumes(volumes)
{
    // The image must be set for the device before Open, which asks GetCdReadSource for the path
    // behind that name. A local manager reads it, so the shared one keeps its own handle.
    SetCdImageForDevice(kDevice, strCuePath);
    CCdioCdManager cd;
    SCdToc toc;
    if (cd.Open(kDevice) == 0 && cd.GetToc(toc))
        m_nSerial = ComputeCdDiscId(toc);
}

CCdImageDrive::~CCdImageDrive()
{
    SetCdImageForDevice(kDevice, CWString());
}

SVolumeInfo CCdImageDrive::ImageVolume() const
{
    SVolumeInfo volume;
    volume.m_strDevice = kDevice;
    volume.m_nSerial = m_nSerial;
    volume.m_bOptical = true;
    // The disc id serves as the serial, and a serial of 0 makes the image appear as a drive that
    // is not ready.
    volume.m_bReady = m_nSerial != 0;
    return volume;
}

std::vector<SVolumeInfo> CCdImageDrive::GetVolumes()
{
    std::vector<SVolumeInfo> aVolumes = m_volumes.GetVolumes();
    aVolumes.push_back(ImageVolume());
    return aVolumes;
}

bool CCdImageDrive::ReadVolume(const CWString& strDevice, SVolumeInfo& out)
{
    // Other devices go to the wrapped provider. For the image, out is filled even when the result
    // is false.
    if (strDevice != kDevice)
        return m_volumes.ReadVolume(strDevice, out);
    out = ImageVolume();
    return out.m_bReady;
}

bool CCdImageDrive::IsDriveReady(const CWString& strDevice)
{
    return strDevice == kDevice ? m_nSerial != 0 : m_volumes.IsDriveReady(strDevice);
}

bool CCdImageDrive::OpenTray(const CWString& strDevice)
{
    // An image has no tray, so its device gives false without the wrapped provider being asked.
    return strDevice != kDevice && m_volumes.OpenTray(strDevice);
}

namespace {

// These own the objects that are registered below as raw pointers, so they must not be reset while
// those are installed.
std::unique_ptr<CCdImageDrive> s_spImageDrive;
std::unique_ptr<CCDDiscAnalyzer> s_spAnalyzer;

void EditDriveInformation(const CWString& strDrive)
{
    CCDFileAnalyzer analyzer(GetCDManager());
    analyzer.m_bNotifyViews = 0;
    CMediaInfoArray files(GetHVDB());
    (void)analyzer.Analyze(strDrive, CWString(), files);
    (void)analyzer.EditDiscInformation(files, true);
}

// A disc action runs its analysis at once; the views then show what it found. An inline
// action (a drive's view closing) starts no worker while the program shuts down.
void RunDiscAction(const CWString& strDrive, const SDiscAction& action)
{
    LogLine(eLogGeneral, u"RunDiscAction", u"%s submit=%d inline=%d", strDrive, action.bSubmit ? 1 : 0,
            action.bInline ? 1 : 0);
    if (action.bInline && IsShuttingDown())
        return;
    StartDiscAction(strDrive, action.bSubmit, action.bLookupAndMark, action.bLookupAgain, action.bInline);
}

// The drive's disc had its information edited since its last lookup or submission; the
// mark is cleared.
bool TakeEditedDiscMark(const CWString& strDrive)
{
    // A volume id of 0 is treated as no disc, so there is no mark to read or clear.
    const uint32_t nVolumeId = GetDriveVolumeId(GetCDManager(), strDrive);
    if (nVolumeId == 0 || !IsDiscEdited(nVolumeId))
        return false;
    SetDiscEdited(nVolumeId, false);
    return true;
}

// A DVD's information is sent from any other view's files (command 25012 of a file list
// holding a DVD entry).
void SubmitViewDVDs(CMediaInfoArray& files)
{
    if (!CCDFileAnalyzer::SubmitDVDInformation(files))
        ShowMessageBox(Translate(u"Failed to connect to Kordex server."), Translate(u"Information"));
}

} // namespace

void InstallDiscLookup()
{
    const char* pszImage = std::getenv("HALVORA_CD_IMAGE");
    if (pszImage && *pszImage) {
        // The new drive wraps the provider in place at this moment, so that one is fetched before
        // the install and must outlive the wrapper.
        s_spImageDrive = std::make_unique<CCdImageDrive>(CWString::FromUtf8(pszImage), GetVolumeProvider());
        (void)InstallVolumeProvider(s_spImageDrive.get());
    }
    // The analyzer in place until now is handed to the new one, so it is fetched before
    // SetDiscAnalyzer. Run this function once: a second run would hand over the very analyzer that
    // this assignment destroys.
    s_spAnalyzer = std::make_unique<CCDDiscAnalyzer>(GetDiscAnalyzer());
    (void)SetDiscAnalyzer(s_spAnalyzer.get());
    SetDiscInformationEditor(&EditDriveInformation);
    SetDiscActionRunner(&RunDiscAction);
    SetDiscPendingMarkTaker(&TakeEditedDiscMark);
    SetDiscTrackEditedHandler([](const CWString& strDrive) {
        // The mark goes to the disc now in the drive rather than to the drive, and an id of 0 sets
        // none.
        if (const uint32_t nVolumeId = GetDriveVolumeId(GetCDManager(), strDrive))
            SetDiscEdited(nVolumeId, true);
    });
    SetDiscInformationSubmitter(&SubmitViewDVDs);
    InstallKordexTagTools();
}
