/*
 * Deletes a recording from disk and creates the index of a new one. Several recordings can share
 * one data file, whose index lists the paths that use it; deleting a recording first takes its
 * path out, and the data file goes only when no entry is left. A header recording names its data
 * and companion files, so these names are read before the header is removed. The data folder comes
 * last, and only when it lies below the base folder and holds nothing but recording files.
 */
#include "media/tv/RecordingFiles.h"

#include <filesystem>
#include <system_error>

#include "library/media/TVSideFiles.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace fs = std::filesystem;

namespace {

// Normalising folds "." and ".." by text alone, which the comparison in IsStrictlyBelow relies on:
// /rec/a/../../x becomes /x and no longer seems to lie below /rec.
fs::path ToPath(const CWString& strPath)
{
    return fs::path(strPath.ToUtf8()).lexically_normal();
}

// The folder lies below the base by whole components and is not the base itself.
bool IsStrictlyBelow(const fs::path& folder, const fs::path& base)
{
    fs::path cleanBase = base;
    fs::path cleanFolder = folder;
    // A trailing separator would add an empty last component that matches nothing, so /rec/ is
    // reduced to /rec.
    if (cleanBase.has_filename() == false)
        cleanBase = cleanBase.parent_path();
    if (cleanFolder.has_filename() == false)
        cleanFolder = cleanFolder.parent_path();
    // An empty or relative base lies above nothing, so no folder is removed then.
    if (cleanBase.empty() || !cleanBase.is_absolute() || !cleanFolder.is_absolute())
        return false;
    auto itBase = cleanBase.begin();
    auto itFolder = cleanFolder.begin();
    for (; itBase != cleanBase.end(); ++itBase, ++itFolder) {
        if (itFolder == cleanFolder.end() || *itBase != *itFolder)
            return false;
    }
    // Components left over mean a real subfolder: for the base /rec, /rec/a passes, while /rec
    // itself and /recordings do not.
    return itFolder != cleanFolder.end();
}

bool IsRecordingFileName(const fs::path& file)
{
    const CWString strType = GetFileTypeOfPath(CWString::FromUtf8(file.filename().string()));
    return strType == u"zks" || strType == u"zkv" || strType == u"zkr";
}

void RemoveRecordingFile(const fs::path& file)
{
    std::error_code error;
    // A read-only recording is the recorder's habit, not the user's wish to keep it.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
    // remove also returns false for a file that is already gone, but without an error, so that
    // case is not logged.
    if (!fs::remove(file, error) && error)
        LogLine(eLogTV, u"DeleteTVRecordingFiles", u"%s could not be deleted", CWString::FromUtf8(file.string()));
}

// Removes the folder once only recording files are left in it, those included.
void RemoveDataFolderWhenUnused(const fs::path& folder, const fs::path& base)
{
    if (!IsStrictlyBelow(folder, base))
        return;
    std::error_code error;
    std::vector<fs::path> aFiles;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The whole folder is checked before anything is deleted; one foreign file or subfolder
        // keeps everything.
        if (!it->is_regular_file(error) || !IsRecordingFileName(it->path())) {
            LogLine(eLogTV, u"DeleteTVRecordingFiles", u"%s holds other files and stays",
                    CWString::FromUtf8(folder.string()));
            return;
        }
        aFiles.push_back(it->path());
    }
    // After a failed listing the list may be incomplete, so nothing is deleted.
    if (error)
        return;
    for (const fs::path& file : aFiles)
        RemoveRecordingFile(file);
    // This removes only an empty folder, so a file that could not be deleted keeps it.
    fs::remove(folder, error);
}

// Both callers treat Unreadable like InUse: without the list, nobody can tell whether another
// recording needs the data.
enum class EIndexUse { InUse, Unused, Unreadable };

