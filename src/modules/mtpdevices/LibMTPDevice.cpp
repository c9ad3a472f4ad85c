// The MTP device over libmtp, and the plug-in's entry points. libmtp stays inside this file.

#include <libmtp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/WString.h"
#include "modules/mtpdevices/MTPDrive.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Lists, sends and deletes files on an MTP device through libmtp, and gives the program drives
// built on it. OpenLibMTPDevice finds a device and wraps it in a CLibMTPDevice, which owns the
// handle until it is destroyed. MTP knows objects by number and parent, so Walk builds backslash
// paths from the object tree, and MakeFolders goes the other way from a path to a folder's number.
// Failed calls are reduced to errno values, with 0 for success.
struct CMTPDeviceRelease {
    void operator()(LIBMTP_mtpdevice_t* pDevice) const { LIBMTP_Release_Device(pDevice); }
};
using CMTPDevicePtr = std::unique_ptr<LIBMTP_mtpdevice_t, CMTPDeviceRelease>;

struct CMTPFileRelease {
    void operator()(LIBMTP_file_t* pFile) const { LIBMTP_destroy_file_t(pFile); }
};
using CMTPFilePtr = std::unique_ptr<LIBMTP_file_t, CMTPFileRelease>;

// For memory that came from malloc, such as strdup's and libmtp's strings, which delete must not
// free.
struct CFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

constexpr uint32_t kRoot = LIBMTP_FILES_AND_FOLDERS_ROOT;

void InitLibMTP()
{
    // libmtp's global setup must run once per process, even if several threads open devices.
    static std::once_flag s_once;
    std::call_once(s_once, [] { LIBMTP_Init(); });
}

std::u16string FromUtf8(const char* psz)
{
    // libmtp may leave a name null; it then counts as empty.
    return psz ? std::u16string(CWString::FromUtf8(psz).View()) : std::u16string();
}

class CLibMTPDevice final : public IMTPDevice {
public:
    explicit CLibMTPDevice(CMTPDevicePtr spDevice) : m_spDevice(std::move(spDevice)) {}

    int ListFiles(std::vector<SMTPObject>& aFiles) override
    {
        aFiles.clear();
        // Storage 0 asks for all storages, so the root listing covers built-in memory and cards
        // alike.
        return Walk(0, kRoot, std::u16string(), aFiles);
    }

    int SendFile(const std::string& strLocalPath, const std::u16string& strDevicePath, uint64_t nSize,
                 uint32_t& nNewId) override
    {
        const size_t nSlash = strDevicePath.find_last_of(u'\\');
        const std::u16string strName = nSlash == std::u16string::npos ? strDevicePath
                                                                      : strDevicePath.substr(nSlash + 1);
        // Checked before any folder is made: "\Music\.." or a path ending in a backslash fails
        // without changing the device.
        if (strName.empty() || strName == u".." || strName == u".")
            return EINVAL;
        uint32_t nParent = kRoot;
        if (nSlash != std::u16string::npos) {
            if (const int nResult = MakeFolders(strDevicePath.substr(0, nSlash), nParent))
                return nResult;
        }
        CMTPFilePtr spFile(LIBMTP_new_file_t());
        if (!spFile)
            return ENOMEM;
        const std::string strNameUtf8 = CWString(strName).ToUtf8();
        // Must be a malloc copy, because LIBMTP_destroy_file_t frees the name along with the file
        // record.
        spFile->filename = strdup(strNameUtf8.c_str());
        spFile->filesize = nSize;
        spFile->filetype = LIBMTP_FILETYPE_UNKNOWN;
        // libmtp names the root differently by call: listing takes kRoot, while sending and
        // creating folders take 0.
        spFile->parent_id = nParent == kRoot ? 0 : nParent;
        spFile->storage_id = 0;
        if (LIBMTP_Send_File_From_File(m_spDevice.get(), strLocalPath.c_str(), spFile.get(), nullptr, nullptr) != 0)
            return LastError();
        // libmtp fills in the new object's number during the transfer, so it is read only after
        // success.
        nNewId = spFile->item_id;
        return 0;
    }

