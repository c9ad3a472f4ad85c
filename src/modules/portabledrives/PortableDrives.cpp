// "Portable Drives": the device plug-in of mass-storage players and folder devices. The device
// is a mounted folder (its "DrivePath", else "DriveLetter"); its files are that folder's files,
// named by their full paths on the computer; an upload names its target by its device path.
// Paths inside the device (base paths) are written with "\" and become "/" only here, at the
// file system. A delete touches only files inside the device's folder, compared by whole
// components after resolving links.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "system/modules/IPortableDrive.h"
#include "system/modules/ModuleLoader.h"

namespace fs = std::filesystem;

namespace {

// Whether the file lies inside the folder: both resolved, the folder's components a prefix.
bool IsInsideFolder(const fs::path& folder, const fs::path& file)
{
    // Resolves links in the part of a path that exists and only tidies the rest, so an upload's
    // target can be tested before it is there. A path that cannot be resolved counts as outside.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(file, error);
    if (error)
        return false;
    auto itBase = base.begin();
    auto itTarget = target.begin();
    for (; itBase != base.end(); ++itBase, ++itTarget) {
        if (itBase->empty())
            continue;
        // Whole components are compared: for the folder /media/a, the file /media/ab/x fails at
        // "a" against "ab", where a plain text prefix would match.
        if (itTarget == target.end() || *itBase != *itTarget)
            return false;
    }
    // Something must be left after the folder's own components, so the folder itself does not
    // count as inside.
    return itTarget != target.end();
}

// One mebibyte, which is also how often a copy reports progress and notices a stop.
constexpr size_t kCopyChunk = 1 << 20;

// One device, bound to a folder by TakeDeviceInfo; the commands work below that folder. Most
// failures leave their text through Fail for GetLastError to hand out.
class CPortableDrive final : public IPortableDrive {
public:
    explicit CPortableDrive(IPortableDriveHost* pHost) : m_pHost(pHost) {}

    int32_t Initialize(std::u16string& strDeviceInfo) override
    {
        if (!TakeDeviceInfo(strDeviceInfo))
            return Fail(u"The device information cannot be read.");
        std::error_code error;
        if (m_folder.empty() || !fs::is_directory(m_folder, error))
            return Fail(u"The device's folder cannot be found.");
        return 0;
    }

    int32_t GetMemoryInfo(const std::u16string&, int64_t& nTotal, int64_t& nAvailable, int32_t& nError) override
    {
        struct statvfs st {};
        if (m_folder.empty() || ::statvfs(m_folder.c_str(), &st) != 0) {
            nError = errno;
            return kPortableDriveFail;
        }
        // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000, more than
        // 32 bits hold. Free space is f_bavail, the blocks open to ordinary users, without those
        // reserved for root.
        nTotal = static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
        nAvailable = static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
        nError = 0;
        return 0;
    }

    int32_t StoreFileInfoForRetrieval(const std::u16string&, IPortableDriveFiles* pFiles, intptr_t* pOut) override
    {
        if (!pFiles || m_folder.empty())
            return Fail(u"The device's folder cannot be read.");
        std::error_code error;
        fs::recursive_directory_iterator it(m_folder, fs::directory_options::skip_permission_denied, error);
        if (error)
            return Fail(u"The device's folder cannot be read.");
        int nFiles = 0;
        // Increment takes the error code so that a folder failing midway does not throw. After a
        // stop or such an error, the files found so far stay in the list and the call still
        // returns 0.
        for (; it != fs::recursive_directory_iterator() && !m_bAbort.load(); it.increment(error)) {
            if (error)
                break;
            const std::string strName = it->path().filename().string();
            // Hidden entries (and what lies below them) are not the device's media.
            if (!strName.empty() && strName[0] == '.') {
                // Only a folder has something below it to skip; without this the walk would go on
                // into the hidden folder.
                if (it->is_directory(error))
                    it.disable_recursion_pending();
                continue;
            }
            // The test follows links, so a link to a file is listed, while the iterator by default
            // does not descend into linked folders.
            if (!it->is_regular_file(error))
                continue;
            // A negative result means the list did not take the file, so it is not counted.
            if (pFiles->AddFile(std::u16string(CWString::FromUtf8(it->path().string()).View())) >= 0)
                ++nFiles;
        }
        if (pOut)
            *pOut = nFiles;
        return 0;
    }

