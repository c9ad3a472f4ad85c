// The MTP device plug-in: a media player reached over MTP (IMTPDevice). Its files are listed by
// their device paths, uploads and deletes go through the device's own calls. A device that went
// away turns every later call into an error at once: nothing waits on it.

#include "modules/mtpdevices/MTPDrive.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/PropertyObject.h"
#include "core/WString.h"

namespace {

// Passes calls on to one device and keeps two things between them: the object ids by device path,
// and the text of the latest failure. A listing rebuilds the ids and an upload adds one; a delete
// works only from these ids, so a path neither listed nor sent counts as not found. Result codes
// from the device go through Checked, which stores the text that GetLastError hands out.
// Initialize has to succeed before any of this unless the constructor was given a device.
constexpr char16_t kNotConnected[] = u"The device is not connected.";
constexpr char16_t kGone[] = u"The device was disconnected.";

} // namespace

CMTPDrive::CMTPDrive(FMTPDeviceOpener fnOpen) : m_fnOpen(std::move(fnOpen))
{
}

CMTPDrive::CMTPDrive(std::unique_ptr<IMTPDevice> spDevice) : m_spDevice(std::move(spDevice))
{
}

CMTPDrive::~CMTPDrive() = default;

int32_t CMTPDrive::Fail(const char16_t* pszError)
{
    m_strError = pszError;
    return kPortableDriveFail;
}

// ENODEV replaces the caller's text with the disconnection text and sets m_bGone, which nothing
// clears: the object stays unusable afterwards.
int32_t CMTPDrive::Checked(int nResult, const char16_t* pszError)
{
    if (nResult == 0)
        return 0;
    if (nResult == ENODEV) {
        m_bGone = true;
        return Fail(kGone);
    }
    return Fail(pszError);
}

// Guards the device calls. It stores a text for a lost device or a cancelled operation; with no
// device at all it returns false and leaves m_strError as it was.
bool CMTPDrive::IsUsable()
{
    if (m_bGone || m_bAbort.load()) {
        m_strError = m_bGone ? kGone : u"The operation was cancelled.";
        return false;
    }
    return m_spDevice != nullptr;
}

int32_t CMTPDrive::Initialize(std::u16string& strDeviceInfo)
{
    CPropertyObject info;
    if (!info.LoadFromTextAll(CWString(strDeviceInfo)))
        return Fail(u"The device information cannot be read.");
    // A device already held is kept, so calling this again does not open a second one.
    if (!m_spDevice && m_fnOpen)
        m_spDevice = m_fnOpen(std::u16string(info.GetString(u"DeviceID").View()));
    if (!m_spDevice)
        return Fail(kNotConnected);
    return 0;
}

int32_t CMTPDrive::GetMemoryInfo(const std::u16string&, int64_t& nTotal, int64_t& nAvailable, int32_t& nError)
{
    if (!IsUsable()) {
        nError = ENODEV;
        return kPortableDriveFail;
    }
    // The caller gets the device's own code in nError, while the return value only tells success
    // from failure.
    nError = m_spDevice->GetCapacity(nTotal, nAvailable);
    return Checked(nError, u"The device's memory cannot be read.");
}

int32_t CMTPDrive::StoreFileInfoForRetrieval(const std::u16string&, IPortableDriveFiles* pFiles, intptr_t* pOut)
{
    if (!pFiles || !IsUsable())
        return kPortableDriveFail;
    std::vector<SMTPObject> aObjects;
    if (const int32_t nResult = Checked(m_spDevice->ListFiles(aObjects), u"The device's files cannot be read."))
        return nResult;
    // Cleared only after the listing succeeded: a failed one keeps the earlier ids.
    m_mapIds.clear();
    int nFiles = 0;
    for (const SMTPObject& object : aObjects) {
        // Stored before the list may refuse the file, so its id is known even when it is not
        // counted.
        m_mapIds[object.strPath] = object.nId;
        const int nIndex = pFiles->AddFile(object.strPath);
        if (nIndex < 0)
            continue;
        pFiles->SetField(nIndex, u"File Size", std::u16string(CWString::FromUtf8(std::to_string(object.nSize)).View()));
        ++nFiles;
    }
    if (pOut)
        *pOut = nFiles;
    return 0;
}

