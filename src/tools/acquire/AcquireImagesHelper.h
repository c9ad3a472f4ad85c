#pragma once
// CAcquireImagesHelper: brings pictures and videos into the library from cameras mounted as
// drives (a removable volume with a "DCIM" folder and more than 8,000,000 bytes), cameras over
// libgphoto2 (listed under their model, as the kind of the system's device cameras), the first
// scanner of SANE ("Generic Scanner"), the clipboard's picture, the pictures of a web page
// ("Webpage", product option 142) and of an image search ("Google Images", option 143, at the
// service address of the setting "Acquire Image - Search Address", "%s" standing for the term). It keeps the list of
// sources, remembers the user's choices in the preferences, copies into the dated destination folder, adds the copies
// to the library and reports to the action window's progress page. A camera or scanner acquisition runs on the helper's
// own thread: it posts the registered messages "Update acquire images status text" and "Update acquire images progess"
// to the page and ends with kAcquireFinishedMessage; the page's cancel stops it at the next block or file. A source
// file is deleted (when so set) only after its copy was written whole, flushed and measured. Thread: the UI thread, but
// Acquire itself may run on any one thread at a time.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/Forward.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/main/jobpages/JobServices.h"

// Source kinds (the scanner's and the clipboard's are the pages').
inline constexpr int kAcquireKindWia = 0; // a camera over libgphoto2
inline constexpr int kAcquireKindCamera = 1;
inline constexpr int kAcquireKindWebPage = 4;
inline constexpr int kAcquireKindImageSearch = 5;

// A camera needs more than this many bytes of storage.
inline constexpr uint64_t kAcquireMinimumCameraBytes = 8000000;
// Copies move in blocks of this size.
inline constexpr size_t kAcquireCopyBlock = 65536;

struct CAcquireDevice {
    CWString strPath; // the drive's mount point, or a libgphoto2 camera's port
    int nKind = kAcquireKindCamera;
    CWString strDisplayName;
};

class CAcquireImagesHelper final : public CHVTool, public IAcquireJobs {
public:
    CAcquireImagesHelper();
    ~CAcquireImagesHelper() override;

    void LoadSettings();
    void SaveSettings();

    // Rebuilds the sources; true when more than one is listed.
    bool EnumAllDevices();
    const CWStringArray& GetDeviceNames() const { return m_astrDeviceNames; }
    bool HasCameraDevice() const;
    // A non-empty name becomes the source (settings saved); the current device becomes that
    // source's (unchanged when there is none).
    void SelectSource(const CWString& strName);
    const CAcquireDevice& GetCurrentDevice() const { return m_currentDevice; }

    // Runs the acquisition of the source on this thread: 1 on success, 0 on failure with
    // GetLastError telling why when known. hReport (may be null) gets the status messages.
    // The web sources first ask the user for the address or term (the UI thread then).
    int Acquire(HWND hReport, const CWString& strSourceName);

    // The folder rule with "[Date]" and "[Year]" evaluated when bExpand, made a safe path.
    CWString ExpandFolderRule(bool bExpand);
    void SetFolder(const CWString& strFolder);
    CWString GetFolder() const { return m_strFolderRule; }
    // The folder of the source where the search starts: the stored one when it lies on the
    // current device, else the device's path; with a trailing '/'.
    CWString GetSourceFolder() const;
    void SetSourceFolder(const CWString& strFolder);

    // Whether the library already has this file (same kind, name and camera and date for a
    // picture, else kind, name and size); false also for unreadable files, with bReadable
    // false then.
    bool CheckAlreadyImported(const CWString& strFile, bool& bReadable);

    // Copies the source to the new target in 64 KiB blocks: 1 only when every byte was
    // written, the target flushed and its size equals the source's. An existing target, a
    // cancel or any failure gives 0, and a partial target is removed.
    static int CopyFileChunked(const CWString& strSource, const CWString& strTarget, const std::atomic<bool>* pCancel);

    // The files the last acquisition added.
    const CMediaInfoArray& GetAcquiredFiles() const { return m_acquiredFiles; }
    int GetTransferCount() const { return m_nTransferred.load(); }
    // A web page scan's or an image search's counters.
    int GetPagesSearched() const { return m_nPagesSearched.load(); }
    int GetFilesFound() const { return m_nFilesFound.load(); }