    int32_t GetTreeItem(const std::u16string&, intptr_t, intptr_t, intptr_t) override { return kPortableDriveFail; }
    int32_t GetDeviceIcon(intptr_t& nIcon) override
    {
        nIcon = 0;
        return kPortableDriveFail;
    }

    int32_t GetLastError(std::u16string& strError) override
    {
        if (m_strError.empty())
            return kPortableDriveFail;
        // The text is not cleared by reading it; it stays until another failure replaces it.
        strError = m_strError;
        return 0;
    }

    int32_t Menu(const std::u16string&, int, intptr_t, intptr_t* pOut) override
    {
        if (pOut)
            *pOut = 0;
        return kPortableDriveFail;
    }

    // The three values carry pointers whose types depend on the command: a delete takes the list,
    // a text for the error and an int for the error flag, the uploads only the list. A caller
    // passing another type would have it misread, as nothing here can check it.
    int32_t ProcessCommand(const std::u16string& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                           intptr_t nValue3) override
    {
        switch (nCommand) {
        case kPortableDriveDelete:
            return Delete(reinterpret_cast<IPortableDriveFiles*>(nValue1), reinterpret_cast<std::u16string*>(nValue2),
                          reinterpret_cast<int*>(nValue3));
        case kPortableDriveUploadFile:
            return Upload(strText, reinterpret_cast<IPortableDriveFiles*>(nValue1));
        case kPortableDriveUploadPlaylists:
            return WritePlaylist(strText, reinterpret_cast<IPortableDriveFiles*>(nValue1));
        case kPortableDriveDeviceInfo:
            return TakeDeviceInfo(strText) ? 0 : kPortableDriveFail;
        case kPortableDriveTransferStart:
        case kPortableDriveTransferStart2:
        case kPortableDriveTransferEnd:
            // Cleared at the start and at the end, so a stop meant for one transfer does not cut
            // off the next one or a later listing.
            m_bAbort.store(false);
            return 0;
        case kPortableDriveAutomation:
        case kPortableDriveEject:
            // A folder is not ejected: there is nothing to let go of.
            return 0;
        default:
            return kPortableDriveFail;
        }
    }

    // Only sets a flag: a copy looks at it after each chunk and a listing before each entry. It
    // stays set until a transfer command clears it.
    void Abort() override { m_bAbort.store(true); }

private:
    // Text that cannot be read leaves the previous folder and playlist path in place, since both
    // are assigned only after loading succeeded.
    bool TakeDeviceInfo(const std::u16string& strText)
    {
        CPropertyObject info;
        if (!info.LoadFromTextAll(CWString(strText)))
            return false;
        // The presence of "DrivePath" decides, not its content: an empty one gives an empty
        // folder, and "DriveLetter" is not consulted.
        CWString strFolder = info.HasProperty(u"DrivePath") ? info.GetString(u"DrivePath")
                                                            : info.GetString(u"DriveLetter");
        m_folder = fs::path(strFolder.ToUtf8());
        m_strPlaylistBase = info.GetString(u"PlaylistBasePath").View();
        return true;
    }

    // The file for a device path ("\" between components, from the device's root); empty for a
    // path that would leave the device's folder.
    fs::path DeviceToFilePath(const std::u16string& strDevicePath) const
    {
        fs::path file = m_folder;
        size_t nStart = 0;
        while (nStart <= strDevicePath.size()) {
            // Without a further separator the part runs to the end, and the next start lies past
            // the size, which ends the loop. For the folder /media/p, "\Music\a.mp3" gives an
            // empty part, which is skipped, then /media/p/Music/a.mp3.
            const size_t nEnd = std::min(strDevicePath.find(u'\\', nStart), strDevicePath.size());
            const std::u16string strPart = strDevicePath.substr(nStart, nEnd - nStart);
            nStart = nEnd + 1;
            if (strPart.empty())
                continue;
            // ".." would climb out of the folder, and a "/" is a separator on this file system:
            // appending a part that begins with one would replace the whole path.
            if (strPart == u"." || strPart == u".." || strPart.find(u'/') != std::u16string::npos)
                return {};
            file /= CWString(strPart).ToUtf8();
        }
        // A path of separators alone names the root and no file, so it comes back empty too.
        // WritePlaylist reads that as the device's root.
        return file == m_folder ? fs::path() : file;
    }

