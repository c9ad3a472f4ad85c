/*
 * Saves the library's own files to a zip archive and puts such an archive back. One name filter
 * picks the files to zip, judges the unpacked archive and picks the files to swap, so backup and
 * restore agree on what belongs to a library. A restore runs in a fixed order: unpack and check,
 * stop the tools and the playback, unload, swap the files, load again. Until the unload nothing in
 * the library in use has been touched.
 */
#include "tools/library/LibraryBackup.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/HVCore.h"
#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/archive/Unzip.h"
#include "system/archive/Zip.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/FileCommandHelper.h"
#include "ui/main/commands/FileCommandServices.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kZipFilter[] = u"Zip Files (*.zip)|*.zip|";
constexpr char kLibraryRecordsFile[] = "mediafiles.zrd";
constexpr char kLockFile[] = "lock.zrd";
// Stops the playback of every zone before the library goes.
constexpr int kStopPlaybackCommand = 10039;
constexpr int kBackupLevel = 6;

// A file of the library itself: what its save writes into its folder.
bool IsBackedUpName(const std::string& strName)
{
    // The lock file has a library extension, so it is refused by name: "mediafiles.zrd" passes,
    // "lock.zrd" does not. The extension is compared with case.
    const fs::path name(strName);
    return strName != kLockFile && (name.extension() == ".zrd" || name.extension() == ".xml");
}

std::vector<fs::path> LibraryFilesIn(const fs::path& folder)
{
    // The list is complete before the caller moves anything, so the moves can't disturb the
    // directory walk. Subfolders aren't entered, links don't count as regular files, and a folder
    // that can't be opened gives an empty list.
    std::vector<fs::path> aFiles;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.symlink_status(ec).type() == fs::file_type::regular &&
            IsBackedUpName(entry.path().filename().string()))
            aFiles.push_back(entry.path());
    }
    return aFiles;
}

CWString FolderOf(const CWString& strPath)
{
    // Keeps the slash: "/music/a.zip" gives "/music/", and a name without a slash gives an empty
    // text.
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : strPath.Left(nSlash + 1);
}

void Tell(const char16_t* pszText, const CWString& strDetail = CWString())
{
    CWString strText = Translate(pszText);
    if (strDetail.IsNotEmpty())
        strText += u"\r\n\r\n" + strDetail;
    ShowMessageBox(strText, Translate(u"Information"));
}

CWString ChooseArchive(HWND hOwner, bool bSave, const CWString& strProposed)
{
    // The dialog reads the proposal from strPath and leaves the choice there. The folder is
    // remembered only after a choice; a cancelled dialog returns an empty path, which both callers
    // take as the end of the command.
    CWString strPath = strProposed;
    const CWString strFolder = g_PreferencesKey.ReadString(kLastLibraryBackupFolderSetting);
    const int nMode = static_cast<int>(bSave ? EFileDialogMode::Save : EFileDialogMode::Open);
    if (!ShowFileDialog(nMode, strPath, Translate(bSave ? u"Save Library Backup" : u"Select Library Backup"), strFolder,
                        kZipFilter, hOwner, strProposed))
        return CWString();
    (void)g_PreferencesKey.WriteString(kLastLibraryBackupFolderSetting, FolderOf(strPath));
    return strPath;
}

// Moves every file of the list into the folder; false at the first that does not move.
bool MoveFilesInto(const std::vector<fs::path>& aFiles, const fs::path& folder, std::vector<fs::path>& aMoved)
{
    // Files already moved stay in the target folder when a later one fails. aMoved holds their new
    // paths, which is what the caller needs to undo the work.
    for (const fs::path& file : aFiles) {
        std::error_code ec;
        const fs::path target = folder / file.filename();
        fs::rename(file, target, ec);
        if (ec)
            return false;
        aMoved.push_back(target);
    }
    return true;
}

// Puts the unpacked backup in place of the library's files; on a failure the library's own
// files come back.
bool SwapInBackup(const fs::path& library, const fs::path& unpacked, const fs::path& setAside)
{
    std::error_code ec;
    fs::create_directory(setAside, ec);
    if (ec)
        return false;
    std::vector<fs::path> aSetAside;
    std::vector<fs::path> aRestored;
    // The backup's files move in only once every library file is set aside; the second move is not
    // tried when the first fails.
    const bool bSwapped = MoveFilesInto(LibraryFilesIn(library), setAside, aSetAside) &&
                          MoveFilesInto(LibraryFilesIn(unpacked), library, aRestored);
    if (!bSwapped) {
        // The backup's files that did arrive go first. One with no counterpart in the old library
        // would otherwise stay behind among the files moved back.
        for (const fs::path& file : aRestored)
            fs::remove(file, ec);
        std::vector<fs::path> aBack;
        (void)MoveFilesInto(aSetAside, library, aBack);
    }
    fs::remove_all(setAside, ec);
    return bSwapped;
}