// Takes the recording out of the data file's index; an index that is missing lists nothing.
EIndexUse RemoveIndexEntry(const CWString& strDataPath, const CWString& strRecordingPath)
{
    CTVRecordingIndex index(strDataPath);
    std::error_code error;
    if (index.GetPath().IsEmpty() || !fs::exists(ToPath(index.GetPath()), error))
        return EIndexUse::Unused;
    if (!index.Load())
        return EIndexUse::Unreadable;
    (void)index.GetTexts().RemoveValue(strRecordingPath.GetString(), ECase::Sensitive);
    // Entries still left belong to other recordings, so the data counts as in use even when the
    // shortened index cannot be written.
    if (index.GetTexts().GetCount() > 0) {
        if (!index.Save())
            LogLine(eLogTV, u"DeleteTVRecordingFiles", u"The index %s could not be written", index.GetPath());
        return EIndexUse::InUse;
    }
    RemoveRecordingFile(ToPath(index.GetPath()));
    return EIndexUse::Unused;
}

void DeleteStreamRecording(const CWString& strPath, const fs::path& base)
{
    const EIndexUse use = RemoveIndexEntry(strPath, strPath);
    if (use != EIndexUse::Unused) {
        LogLine(eLogTV, u"DeleteTVRecordingFiles", u"%s is still in use and stays", strPath);
        return;
    }
    const fs::path file = ToPath(strPath);
    RemoveRecordingFile(file);
    RemoveDataFolderWhenUnused(file.parent_path(), base);
}

void DeleteHeaderRecording(const CWString& strPath, const fs::path& base)
{
    const fs::path file = ToPath(strPath);
    CTVRecordingHeader header;
    const bool bRead = header.Read(strPath);
    const CWString strData = bRead ? header.GetText(3) : CWString();
    const CWString astrCompanions[] = {bRead ? header.GetText(1) : CWString(), bRead ? header.GetText(0) : CWString()};
    // The texts are copied out above, because they are still needed after the header is reset and
    // its file deleted.
    header.Reset();
    RemoveRecordingFile(file);
    if (!bRead) {
        LogLine(eLogTV, u"DeleteTVRecordingFiles", u"The header of %s is damaged: only the file itself is deleted",
                strPath);
        return;
    }
    for (const CWString& strCompanion : astrCompanions) {
        // A companion is deleted only from the recording's own folder, so a path in the header
        // cannot reach files elsewhere.
        const fs::path companion = ToPath(strCompanion);
        if (strCompanion.IsNotEmpty() && companion.parent_path() == file.parent_path() && companion != file)
            RemoveRecordingFile(companion);
    }
    const fs::path data = ToPath(strData);
    if (strData.IsEmpty() || !IsStrictlyBelow(data.parent_path(), base) || GetFileTypeOfPath(strData) != u"zks") {
        if (strData.IsNotEmpty())
            LogLine(eLogTV, u"DeleteTVRecordingFiles", u"The data %s is not ours to delete", strData);
        return;
    }
    // The header and its companions are already gone here; the data stays for the recordings still
    // listed.
    if (RemoveIndexEntry(strData, strPath) != EIndexUse::Unused)
        return;
    RemoveRecordingFile(data);
    RemoveDataFolderWhenUnused(data.parent_path(), base);
}

} // namespace

bool WriteNewTVRecordingIndex(const CWString& strPath)
{
    CTVRecordingIndex index(strPath);
    index.Reset();
    // The data file is the first entry of its own index, so deleting a header recording that
    // shares it does not remove it.
    index.GetTexts().Add(strPath);
    return index.Save();
}

void DeleteTVRecordingFiles(const CWString& strPath, const CWString& strBaseFolder)
{
    CLogScope scope(eLogTV, u"DeleteTVRecordingFiles");
    std::error_code error;
    if (!fs::is_regular_file(ToPath(strPath), error))
        return;
    const CWString strType = GetFileTypeOfPath(strPath);
    const fs::path base = ToPath(strBaseFolder);
    // Files of any other type are left alone.
    if (strType == u"zks")
        DeleteStreamRecording(strPath, base);
    else if (strType == u"zkv")
        DeleteHeaderRecording(strPath, base);
}