    // Sends only the first file of the list; the device path names its one target.
    int32_t Upload(const std::u16string& strDevicePath, IPortableDriveFiles* pFiles)
    {
        if (!pFiles || pFiles->GetCount() < 1 || m_folder.empty())
            return Fail(u"Nothing to send.");
        const fs::path target = DeviceToFilePath(strDevicePath);
        if (target.empty())
            return Fail(u"The device path is not inside the device.");
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        // DeviceToFilePath works on the text alone, so a link among the folders is noticed only
        // here, where the path is resolved.
        if (error || !IsInsideFolder(m_folder, target))
            return Fail(u"The device's folder cannot be written.");
        const fs::path source(CWString(pFiles->GetFilename(0)).ToUtf8());
        if (!CopyWithProgress(source, target))
            return Fail(u"The file could not be copied to the device.");
        // The entry now names the file on the device, so the caller learns from the list where the
        // copy went.
        pFiles->SetField(0, u"Filename", std::u16string(CWString::FromUtf8(target.string()).View()));
        return 0;
    }

    // Copies through a temporary name in the target's folder, reporting progress; a stopped or
    // failed copy leaves nothing behind, and the target appears only when complete. The kernel
    // copies the chunks (copy_file_range), falling back to read and write where it cannot.
    bool CopyWithProgress(const fs::path& source, const fs::path& target)
    {
        const int nIn = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (nIn < 0)
            return false;
        struct stat st {};
        // The partial file lies beside the target so that the rename stays on one file system,
        // where it swaps the name in a single step and replaces an older target.
        fs::path partial = target;
        partial += ".partial";
        const int nOut = ::fstat(nIn, &st) == 0
                             ? ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                             : -1;
        if (nOut < 0) {
            ::close(nIn);
            return false;
        }
        // The size is taken once: the copy moves this many bytes, even if the source grows
        // meanwhile. An empty source skips the loop and gives an empty target without a progress
        // report.
        const auto nTotal = static_cast<int64_t>(st.st_size);
        int64_t nDone = 0;
        bool bOk = true;
        std::vector<char> aBuffer;
        while (bOk && nDone < nTotal) {
            const auto nChunk = static_cast<size_t>(std::min<int64_t>(kCopyChunk, nTotal - nDone));
            // Null offsets make the kernel move both files' own positions, so the read and write
            // below carry on from the same place. A file of 2.5 MiB goes in chunks of 1, 1 and 0.5
            // MiB.
            ssize_t nCopied = ::copy_file_range(nIn, nullptr, nOut, nullptr, nChunk, 0);
            // These errors say that this pair of files cannot be copied in the kernel; any other
            // one ends the copy.
            if (nCopied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                aBuffer.resize(kCopyChunk);
                nCopied = ::read(nIn, aBuffer.data(), nChunk);
                // A short write counts as a failure, because the read position has already moved
                // past the bytes not written.
                if (nCopied > 0 && ::write(nOut, aBuffer.data(), static_cast<size_t>(nCopied)) != nCopied)
                    nCopied = -1;
            }
            // Zero means the source ended before its recorded size; going on would loop forever.
            if (nCopied <= 0) {
                bOk = false;
                break;
            }
            nDone += nCopied;
            int nStop = 0;
            if (m_pHost)
                m_pHost->ReportProgress(nDone, nTotal, &nStop);
            // A stop asked for after the last chunk still counts, and the finished copy is
            // discarded.
            bOk = nStop == 0 && !m_bAbort.load();
        }
        ::close(nIn);
        // The close stands first so that it runs whatever happened before; some file systems
        // report a failed write only then.
        bOk = ::close(nOut) == 0 && bOk && nDone == nTotal;
        std::error_code error;
        if (bOk)
            fs::rename(partial, target, error);
        if (!bOk || error) {
            fs::remove(partial, error);
            return false;
        }
        return true;
    }

