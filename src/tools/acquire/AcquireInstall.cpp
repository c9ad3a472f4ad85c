// Start-up of the image acquisition: the tools core makes the helper on first use, the action
// window's acquire pages reach it through the job services, and the Cover Art menu's scanner
// choice is its scanner chooser.

#include <cstdlib>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "tools/acquire/AcquireDrives.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/acquire/ScannerChoice.h"
#include "tools/coverart/CoverArtTools.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

// The end-to-end test's camera: a folder taken for a removable drive of this size.
constexpr uint64_t kTestDriveBytes = 64ULL * 1024 * 1024;

CAcquireImagesHelper* Helper()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CAcquireImagesHelper*>(pTools->GetAcquireImagesHelper()) : nullptr;
}

// The pages' helper: the tools core's, made when the pages first ask.
class CToolsCoreAcquisitions final : public IAcquireJobs {
public:
    std::vector<CWString> ListDevices() override
    {
        CAcquireImagesHelper* pHelper = Helper();
        return pHelper ? pHelper->ListDevices() : std::vector<CWString>();
    }
    void SetCurrentDevice(const CWString& strName, bool bSave) override
    {
        if (CAcquireImagesHelper* pHelper = Helper())
            pHelper->SetCurrentDevice(strName, bSave);
    }
    CWString GetCurrentDeviceName() override
    {
        CAcquireImagesHelper* pHelper = Helper();
        return pHelper ? pHelper->GetCurrentDeviceName() : CWString();
    }
    void SelectDevice(const CWString& strName) override
    {
        if (CAcquireImagesHelper* pHelper = Helper())
            pHelper->SelectDevice(strName);
    }
    int GetCurrentDeviceKind() override
    {
        CAcquireImagesHelper* pHelper = Helper();
        return pHelper ? pHelper->GetCurrentDeviceKind() : -1;
    }
    bool StartAcquire(HWND hReport) override
    {
        CAcquireImagesHelper* pHelper = Helper();
        return pHelper && pHelper->StartAcquire(hReport);
    }
    void RequestCancel() override
    {
        if (CAcquireImagesHelper* pHelper = Helper())
            pHelper->RequestCancel();
    }
    CWString GetLastError() override
    {
        CAcquireImagesHelper* pHelper = Helper();
        return pHelper ? pHelper->GetLastError() : CWString();
    }
    void ShowAcquiredFiles() override
    {
        if (CAcquireImagesHelper* pHelper = Helper())
            pHelper->ShowAcquiredFiles();
    }
    void ShowOptions(HWND hParent) override
    {
        if (CAcquireImagesHelper* pHelper = Helper())
            pHelper->ShowOptions(hParent);
    }
};

} // namespace

void InstallAcquireImages()
{
    CHVToolsCore::SetToolCreator(EHVTool::AcquireImagesHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CAcquireImagesHelper; });
    static CToolsCoreAcquisitions s_acquisitions;
    JobServices().pAcquisitions = &s_acquisitions;
    // The Cover Art menu's "Select Scanner..." is the acquisition's scanner chooser.
    SCoverArtToolServices services = GetCoverArtToolServices();
    services.fnSelectScanner = [] { (void)ChooseScanner(VXWndRef()); };
    SetCoverArtToolServices(std::move(services));
    if (const char* pszDrive = std::getenv("HALVORA_ACQUIRE_DRIVE"); pszDrive && *pszDrive) {
        const CWString strDrive = CWString::FromUtf8(pszDrive);
        (void)InstallAcquireDriveLister([strDrive] {
            SAcquireDrive drive;
            drive.strMountPoint = strDrive;
            drive.strLabel = u"CAMERA";
            drive.nTotalBytes = kTestDriveBytes;
            return std::vector<SAcquireDrive>{drive};
        });
    }
}
