#include "library/media/TagWriteJournal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/FileDescriptor.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kJournalName[] = u"tagwrites.zrl";
constexpr char16_t kCopyMark[] = u".tag-";
// The random part mkstemps puts in place of "XXXXXX".
constexpr size_t kCopyRandomLength = 6;
// Longer than any path: the record is damaged.
constexpr uint32_t kMaxRecordBytes = 1 << 16;

// The entries open per journal, over every thread of the process.
std::mutex g_journalMutex;
std::map<std::string, int> g_mapOpenEntries;

bool IsCopyRandomChar(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
}

// The path the writer saves by: links resolved while the file is there.
CWString RealPath(const CWString& strPath)
{
    char* pszReal = ::realpath(strPath.ToUtf8().c_str(), nullptr);
    if (!pszReal)
        return strPath;
    CWString strReal = CWString::FromUtf8(pszReal);
    ::free(pszReal);
    return strReal;
}

// Removes the copies in the folder of the files named; regular files only, never a link.
void RemoveCopiesIn(const CWString& strFolder, const std::set<std::u16string>& setNames, int& nRemoved)
{
    for (const CWString& strCandidate : ListFolderFiles(strFolder, u"*")) {
        const CWString strOf = TagWriteCopyOf(GetPathFileName(strCandidate).View());
        if (strOf.IsEmpty() || !setNames.contains(std::u16string(strOf.View())))
            continue;
        struct stat st;
        const std::string strNative = strCandidate.ToUtf8();
        if (::lstat(strNative.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(strNative.c_str()) != 0)
            continue;
        LogLine(eLogDatabase, u"RemoveUnfinishedTagWriteCopies", u"Removed the copy of an unfinished tag write: %s",
                strCandidate);
        ++nRemoved;
    }
}

} // namespace

CTagWriteJournalEntry::CTagWriteJournalEntry(const CWString& strLibraryFolder, const CWString& strPath)
{
    if (strLibraryFolder.IsEmpty())
        return;
    const CWString strJournal = strLibraryFolder + kJournalName;
    const std::string strRecord = strPath.ToUtf8();
    const uint32_t nLength = static_cast<uint32_t>(strRecord.size());
    std::string strBytes(reinterpret_cast<const char*>(&nLength), sizeof nLength);
    strBytes += strRecord;
    std::lock_guard lock(g_journalMutex);
    // One write of a file opened for appending: records of other threads do not mix with it.
    // The page cache keeps it over a killed process, which is what the journal is for.
    const CFileDescriptor journal(::open(strJournal.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!journal.IsValid() || ::write(journal.Get(), strBytes.data(), strBytes.size()) != ssize_t(strBytes.size()))
        return;
    m_strJournal = strJournal;
    ++g_mapOpenEntries[m_strJournal.ToUtf8()];
}

CTagWriteJournalEntry::~CTagWriteJournalEntry()
{
    if (m_strJournal.IsEmpty())
        return;
    std::lock_guard lock(g_journalMutex);
    const std::string strJournal = m_strJournal.ToUtf8();
    if (--g_mapOpenEntries[strJournal] > 0)
        return;
    g_mapOpenEntries.erase(strJournal);
    (void)::unlink(strJournal.c_str());
}

std::vector<CWString> TakeTagWriteJournal(const CWString& strLibraryFolder)
{
    std::vector<CWString> aPaths;
    const std::string strJournal = (strLibraryFolder + kJournalName).ToUtf8();
    const CFileDescriptor journal(::open(strJournal.c_str(), O_RDONLY | O_CLOEXEC));
    if (!journal.IsValid())
        return aPaths;
    uint32_t nLength = 0;
    while (::read(journal.Get(), &nLength, sizeof nLength) == ssize_t(sizeof nLength) && nLength <= kMaxRecordBytes) {
        std::string strPath(nLength, '\0');
        if (::read(journal.Get(), strPath.data(), nLength) != ssize_t(nLength))
            break;
        aPaths.push_back(CWString::FromUtf8(strPath));
    }
    (void)::unlink(strJournal.c_str());
    return aPaths;
}

CWString TagWriteCopyOf(std::u16string_view svName)
{
    // ".<title>.tag-XXXXXX<extension>": the extension keeps its dot and has no other.
    const std::u16string_view svMark = kCopyMark;
    const size_t nMark = svName.rfind(svMark);
    if (svName.size() < 2 || svName[0] != u'.' || nMark == std::u16string_view::npos || nMark < 1 ||
        svName.size() < nMark + svMark.size() + kCopyRandomLength)
        return CWString();
    const std::u16string_view svRandom = svName.substr(nMark + svMark.size(), kCopyRandomLength);
    const std::u16string_view svExtension = svName.substr(nMark + svMark.size() + kCopyRandomLength);
    for (const char16_t ch : svRandom) {
        if (!IsCopyRandomChar(ch))
            return CWString();
    }
    if (!svExtension.empty() && (svExtension[0] != u'.' || svExtension.find(u'.', 1) != std::u16string_view::npos))
        return CWString();
    const std::u16string_view svTitle = svName.substr(1, nMark - 1);
    // A title without an extension has no dot the writer would have taken for one.
    if (svExtension.empty() && svTitle.find(u'.') != std::u16string_view::npos)
        return CWString();
    return CWString(svTitle) + CWString(svExtension);
}

int RemoveUnfinishedTagWriteCopies(const std::vector<CWString>& aPaths)
{
    // Each folder is read once, however many of its files are named.
    std::map<std::u16string, std::set<std::u16string>> mapFolders;
    for (const CWString& strPath : aPaths) {
        if (strPath.IsEmpty())
            continue;
        for (const CWString& strBeside : {strPath, RealPath(strPath)})
            mapFolders[std::u16string(GetPathFolder(strBeside).View())].emplace(GetPathFileName(strBeside).View());
    }
    int nRemoved = 0;
    for (const auto& [strFolder, setNames] : mapFolders)
        RemoveCopiesIn(CWString(strFolder), setNames, nRemoved);
    return nRemoved;
}