    // An M3U file of the playlist in the playlist folder, its entries relative to that folder.
    int32_t WritePlaylist(const std::u16string& strName, IPortableDriveFiles* pFiles)
    {
        if (!pFiles || m_folder.empty())
            return Fail(u"Nothing to send.");
        std::u16string strFile = strName.empty() ? std::u16string(u"Playlist") : strName;
        for (char16_t& ch : strFile) {
            // A separator would turn the name into folders, so "Rock/Pop: 1" becomes "Rock_Pop_
            // 1".
            if (ch == u'/' || ch == u'\\' || ch == u':' || ch < 0x20)
                ch = u'_';
        }
        if (strFile == u"." || strFile == u"..")
            strFile = u"Playlist";
        const fs::path folder = DeviceToFilePath(m_strPlaylistBase);
        const fs::path target = (folder.empty() ? m_folder : folder) / (CWString(strFile).ToUtf8() + ".m3u");
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error || !IsInsideFolder(m_folder, target))
            return Fail(u"The device's folder cannot be written.");
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << "#EXTM3U\r\n";
        for (int i = 0; i < pFiles->GetCount(); ++i) {
            const fs::path file(CWString(pFiles->GetFilename(i)).ToUtf8());
            // Worked out from the text of both paths: from /media/p/Playlists, the file
            // /media/p/Music/a.mp3 becomes ../Music/a.mp3. Where no relative path exists, the full
            // one is written.
            const fs::path relative = file.lexically_relative(target.parent_path());
            out << (relative.empty() ? file : relative).generic_string() << "\r\n";
        }
        // Closed before the stream is tested, as buffered text may fail to reach the disk only at
        // this point.
        out.close();
        return out ? 0 : Fail(u"The playlist could not be written to the device.");
    }

    int32_t Delete(IPortableDriveFiles* pFiles, std::u16string* pstrError, int* pnError)
    {
        if (!pFiles)
            return kPortableDriveFail;
        int nFailed = 0;
        // Runs from the end because removing an entry moves the later ones down, which would skip
        // some in a forward loop.
        for (int i = pFiles->GetCount() - 1; i >= 0; --i) {
            const fs::path file(CWString(pFiles->GetFilename(i)).ToUtf8());
            std::error_code error;
            // Checked from left to right, so the file is touched only after the folder test has
            // passed. A file that is already gone also counts as failed, as remove then returns
            // false.
            if (m_folder.empty() || !IsInsideFolder(m_folder, file) || !fs::remove(file, error)) {
                // Failed files leave the list, so afterwards it holds exactly those that were
                // deleted.
                pFiles->RemoveFile(i);
                ++nFailed;
            }
        }
        if (nFailed == 0)
            return 0;
        m_strError = u"Some files could not be deleted from the device.";
        if (pstrError)
            *pstrError = m_strError;
        // Failures are told through this flag and the text; the call itself returns 0 even when no
        // file could be deleted.
        if (pnError)
            *pnError = 1;
        return 0;
    }

    // Returns the failure code so that a caller can store the text and leave in one statement.
    int32_t Fail(const char16_t* pszError)
    {
        m_strError = pszError;
        return kPortableDriveFail;
    }

    fs::path m_folder;
    std::u16string m_strPlaylistBase;
    // May be null, in which case a copy runs without progress reports and only Abort can stop it.
    IPortableDriveHost* m_pHost = nullptr;
    std::u16string m_strError;
    // Atomic so that Abort may be called from another thread while a copy or a listing runs.
    std::atomic<bool> m_bAbort{false};
};

} // namespace

HALVORA_MODULE_ENTRY IPortableDrive* CreatePortableDrive(IPortableDriveHost* pHost)
{
    return new CPortableDrive(pHost);
}
