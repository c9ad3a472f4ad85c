/*
 * Provides a named lock between threads and processes by holding flock on a file in the runtime
 * folder. Acquire drops any lock already held, turns the name into a file name and retries until
 * it gets the lock, the wake event is set or time runs out. Release gives it up.
 */
#include "system/threads/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/Clock.h"
#include "core/Crc64.h"
#include "platform/base/Time.h"
#include "platform/base/Wait.h"
#include "system/folders/Folders.h"

namespace {

constexpr DWORD kRetryMs = 20;
constexpr int kMaxCleanLength = 100;

bool IsPlainNameChar(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u' ' ||
           ch == u'-' || ch == u'_' || ch == u'(' || ch == u')' || ch == u'.';
}

bool IsWakeSet(HANDLE hWakeEvent)
{
    return hWakeEvent && WaitForSingleObject(hWakeEvent, 0) == WAIT_OBJECT_0;
}

} // namespace

CWString GetNamedMutexFileName(const CWString& strName)
{
    CWString strClean;
    const int nLength = std::min(strName.GetLength(), kMaxCleanLength);
    for (int i = 0; i < nLength; ++i) {
        const char16_t ch = strName[i];
        // Replacement and cutting can make names alike: "a/b" and "a_b" both become "a_b". The
        // checksum below covers the full original name and keeps them apart.
        strClean += IsPlainNameChar(ch) ? ch : u'_';
    }
    // A leading dot would hide the file or make "." and "..".
    if (strClean.IsNotEmpty() && strClean[0] == u'.')
        strClean.SetAt(0, u'_');
    const std::u16string_view sv = strName.View();
    const uint64_t nCrc = CCrc64Table::Shared().Compute(sv.data(), sv.size() * sizeof(char16_t));
    strClean.AppendFormat(u"-%08X%08X.lock", static_cast<unsigned>(nCrc >> 32), static_cast<unsigned>(nCrc));
    return strClean;
}

CNamedMutex::~CNamedMutex()
{
    Release();
}

int CNamedMutex::Acquire(const CWString& strName, int nTimeoutMs, HANDLE hWakeEvent)
{
    Release();
    const CWString strFolder = GetRuntimeFolder();
    if (strFolder.IsEmpty())
        return 0;
    const std::string strPath = (strFolder + GetNamedMutexFileName(strName)).ToUtf8();
    // Close-on-exec: a child program must not keep the lock alive after its holder dies.
    const int nFile = open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFile < 0)
        return 0;

    const uint64_t nStart = CClock::Get().GetTickCount64();
    for (;;) {
        // Each Acquire opens the file itself, and flock belongs to that opening, so two threads of
        // one process also exclude each other.
        if (flock(nFile, LOCK_EX | LOCK_NB) == 0) {
            m_nFile = nFile;
            return 1;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (IsWakeSet(hWakeEvent))
            break;
        // The first try comes before this test, so a time-out of 0 tries once; a negative one
        // waits without limit.
        if (nTimeoutMs >= 0 && CClock::Get().GetTickCount64() - nStart >= static_cast<uint64_t>(nTimeoutMs))
            break;
        // Real time: the holder is another thread or process, which no clock of ours moves.
        Sleep(kRetryMs);
    }
    close(nFile);
    return 0;
}

void CNamedMutex::Release()
{
    if (m_nFile < 0)
        return;
    // The file itself stays: deleting it could let a waiter lock the old file while a newcomer
    // locks a new one.
    flock(m_nFile, LOCK_UN);
    close(m_nFile);
    m_nFile = -1;
}
