#include "disc/lookup/DiscLookup.h"

#include <cstdlib>
#include <memory>

#include "app/core/HVCommand.h"
#include "disc/lookup/CDFileAnalyzer.h"
#include "disc/lookup/CdManager.h"
#include "disc/lookup/KordexTagTools.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/volumes/CdReadSource.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

CCdImageDrive::CCdImageDrive(const CWString& strCuePath, IVolumeProvider& volumes) : m_volumes(volumes)
{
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
    return strDevice != kDevice && m_volumes.OpenTray(strDevice);
}

namespace {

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

// A disc action runs its analysis at once; the views then show what it found.
void RunDiscAction(const CWString& strDrive, const SDiscAction& action)
{
    CCDFileAnalyzer analyzer(GetCDManager());
    analyzer.m_bSubmit = action.bSubmit ? 1 : 0;
    analyzer.m_bLookupAndMark = action.bLookupAndMark ? 1 : 0;
    analyzer.m_bLookupAgain = action.bLookupAgain ? 1 : 0;
    analyzer.m_bNotifyViews = 0;
    CMediaInfoArray files(GetHVDB());
    (void)analyzer.Analyze(strDrive, CWString(), files);
    // The disc views (mask 24) show what it found.
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, 24);
}

} // namespace

void InstallDiscLookup()
{
    const char* pszImage = std::getenv("HALVORA_CD_IMAGE");
    if (pszImage && *pszImage) {
        s_spImageDrive = std::make_unique<CCdImageDrive>(CWString::FromUtf8(pszImage), GetVolumeProvider());
        (void)InstallVolumeProvider(s_spImageDrive.get());
    }
    s_spAnalyzer = std::make_unique<CCDDiscAnalyzer>(GetDiscAnalyzer());
    (void)SetDiscAnalyzer(s_spAnalyzer.get());
    SetDiscInformationEditor(&EditDriveInformation);
    SetDiscActionRunner(&RunDiscAction);
    InstallKordexTagTools();
}
