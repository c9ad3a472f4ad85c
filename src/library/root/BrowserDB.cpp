#include "library/root/BrowserDB.h"

#include "library/storage/ContainerFile.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kTag[] = u"BSDB";
constexpr int kVersion = 1;

}  // namespace

CBrowserDB::CBrowserDB(HVDB* pDatabase) : m_pDatabase(pDatabase) {}

bool CBrowserDB::LoadFile(const CWString& strPath)
{
    CLogScope scope(eLogDatabase, u"CBrowserDB::LoadFile");
    m_bDirty = false;
    m_strUnreadFile.Empty();
    if (!FileExists(strPath))
        return true;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != kTag || stream.ReadInt() != kVersion)
            throw CFileException();
        const int32_t nCount = stream.ReadInt();
        if (nCount == 0)
            return true;
        scope.Log(u"Refused: %d schemes", nCount);
    } catch (const CFileException&) {
        scope.Log(u"Exception caught");
    }
    m_strUnreadFile = strPath;
    return false;
}

bool CBrowserDB::SaveFile(const CWString& strPath)
{
    CLogScope scope(eLogDatabase, u"CBrowserDB::SaveFile");
    if (m_strUnreadFile.IsNotEmpty() && m_strUnreadFile == strPath) {
        scope.Log(u"Kept: the file holds what could not be read");
        return false;
    }
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteString(kTag);
        stream.WriteInt(kVersion);
        stream.WriteInt(0);
        if (!stream.Commit())
            return false;
    } catch (const CFileException&) {
        scope.Log(u"Exception caught");
        return false;
    }
    m_bDirty = false;
    return true;
}