    int DeleteObject(uint32_t nId) override
    {
        return LIBMTP_Delete_Object(m_spDevice.get(), nId) == 0 ? 0 : LastError();
    }

    int GetCapacity(int64_t& nTotal, int64_t& nFree) override
    {
        // Reads the storage list afresh, so that the free space reflects files sent or deleted
        // since.
        if (LIBMTP_Get_Storage(m_spDevice.get(), LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0)
            return LastError();
        nTotal = 0;
        nFree = 0;
        // Storages are added up: 32 GB built in and a 64 GB card show as 96 GB. A failure above
        // leaves both outputs untouched.
        for (LIBMTP_devicestorage_t* pStorage = m_spDevice->storage; pStorage; pStorage = pStorage->next) {
            nTotal += static_cast<int64_t>(pStorage->MaxCapacity);
            nFree += static_cast<int64_t>(pStorage->FreeSpaceInBytes);
        }
        return 0;
    }

private:
    // A device that answers nothing any more reads as gone.
    int LastError()
    {
        LIBMTP_error_t* pErrors = LIBMTP_Get_Errorstack(m_spDevice.get());
        // Only the first entry on the error stack decides; ENODEV tells the caller that the device
        // is gone, EIO that just the call failed.
        const bool bGone = pErrors && (pErrors->errornumber == LIBMTP_ERROR_NO_DEVICE_ATTACHED ||
                                       pErrors->errornumber == LIBMTP_ERROR_USB_LAYER ||
                                       pErrors->errornumber == LIBMTP_ERROR_CONNECTING);
        // libmtp keeps errors until they are cleared, so an old one would otherwise colour the
        // next failure. The entries are freed here, which is why bGone is worked out first.
        LIBMTP_Clear_Errorstack(m_spDevice.get());
        return bGone ? ENODEV : EIO;
    }

    int Walk(uint32_t nStorage, uint32_t nParent, const std::u16string& strPath, std::vector<SMTPObject>& aFiles)
    {
        LIBMTP_file_t* pFirst = LIBMTP_Get_Files_And_Folders(m_spDevice.get(), nStorage, nParent);
        int nResult = 0;
        for (LIBMTP_file_t* pFile = pFirst; pFile;) {
            // Destroying an entry frees it but not the ones after it, so the link is read first.
            LIBMTP_file_t* pNext = pFile->next;
            // Paths start with a backslash, as in "\Music\a.mp3", a form that SendFile accepts
            // too.
            const std::u16string strChild = strPath + u"\\" + FromUtf8(pFile->filename);
            // Folders are not listed themselves; only the files below them appear, so an empty
            // folder leaves no trace. The child listing uses the folder's own storage number.
            if (nResult == 0 && pFile->filetype == LIBMTP_FILETYPE_FOLDER)
                nResult = Walk(pFile->storage_id, pFile->item_id, strChild, aFiles);
            else if (nResult == 0)
                aFiles.push_back({pFile->item_id, strChild, pFile->filesize});
            LIBMTP_destroy_file_t(pFile);
            pFile = pNext;
        }
        return nResult;
    }

    // The folder of each component, made when missing; the last one's id.
    int MakeFolders(const std::u16string& strFolders, uint32_t& nParent)
    {
        size_t nStart = 0;
        while (nStart <= strFolders.size()) {
            // With no further backslash, find gives the largest size_t and min cuts it to the
            // length. "\Music\Rock" yields an empty part, then "Music" from 1 to 6 and "Rock" from
            // 7 to 11; nStart becomes 12 and the loop ends.
            const size_t nEnd = std::min(strFolders.find(u'\\', nStart), strFolders.size());
            const std::u16string strName = strFolders.substr(nStart, nEnd - nStart);
            nStart = nEnd + 1;
            // Skips the empty parts that leading, doubled or trailing backslashes give.
            if (strName.empty())
                continue;
            if (strName == u"." || strName == u"..")
                return EINVAL;
            const std::string strNameUtf8 = CWString(strName).ToUtf8();
            uint32_t nFound = 0;
            LIBMTP_file_t* pFirst = LIBMTP_Get_Files_And_Folders(m_spDevice.get(), 0, nParent);
            for (LIBMTP_file_t* pFile = pFirst; pFile;) {
                LIBMTP_file_t* pNext = pFile->next;
                // The first folder with exactly this name wins, upper and lower case being
                // distinct; the loop runs on to free the other entries.
                if (!nFound && pFile->filetype == LIBMTP_FILETYPE_FOLDER && pFile->filename &&
                    strNameUtf8 == pFile->filename)
                    nFound = pFile->item_id;
                LIBMTP_destroy_file_t(pFile);
                pFile = pNext;
            }
            if (!nFound) {
                // libmtp may alter the name to suit the device, so it gets a writable copy.
                std::unique_ptr<char, CFreeDeleter> spName(strdup(strNameUtf8.c_str()));
                nFound = LIBMTP_Create_Folder(m_spDevice.get(), spName.get(), nParent == kRoot ? 0 : nParent, 0);
                if (nFound == 0)
                    return LastError();
            }
            // The folder found or made becomes the parent in which the next part is looked up.
            nParent = nFound;
        }
        return 0;
    }

    CMTPDevicePtr m_spDevice;
};

// The connected device with that serial number, else the first; null when none is attached.
std::unique_ptr<IMTPDevice> OpenLibMTPDevice(const std::u16string& strDeviceId)
{
    InitLibMTP();
    LIBMTP_raw_device_t* pRaw = nullptr;
    int nCount = 0;
    if (LIBMTP_Detect_Raw_Devices(&pRaw, &nCount) != LIBMTP_ERROR_NONE || nCount <= 0)
        return nullptr;
    // Frees the whole array at the end; the loop opens devices from it until then.
    std::unique_ptr<LIBMTP_raw_device_t, CFreeDeleter> spRaw(pRaw);
    CMTPDevicePtr spFirst;
    for (int i = 0; i < nCount; ++i) {
        // Opened uncached, because the folder-by-folder listing used above is meant for devices
        // opened this way.
        CMTPDevicePtr spDevice(LIBMTP_Open_Raw_Device_Uncached(&pRaw[i]));
        if (!spDevice)
            continue;
        std::unique_ptr<char, CFreeDeleter> spSerial(LIBMTP_Get_Serialnumber(spDevice.get()));
        if (!strDeviceId.empty() && spSerial && FromUtf8(spSerial.get()) == strDeviceId)
            return std::make_unique<CLibMTPDevice>(std::move(spDevice));
        // Keeps the first device that opens; others that do not match are released at the end of
        // their turn.
        if (!spFirst)
            spFirst = std::move(spDevice);
    }
    // The first device serves only an empty id. An id that matches no serial number gives null,
    // even with devices attached.
    return spFirst && strDeviceId.empty() ? std::make_unique<CLibMTPDevice>(std::move(spFirst)) : nullptr;
}

} // namespace

HALVORA_MODULE_ENTRY IPortableDrive* CreatePortableDrive(IPortableDriveHost*)
{
    // The drive receives the opening function rather than a device.
    return new CMTPDrive(&OpenLibMTPDevice);
}

HALVORA_MODULE_ENTRY IPortableDrive* CreateMTPDriveOverDevice(IPortableDriveHost*, IMTPDevice* pDevice)
{
    // The drive takes ownership of pDevice, so the caller must not delete it.
    return new CMTPDrive(std::unique_ptr<IMTPDevice>(pDevice));
}