// Unpacks the archive into the folder; false unless it holds a library and only its files.
bool UnpackBackup(const CWString& strArchive, const fs::path& folder)
{
    if (!UnzipFile(strArchive, CWString::FromUtf8(folder.string() + "/"), eUnzipOverwrite))
        return false;
    std::error_code ec;
    bool bHasRecords = false;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string strName = entry.path().filename().string();
        // A single subfolder, link, lock file or foreign name refuses the whole archive, since the
        // swap would move only the files that pass the filter.
        if (entry.symlink_status(ec).type() != fs::file_type::regular || !IsBackedUpName(strName))
            return false;
        bHasRecords = bHasRecords || strName == kLibraryRecordsFile;
    }
    // Library files alone are not enough: an archive with nothing but an ".xml" file, or an empty
    // one, fails here for want of the records file.
    return !ec && bHasRecords;
}

} // namespace

bool BackupLibrary(HWND hOwner)
{
    CLogScope scope(eLogDatabase, u"BackupLibrary");
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase || !pDatabase->IsLoaded())
        return false;
    const CWString strArchive = ChooseArchive(hOwner, true, pDatabase->GetLibraryName() + u" Backup.zip");
    if (strArchive.IsEmpty())
        return false;
    const fs::path library(pDatabase->GetLibraryFolder().ToUtf8());
    // The archive would be half written while its own folder is read.
    std::error_code ec;
    // Both paths are resolved first, so that a link or a ".." in one of them can't hide that they
    // name the same folder.
    if (fs::weakly_canonical(fs::path(strArchive.ToUtf8()).parent_path(), ec) == fs::weakly_canonical(library, ec)) {
        Tell(u"Please save the backup outside the library's folder.");
        return false;
    }
    bool bSaved = false;
    {
        // The lock covers the save alone and is released before the message box or the zipping.
        // The files are listed only after the save, so the archive gets what it has just written.
        CScopedLock lock(pDatabase->GetLock());
        bSaved = pDatabase->Save(false, false);
    }
    if (!bSaved) {
        Tell(u"Library backup failed.", pDatabase->GetSaveError());
        return false;
    }
    CWStringArray astrFiles;
    for (const fs::path& file : LibraryFilesIn(library))
        astrFiles.Add(CWString::FromUtf8(file.string()));
    const bool bZipped = ZipFiles(strArchive, astrFiles, kBackupLevel) != 0;
    scope.Log(u"%d library files into %s: %d", astrFiles.GetCount(), strArchive, bZipped ? 1 : 0);
    Tell(bZipped ? u"Library backup successful." : u"Library backup failed.");
    return bZipped;
}

bool RestoreLibrary(HWND hOwner)
{
    CLogScope scope(eLogDatabase, u"RestoreLibrary");
    HVDB* pDatabase = GetHVDB();
    CHVDBCore* pDBCore = GetDBCore();
    if (!pDatabase || !pDBCore || !pDatabase->IsLoaded() || !pDatabase->IsClearable())
        return false;
    const CWString strArchive = ChooseArchive(hOwner, false, CWString());
    if (strArchive.IsEmpty())
        return false;
    // Name and folder are taken while the library is still loaded; the load after the swap needs
    // both.
    const CWString strName = pDatabase->GetLibraryName();
    const CWString strFolder = pDatabase->GetLibraryFolder();
    const fs::path library(strFolder.ToUtf8());
    // Inside the library's folder: the swap is a rename on the same disk.
    const fs::path unpacked = library / ".restore-backup";
    // Both work folders lie beside the library's files but are folders themselves, so
    // LibraryFilesIn passes over them. What an earlier run left in them is deleted before they are
    // used.
    const fs::path setAside = library / ".restore-library";
    std::error_code ec;
    fs::remove_all(unpacked, ec);
    fs::remove_all(setAside, ec);
    // The archive is judged before any tool is stopped, so a wrong choice interrupts nothing.
    if (!UnpackBackup(strArchive, unpacked)) {
        fs::remove_all(unpacked, ec);
        scope.Log(u"%s holds no library backup", strArchive);
        Tell(u"This file is no library backup.");
        return false;
    }
    if (!StopToolsForLibrarySwitch()) {
        fs::remove_all(unpacked, ec);
        return false;
    }
    (void)SendHVCommandArgs(kStopPlaybackCommand);
    {
        // The records must be out of memory before their files are exchanged. The lock ends with
        // this block, ahead of the swap and the load.
        CScopedLock lock(pDatabase->GetLock());
        (void)pDatabase->Unload(true);
    }
    const bool bSwapped = SwapInBackup(library, unpacked, setAside);
    fs::remove_all(unpacked, ec);
    // Runs after a failed swap too: the library was unloaded above, and without this load none
    // would be open.
    const bool bLoaded = pDBCore->LoadLibrary(strName, strFolder, false, -1) == eLibraryLoaded;
    scope.Log(u"%s restored: %d, loaded: %d", strArchive, bSwapped ? 1 : 0, bLoaded ? 1 : 0);
    // At once: the open views' lists still point at the records of the library before.
    (void)SendHVCommandArgs(HVC_RELOAD_UI);
    NotifyLibraryFilesChanged();
    // Both steps count: a swap that failed is reported as a failed restore even when the library
    // loads again.
    Tell(bSwapped && bLoaded ? u"Library restore successful." : u"Library restore failed.");
    return bSwapped && bLoaded;
}

void InstallLibraryBackup()
{
    SetLibraryBackupCommands({&BackupLibrary, &RestoreLibrary});
}