    // Settings as the options page edits them.
    int m_nDeleteSource = 0;
    int m_nSkipAlreadyImported = 1;
    CWString m_strFileTypes;
    CWString m_strFileName;
    int m_nSizeIndex = 0;
    int m_nQualityIndex = 1;
    CWString m_strSearchAddress;

    // ---- IAcquireJobs
    std::vector<CWString> ListDevices() override;
    void SetCurrentDevice(const CWString& strName, bool bSave) override;
    CWString GetCurrentDeviceName() override { return m_strSourceName; }
    void SelectDevice(const CWString& strName) override;
    int GetCurrentDeviceKind() override { return m_currentDevice.nKind; }
    bool StartAcquire(HWND hReport) override;
    void RequestCancel() override
    {
        m_bCancel = true;
        m_nCancelWord = 1;
    }
    CWString GetLastError() override;
    void ShowAcquiredFiles() override;
    void ShowOptions(HWND hParent) override;

private:
    // What one acquisition needs, taken on the UI thread before it starts.
    struct SAcquireRun {
        CAcquireDevice device;
        CWString strSourceFolder;
        CWString strDestination;
        CWString strFileTypes;
        bool bDeleteSource = false;
        bool bSkipImported = true;
        CWString strFileName;
        CWString strWebAddress; // the page to scan, or the search's address
        int nSizeIndex = 0;
        int nQualityIndex = 1;
        CWString strScanner; // the one chosen with "Select Scanner"
    };
    SAcquireRun PrepareRun();
    // Lists a source (a name already listed is not listed twice).
    void AddDevice(int nKind, const CWString& strName, const CWString& strPath);
    int RunAcquisition(HWND hReport, const SAcquireRun& run);
    int AcquireFromDrive(HWND hReport, const SAcquireRun& run);
    int AcquireFromClipboard(HWND hReport, const SAcquireRun& run);
    int AcquireFromScanner(HWND hReport, const SAcquireRun& run);
    int AcquireFromCamera(HWND hReport, const SAcquireRun& run);
    // Examines a file received into the private folder (it goes afterwards) and copies it,
    // verified, into the destination under the next free form of its name, adding the copy;
    // false when it was not taken.
    bool TakeReceivedFile(const CWString& strReceived, const SAcquireRun& run);
    // Asks the user for the page's address or the search term (the UI thread); false when the
    // user cancelled or the address is not one of the web.
    bool AskForWebAddress(SAcquireRun& run);
    int AcquireFromWeb(HWND hReport, const SAcquireRun& run);
    // Downloads the found pictures into the destination as "Image <n>" and adds them.
    void AddDownloads(HWND hReport, const SAcquireRun& run, const std::vector<CWString>& aAddresses);
    // The largest size and JPEG quality of the settings applied, saved as the next free name
    // of the base file name in the destination and added to the library; false when not saved.
    bool SaveAcquiredImage(CVXImage& image, const SAcquireRun& run);
    void AddAcquiredFile(const CWString& strFile);
    void SetError(const CWString& strText);
    void Join();

    CWStringArray m_astrDeviceNames;
    CWString m_strSourceName;
    CWString m_strFolderRule;
    CXmlPropertyHolder m_sourceFolders;
    std::map<CWString, CAcquireDevice> m_mapDevices;
    CAcquireDevice m_currentDevice;

    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nCancelWord{0}; // the same cancel, for downloads
    std::atomic<int> m_nPagesSearched{0};
    std::atomic<int> m_nFilesFound{0};
    std::atomic<int> m_nTransferred{0};
    std::mutex m_errorLock;
    CWString m_strError;
    CMediaInfoArray m_acquiredFiles;
    std::thread m_worker;
};

// Start-up: the tools core makes the helper on first use and the action window's pages reach
// it; HALVORA_ACQUIRE_DRIVE=<folder> lists that folder as a removable camera drive of 64 MB
// (the end-to-end test's camera).
void InstallAcquireImages();
