/*
 * Sends local files over one FTP connection, one at a time, and reports progress as status texts
 * through an optional callback. Connect has to succeed before PutFile does anything. PutFile
 * streams the file in blocks to a temporary name beside the target and renames it once every byte
 * has arrived; otherwise it deletes the temporary file. A cancel flag, when set, is looked at
 * before each block is read.
 */
#include "tools/sharing/transfer/FtpUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/FileDescriptor.h"
#include "core/TextFormat.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/FtpConnection.h"
#include "system/tools/Translation.h"

namespace {

// Large blocks keep the system calls few; each text point a block crosses still gets its text.
constexpr size_t kFtpBlockSize = 16 * static_cast<size_t>(kFtpProgressStep);
// The progress texts count in the 256-byte blocks of the transfer they describe.
constexpr int64_t kFtpTextBlock = 256;

CWString FileNameOf(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash < 0 ? strPath : strPath.MidFrom(nSlash + 1);
}

} // namespace

CWString MakeFtpTemporaryName(const CWString& strRemoteName)
{
    return strRemoteName + u".part";
}

CFtpUploader::CFtpUploader() = default;

CFtpUploader::~CFtpUploader() = default;

// The text is stored before the callback runs, because the callback itself receives only 0 and the
// user data.
void CFtpUploader::SetStatus(const CWString& strText)
{
    m_strStatus = strText;
    if (m_pfnCallback)
        m_pfnCallback(0, m_pUserData);
}

// Also returns 0 while a connection is held, so call Disconnect before connecting elsewhere.
int CFtpUploader::Connect(const CWString& strHost, const CWString& strUser, const CWString& strPassword, int nPort)
{
    if (m_spConnection)
        return 0;
    CWString strName = strHost;
    if (strName.StartsWith(u"ftp://", ECase::Insensitive))
        strName = strName.MidFrom(6);
    SetStatus(CWString::FormatNew(u"Connecting to %s", strName));
    // Kept local until it is open: after a failure m_spConnection is still null and Connect can be
    // called again.
    auto spConnection = std::make_unique<CFtpConnection>();
    if (!spConnection->Open(strName, nPort, strUser, strPassword)) {
        CLogScope scope(eLogGeneral, u"CFtpUploader::Connect");
        scope.Log(u"Failed: %s", CWString::FromUtf8(spConnection->GetLastError()));
        return 0;
    }
    m_spConnection = std::move(spConnection);
    return 1;
}

void CFtpUploader::Disconnect()
{
    if (m_spConnection)
        m_spConnection->Close();
    m_spConnection.reset();
}

int CFtpUploader::PutFile(const CWString& strLocalPath, const CWString& strRemoteName)
{
    if (!m_spConnection)
        return 0;
    const CWString strName = strRemoteName.IsEmpty() ? FileNameOf(strLocalPath) : strRemoteName;
    SetStatus(Translate(u"Opening..."));
    CFileDescriptor file(open(strLocalPath.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0)
        return 0;
    // The size is taken once, at the start. A file that grows or shrinks while it is read no
    // longer matches it and counts as failed below.
    const int64_t nSize = info.st_size;
    int64_t nNextText = kFtpProgressStep;
    // Gives the number of bytes read, 0 at the end of the file and -1 for a cancel or a read
    // error. A read interrupted by a signal is repeated, so it does not end the upload.
    const auto fnSource = [this, &file](char* pBuffer, size_t nMax) -> int64_t {
        if (m_pCancel && m_pCancel->load() != FALSE)
            return -1;
        for (;;) {
            const ssize_t nRead = read(file.Get(), pBuffer, nMax);
            if (nRead >= 0 || errno != EINTR)
                return nRead;
        }
    };
    const CWString strFormat = Translate(u"Uploading (%s of %s)");
    const CWString strTotal = FormatByteSize(nSize);
    const auto fnProgress = [&](int64_t nWritten) {
        // One call may pass several text points. If nWritten goes from 0 to 16 steps, the loop
        // sends fifteen texts, for steps 1 to 15; the point at step 16 has to be exceeded, so it
        // waits for a later call.
        while (nNextText < nWritten) {
            const int64_t nShown = std::min(nNextText + kFtpTextBlock, nWritten);
            nNextText += kFtpProgressStep;
            SetStatus(CWString::FormatNew(strFormat.GetString(), FormatByteSize(nShown), strTotal));
        }
    };
    const CWString strTemporary = MakeFtpTemporaryName(strName);
    int64_t nWritten = 0;
    const bool bStored = m_spConnection->Store(strTemporary, fnSource, kFtpBlockSize, fnProgress, nWritten);
    // A store that succeeded but sent fewer or more bytes than the file had is not taken as whole.
    const bool bWhole = bStored && nWritten == nSize;
    // The old remote file goes only once the new one is there whole.
    const bool bReplaced = bWhole && m_spConnection->Rename(strTemporary, strName);
    if (!bReplaced) {
        // The last error is logged before DeleteFile, which is a further request on the same
        // connection and could replace it.
        CLogScope scope(eLogGeneral, u"CFtpUploader::PutFile");
        scope.Log(u"Failed after %lld of %lld bytes: %s", static_cast<long long>(nWritten),
                  static_cast<long long>(nSize), CWString::FromUtf8(m_spConnection->GetLastError()));
        (void)m_spConnection->DeleteFile(strTemporary);
        SetStatus(Translate(u"Upload Failed"));
        return 0;
    }
    SetStatus(Translate(u"Upload Complete"));
    return 1;
}