// Reading the text does not clear it, nor does a later success; it fails only while nothing has
// been stored.
int32_t CMTPDrive::GetLastError(std::u16string& strError)
{
    if (m_strError.empty())
        return kPortableDriveFail;
    strError = m_strError;
    return 0;
}

int32_t CMTPDrive::Menu(const std::u16string&, int, intptr_t, intptr_t* pOut)
{
    if (pOut)
        *pOut = 0;
    return kPortableDriveFail;
}

// The command decides what the integers are: for a delete the file list, the error text and the
// error flag, for an upload the file list alone, with strText as the target path. The casts check
// nothing, so callers must pass exactly these pointer types.
int32_t CMTPDrive::ProcessCommand(const std::u16string& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                                  intptr_t nValue3)
{
    switch (nCommand) {
    case kPortableDriveDelete:
        return Delete(reinterpret_cast<IPortableDriveFiles*>(nValue1), reinterpret_cast<std::u16string*>(nValue2),
                      reinterpret_cast<int*>(nValue3));
    case kPortableDriveUploadFile:
        return Upload(strText, reinterpret_cast<IPortableDriveFiles*>(nValue1));
    case kPortableDriveDeviceInfo:
    case kPortableDriveAutomation:
        return 0;
    default:
        return kPortableDriveFail;
    }
}

// Sends only the first file of the list.
int32_t CMTPDrive::Upload(const std::u16string& strDevicePath, IPortableDriveFiles* pFiles)
{
    if (!pFiles || pFiles->GetCount() < 1 || strDevicePath.empty())
        return Fail(u"Nothing to send.");
    if (!IsUsable())
        return kPortableDriveFail;
    const std::string strLocal = CWString(pFiles->GetFilename(0)).ToUtf8();
    std::error_code error;
    // The overload with an error code reports a missing file here instead of throwing.
    const uintmax_t nSize = std::filesystem::file_size(strLocal, error);
    if (error)
        return Fail(u"The file to send cannot be read.");
    uint32_t nId = 0;
    if (const int32_t nResult = Checked(m_spDevice->SendFile(strLocal, strDevicePath, nSize, nId),
                                        u"The file could not be sent to the device."))
        return nResult;
    // Lets the new file be deleted without another listing.
    m_mapIds[strDevicePath] = nId;
    return 0;
}

// Afterwards pFiles holds just the files that were deleted, as each failure is taken out of it.
int32_t CMTPDrive::Delete(IPortableDriveFiles* pFiles, std::u16string* pstrError, int* pnError)
{
    if (!pFiles)
        return kPortableDriveFail;
    int nFailed = 0;
    // Backwards, so that removing an entry does not move those still to come: of three files, a
    // failure at 2 leaves 0 and 1 in place.
    for (int i = pFiles->GetCount() - 1; i >= 0; --i) {
        const auto it = m_mapIds.find(pFiles->GetFilename(i));
        const int nResult = !IsUsable() ? ENODEV : it == m_mapIds.end() ? ENOENT : m_spDevice->DeleteObject(it->second);
        if (nResult == 0) {
            // A result of 0 can only come from DeleteObject, so the iterator points at an entry
            // here.
            m_mapIds.erase(it);
            continue;
        }
        (void)Checked(nResult, u"Some files could not be deleted from the device.");
        pFiles->RemoveFile(i);
        ++nFailed;
    }
    if (nFailed == 0)
        return 0;
    if (pstrError)
        *pstrError = m_strError;
    // Failures are told through this flag, as the return value is 0 either way. When all files
    // were deleted neither output is written, so the caller sets them beforehand.
    if (pnError)
        *pnError = 1;
    return 0;
}
