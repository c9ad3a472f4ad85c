/*
 * Keeps the installed device source and implements a device whose content is an ordinary folder.
 * One object answers both the handheld interface and the job pages' device calls, so the two share
 * its queue and state. Device paths are turned into disk paths before a listing, and dropped files
 * are queued in the transfer lists rather than copied.
 */
#include "ui/main/explorer/HandheldDevices.h"

#include <memory>

#include "core/TextFormat.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/tools/Translation.h"
#include "ui/main/explorer/ExplorerFolders.h"

namespace {

IHandheldDevices*& InstalledDevices()
{
    static IHandheldDevices* s_pDevices = nullptr;
    return s_pDevices;
}

} // namespace

IHandheldDevices* GetHandheldDevices()
{
    return InstalledDevices();
}

void SetHandheldDevices(IHandheldDevices* pDevices)
{
    InstalledDevices() = pDevices;
}

CFolderDevice::CFolderDevice(HVDB* pLibrary, const CWString& strKey, const CWString& strName, const CWString& strFolder)
    : m_pLibrary(pLibrary), m_strKey(strKey), m_strName(strName), m_strFolder(ExplorerFolderPath(strFolder))
{
}

std::vector<CWString> CFolderDevice::GetDeviceKeys()
{
    // A removed device leaves the list while the object lives on, since the installed pointers
    // still refer to it.
    if (m_bRemoved)
        return {};
    return {m_strKey};
}

CWString CFolderDevice::GetCapacityText(const CWString&)
{
    int64_t nTotal = 0;
    int64_t nFree = 0;
    if (!GetDiskSpaceInfo(m_strFolder, nTotal, nFree))
        return CWString();
    return CWString::FormatNew(Translate(u"%s device (%s free)").GetString(), FormatByteSize(nTotal),
                               FormatByteSize(nFree));
}

CWString CFolderDevice::DiskFolder(const CWString& strPath) const
{
    std::u16string_view path = strPath.View();
    const size_t nSlash = path.find(u'\\');
    if (nSlash == std::u16string_view::npos)
        return m_strFolder;
    // The root name ends at the first backslash and is cut off: with the folder "/mnt/p/",
    // "Player\Rock\Live\" becomes "/mnt/p/Rock/Live/".
    CWString strRelative(path.substr(nSlash + 1));
    strRelative.Replace(u"\\", u"/");
    return ExplorerFolderPath(m_strFolder + strRelative);
}

void CFolderDevice::GetFiles(const CWString&, const CWString& strPath, CMediaInfoArray& files)
{
    files.Clear();
    HVDB* pLibrary = m_pLibrary ? m_pLibrary : GetHVDB();
    if (!pLibrary || m_bRemoved)
        return;
    SExplorerListOptions options;
    options.bRecursive = true;
    options.bDataFiles = false;
    ExplorerListFolder(*pLibrary, DiskFolder(strPath), files, options);
}

std::vector<CWString> CFolderDevice::GetFolders(const CWString&, const CWString& strPath)
{
    std::vector<CWString> aFolders;
    CWString strBase = strPath;
    // Trimmed so that joining gives single backslashes: "Player\Rock\" and the child "Live" make
    // "Player\Rock\Live\".
    strBase.TrimRightSet(u"\\");
    for (const SExplorerChild& child : CShellFolderEnumerator().EnumerateChildren(DiskFolder(strPath), false))
        aFolders.push_back(strBase + u"\\" + ExplorerFolderName(child.strFolder) + u"\\");
    return aFolders;
}

void CFolderDevice::GetTransferLists(const CWString&, SHandheldTransferLists& lists)
{
    lists = m_lists;
}

int CFolderDevice::HandleDrop(const CWString&, const CMediaInfoArray& files)
{
    m_lists.pending.Append(files);
    m_aCalls.push_back(u"HandleDrop");
    // The device's queue changed: its view and pages show it.
    PostHVCommandArgs(kNotifyDeviceListChanged);
    return 1;
}

void InstallFolderDevice(HVDB* pLibrary, const CWString& strFolder)
{
    // Owns the device for the rest of the run, as the two pointers set below do not. A second call
    // destroys the earlier device, so pointers to it must not be kept.
    static std::unique_ptr<CFolderDevice> s_spDevice;
    CWString strName = ExplorerFolderName(ExplorerFolderPath(strFolder));
    s_spDevice = std::make_unique<CFolderDevice>(pLibrary, u"folder:" + strFolder, strName, strFolder);
    SetHandheldDevices(s_spDevice.get());
    JobServices().pDevices = s_spDevice.get();
}
