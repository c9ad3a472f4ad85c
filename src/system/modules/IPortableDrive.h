#pragma once
// The device plug-in boundary: a device plug-in is a shared library of ours in the module
// folder, registered under the plug-in category "Handheld" with its "Path", that exports
//     HALVORA_MODULE_ENTRY IPortableDrive* CreatePortableDrive(IPortableDriveHost* pHost);
// It returns its object, or null. The program makes every call into the object on the
// device's plug-in thread (CHHPluginThread), deletes it there and then unloads the library.
// Texts cross the boundary as UTF-16 standard strings; results are 32-bit, negative (or, where
// said, non-zero) for a failure.
//
// Device information (Initialize, command 1030): the description's property text, counted
// tokens: "(n:count)" then "(n:name)(n:value)" per value.
// Files (IPortableDriveFiles): the host's file list; a file is named by its full path on the
// computer for drives and folders, by the device's own path ("\" between components) else.
//
// Commands (ProcessCommand: text, command, three values):
//   1     delete the files: value 1 the files (IPortableDriveFiles*), value 2 the error text
//         (std::u16string*), value 3 the error flag (int*); the files the plug-in could not
//         delete leave the list
//   1025  upload a file: the text is its device path, value 1 a list (IPortableDriveFiles*)
//         whose first file is the computer's file to send
//   1026  upload the playlists   1027/1032 a transfer starts
//   1028  a transfer ended   1029 play statistics were merged   1030 new device information
//   1031  the automation object (value 1; may be null)   1033 eject
// Thread: the plug-in's operations on the plug-in thread, except Abort (any thread); the host's
// operations from the plug-in's thread during a call.

#include <cstdint>
#include <string>

inline constexpr char kPortableDriveEntry[] = "CreatePortableDrive";
inline constexpr char16_t kHandheldPluginCategory[] = u"Handheld";

inline constexpr int kPortableDriveDelete = 1;
inline constexpr int kPortableDriveUploadFile = 1025;
inline constexpr int kPortableDriveUploadPlaylists = 1026;
inline constexpr int kPortableDriveTransferStart = 1027;
inline constexpr int kPortableDriveTransferEnd = 1028;
inline constexpr int kPortableDrivePlayStatsMerged = 1029;
inline constexpr int kPortableDriveDeviceInfo = 1030;
inline constexpr int kPortableDriveAutomation = 1031;
inline constexpr int kPortableDriveTransferStart2 = 1032;
inline constexpr int kPortableDriveEject = 1033;

inline constexpr int32_t kPortableDriveFail = static_cast<int32_t>(0x80004005); // E_FAIL

// A list of files the host keeps (in the library).
class IPortableDriveFiles {
public:
    virtual int GetCount() const = 0;
    virtual std::u16string GetFilename(int nIndex) const = 0;
    virtual std::u16string GetField(int nIndex, const std::u16string& strField) const = 0;
    // Adds a file by its name; its index, or -1 when the host refuses it.
    virtual int AddFile(const std::u16string& strFilename) = 0;
    virtual void SetField(int nIndex, const std::u16string& strField, const std::u16string& strValue) = 0;
    virtual void RemoveFile(int nIndex) = 0;

protected:
    ~IPortableDriveFiles() = default;
};

// The program's side of a device (the device manager): what a plug-in may ask of it.
class IPortableDriveHost {
public:
    // The program refreshes its views.
    virtual void RequestRefresh() = 0;
    // The device's content changed (a menu command of the plug-in).
    virtual void MarkContentChanged() = 0;
    // Progress of an upload; *pStop (may be null) becomes non-zero when the upload should stop.
    virtual void ReportProgress(int64_t nCurrent, int64_t nTotal, int* pStop) = 0;
    virtual void RequestEject() = 0;
    virtual void RequestReenumeration() = 0;
    virtual void ShowOptions(int nFlag) = 0;

protected:
    ~IPortableDriveHost() = default;
};

class IPortableDrive {
public:
    virtual ~IPortableDrive() = default;
    // Takes the device information and answers it (in and out).
    virtual int32_t Initialize(std::u16string& strDeviceInfo) = 0;
    // 0 on success.
    virtual int32_t GetMemoryInfo(const std::u16string& strDeviceId, int64_t& nTotal, int64_t& nAvailable,
                                  int32_t& nError) = 0;
    // Adds the device's files to the list; 0 on success.
    virtual int32_t StoreFileInfoForRetrieval(const std::u16string& strText, IPortableDriveFiles* pFiles,
                                              intptr_t* pOut) = 0;
    virtual int32_t GetTreeItem(const std::u16string& strParent, intptr_t nValue1, intptr_t nValue2,
                                intptr_t nValue3) = 0;
    virtual int32_t GetDeviceIcon(intptr_t& nIcon) = 0;
    // 0 when the text is valid.
    virtual int32_t GetLastError(std::u16string& strError) = 0;
    virtual int32_t Menu(const std::u16string& strText, int nInteractive, intptr_t nValue, intptr_t* pOut) = 0;
    virtual int32_t ProcessCommand(const std::u16string& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                                   intptr_t nValue3) = 0;
    // Asks a running call to give up soon; any thread.
    virtual void Abort() = 0;
};

using PortableDriveEntry = IPortableDrive* (*)(IPortableDriveHost* pHost);
