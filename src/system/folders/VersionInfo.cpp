/*
 * Answers version queries for the running program alone, from version numbers fixed at build time.
 * Load compares the given path with the program's own and sets the flag that the other queries
 * check first, so it must succeed before they give anything.
 */
#include "system/folders/VersionInfo.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "core/NumberText.h"
#include "system/folders/ProcessInfo.h"

namespace {

// The language and code page of our block: US English, Unicode.
const char16_t* const kTranslation = u"040904b0";

std::string RealPath(const CWString& strPath)
{
    char szResolved[PATH_MAX];
    // Resolving links and relative parts lets different spellings of one file compare equal.
    if (!realpath(strPath.ToUtf8().c_str(), szResolved))
        return std::string();
    return szResolved;
}

} // namespace

uint64_t CVersionInfo::GetOwnVersion()
{
    return (static_cast<uint64_t>(HALVORA_VERSION_MAJOR) << 48) | (static_cast<uint64_t>(HALVORA_VERSION_MINOR) << 32) |
           (static_cast<uint64_t>(HALVORA_VERSION_PATCH) << 16) | static_cast<uint64_t>(HALVORA_VERSION_TWEAK);
}

bool CVersionInfo::Load(const CWString& strPath)
{
    // Cleared first, so a failed Load does not leave an earlier success standing.
    m_bLoaded = false;
    std::string strWanted = RealPath(strPath);
    // Two paths that cannot be resolved would both be empty and compare equal.
    if (strWanted.empty())
        return false;
    m_bLoaded = strWanted == RealPath(CProcessInfo::Instance().GetProgramPath());
    return m_bLoaded;
}

CWString CVersionInfo::GetFileVersion() const
{
    if (!m_bLoaded)
        return CWString();
    const uint64_t nVersion = GetOwnVersion();
    return CWString::FormatNew(u"%d.%d.%d.%d", static_cast<int>(nVersion >> 48),
                               static_cast<int>((nVersion >> 32) & 0xFFFF), static_cast<int>((nVersion >> 16) & 0xFFFF),
                               static_cast<int>(nVersion & 0xFFFF));
}

uint64_t CVersionInfo::GetProductVersion() const
{
    return m_bLoaded ? GetOwnVersion() : 0;
}

CWString CVersionInfo::GetString(const CWString& strName) const
{
    if (!m_bLoaded)
        return CWString();
    // The name carries "%04x%04x" for the block's first language and code page: ours.
    CWString strKey = strName;
    // "\StringFileInfo\%04x%04x\ProductName" becomes "\StringFileInfo\040904b0\ProductName", and
    // cutting the prefix leaves "ProductName". Another language block fails the prefix test.
    strKey.Replace(u"%04x%04x", kTranslation);
    const CWString strPrefix = CWString(u"\\StringFileInfo\\") + kTranslation + u"\\";
    if (!strKey.StartsWith(strPrefix.View(), ECase::Insensitive))
        return CWString();
    CWString strValue = strKey.MidFrom(strPrefix.GetLength());
    if (strValue.CompareNoCase(u"ProductVersion") == 0 || strValue.CompareNoCase(u"FileVersion") == 0)
        return GetFileVersion();
    if (strValue.CompareNoCase(u"ProductName") == 0)
        return u"Halvora";
    return CWString();
}
