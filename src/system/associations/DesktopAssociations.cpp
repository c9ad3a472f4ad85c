#include "system/associations/DesktopAssociations.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "core/WStringArray.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileOps.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/folders/ProcessInfo.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kDefaultsSection[] = u"[Default Applications]";
constexpr char16_t kPreviousDefaultsKey[] = u"File Associations\\Previous Defaults";

// The parent of a folder given with a trailing '/', with its own trailing '/'.
CWString ParentFolder(const CWString& strFolder)
{
    CWString str = strFolder;
    str.TrimRightSet(u"/");
    const int nSlash = str.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : str.Left(nSlash + 1);
}

bool IsMimeChar(char16_t ch)
{
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))
        return true;
    return CWString(u"!#$&^_.+-").Find(ch) >= 0;
}

// The checked, lower-case MIME type for a MIME type or a protocol; empty when it is neither.
CWString NormaliseHandlerName(const CWString& strName)
{
    CWString str = strName;
    str.Trim();
    str.MakeLower();
    const int nSlash = str.Find(u'/');
    if (nSlash > 0 && str.Find(u"://") < 0) {
        if (nSlash == str.GetLength() - 1 || str.Find(u'/', nSlash + 1) >= 0)
            return CWString();
        for (int i = 0; i < str.GetLength(); ++i) {
            if (i != nSlash && !IsMimeChar(str[i]))
                return CWString();
        }
        return str;
    }
    if (str.CompareEnd(u"://", ECase::Sensitive) == 0)
        str = str.Left(str.GetLength() - 3);
    else if (str.CompareEnd(u":", ECase::Sensitive) == 0)
        str = str.Left(str.GetLength() - 1);
    if (str.IsEmpty() || str[0] < u'a' || str[0] > u'z')
        return CWString();
    for (int i = 0; i < str.GetLength(); ++i) {
        const char16_t ch = str[i];
        const bool bOk = (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' ||
                         ch == u'.';
        if (!bOk)
            return CWString();
    }
    return u"x-scheme-handler/" + str;
}

CWStringArray ReadLines(const CWString& strPath)
{
    CWStringArray aLines;
    if (!FileExists(strPath))
        return aLines;
    CWString strText = LoadTextFromFileOrUrl(strPath);
    strText.Remove(u'\r');
    aLines.Split(strText, u"\n", false, ESplitEmpty::Keep);
    if (!aLines.IsEmpty() && aLines.GetLastOrEmpty().IsEmpty())
        aLines.RemoveAt(aLines.GetCount() - 1);
    return aLines;
}

CWString JoinLines(const CWStringArray& aLines)
{
    CWString strText;
    for (const CWString& strLine : aLines)
        strText += strLine + u"\n";
    return strText;
}

bool IsSectionHeader(const CWString& strLine)
{
    CWString str = strLine;
    str.Trim();
    return str.StartsWith(u"[", ECase::Sensitive);
}

// An Exec= argument: always quoted, with the characters that quoting reserves escaped, then
// every backslash doubled for the desktop file's string escape; '%' doubled for field codes.
CWString QuoteExecArgument(const CWString& strArgument)
{
    CWString strQuoted = u"\"";
    for (int i = 0; i < strArgument.GetLength(); ++i) {
        const char16_t ch = strArgument[i];
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            strQuoted += u'\\';
        if (ch == u'%')
            strQuoted += u'%';
        strQuoted += ch;
    }
    strQuoted += u'"';
    strQuoted.Replace(u"\\", u"\\\\");
    return strQuoted;
}

bool IsOnPath(const char* pszProgram)
{
    const char* pszPath = std::getenv("PATH");
    std::string strPath = pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nStart = 0;
    while (nStart <= strPath.size()) {
        size_t nEnd = strPath.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPath.size();
        std::string strFolder = strPath.substr(nStart, nEnd - nStart);
        if (!strFolder.empty() && access((strFolder + "/" + pszProgram).c_str(), X_OK) == 0)
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

// mimeapps.list as lines, edited in place in its [Default Applications] section.
class CMimeAppsList {
public:
    explicit CMimeAppsList(CWStringArray aLines) : m_aLines(std::move(aLines)) {}
    const CWStringArray& GetLines() const { return m_aLines; }

    std::optional<CWString> GetDefault(const CWString& strType) const
    {
        const int nLine = FindKeyLine(strType);
        if (nLine < 0)
            return std::nullopt;
        CWString strValue = m_aLines[nLine].MidFrom(m_aLines[nLine].Find(u'=') + 1);
        strValue.Trim();
        return strValue;
    }

    void SetDefault(const CWString& strType, const CWString& strValue)
    {
        const CWString strLine = strType + u"=" + strValue;
        const int nLine = FindKeyLine(strType);
        if (nLine >= 0) {
            m_aLines[nLine] = strLine;
            return;
        }
        int nSection = FindSection();
        if (nSection < 0) {
            if (!m_aLines.IsEmpty() && m_aLines.GetLastOrEmpty().IsNotEmpty())
                m_aLines.Add(CWString());
            nSection = m_aLines.Add(kDefaultsSection);
        }
        int nInsert = nSection + 1;
        while (nInsert < m_aLines.GetCount() && !IsSectionHeader(m_aLines[nInsert]) && m_aLines[nInsert].IsNotEmpty())
            ++nInsert;
        m_aLines.InsertAt(nInsert, strLine);
    }

    void RemoveDefault(const CWString& strType)
    {
        const int nLine = FindKeyLine(strType);
        if (nLine >= 0)
            m_aLines.RemoveAt(nLine);
    }

private:
    int FindSection() const
    {
        for (int i = 0; i < m_aLines.GetCount(); ++i) {
            CWString str = m_aLines[i];
            str.Trim();
            if (str == kDefaultsSection)
                return i;
        }
        return -1;
    }

    int FindKeyLine(const CWString& strType) const
    {
        const int nSection = FindSection();
        if (nSection < 0)
            return -1;
        for (int i = nSection + 1; i < m_aLines.GetCount() && !IsSectionHeader(m_aLines[i]); ++i) {
            const int nEquals = m_aLines[i].Find(u'=');
            if (nEquals < 0)
                continue;
            CWString strKey = m_aLines[i].Left(nEquals);
            strKey.Trim();
            if (strKey.CompareNoCase(strType) == 0)
                return i;
        }
        return -1;
    }

    CWStringArray m_aLines;
};

bool IsOurDefault(const std::optional<CWString>& value)
{
    if (!value)
        return false;
    CWStringArray aIds;
    aIds.Split(*value, u";", true, ESplitEmpty::DropAll);
    return aIds.GetAtOrEmpty(0) == kDesktopFileName;
}

CWString DesktopFileText(const CWStringArray& aMimeTypes)
{
    CWString strText = u"[Desktop Entry]\nType=Application\nName=Halvora\n";
    strText += u"Exec=" + QuoteExecArgument(CProcessInfo::Instance().GetProgramPath()) + u" %U\n";
    strText += u"Terminal=false\nNoDisplay=false\n";
    strText += u"MimeType=" + aMimeTypes.Join(u";") + u";\n";
    return strText;
}

CWStringArray ReadDesktopMimeTypes(const CWString& strPath)
{
    CWStringArray aTypes;
    for (const CWString& strLine : ReadLines(strPath)) {
        if (strLine.StartsWith(u"MimeType=", ECase::Sensitive))
            aTypes.Split(strLine.MidFrom(9), u";", true, ESplitEmpty::DropAll);
    }
    return aTypes;
}

// One batch of changes: both files read at Begin, written at Finish.
struct SBatch {
    int m_nDepth = 0;
    CWStringArray m_aMimeTypes;
    std::optional<CMimeAppsList> m_mimeApps;
    bool m_bDesktopChanged = false;
    bool m_bMimeAppsChanged = false;
};

std::mutex s_mutex;
SBatch s_batch;

void BeginLocked()
{
    if (s_batch.m_nDepth++ > 0)
        return;
    s_batch.m_aMimeTypes = ReadDesktopMimeTypes(GetDesktopFilePath());
    s_batch.m_mimeApps.emplace(ReadLines(GetMimeAppsListPath()));
    s_batch.m_bDesktopChanged = false;
    s_batch.m_bMimeAppsChanged = false;
}

void NotifyDesktop()
{
    if (!IsOnPath("update-desktop-database"))
        return;
    const CWString strFolder = GetDesktopApplicationsFolder();
    if (strFolder.Find(u'"') >= 0)
        return;
    SRunProgram run;
    run.m_strProgram = u"update-desktop-database";
    run.m_strParameters = u"\"" + strFolder + u"\"";
    run.m_bWait = true;
    run.m_nTimeoutMs = 30000;
    (void)RunProgram(run);
}

bool FinishLocked()
{
    if (s_batch.m_nDepth == 0 || --s_batch.m_nDepth > 0)
        return true;
    bool bOk = true;
    if (s_batch.m_bDesktopChanged) {
        const CWString strPath = GetDesktopFilePath();
        if (s_batch.m_aMimeTypes.IsEmpty())
            bOk = (unlink(strPath.ToUtf8().c_str()) == 0 || !FileExists(strPath)) && bOk;
        else
            bOk = SaveTextFile(DesktopFileText(s_batch.m_aMimeTypes), strPath, eTextFileUtf8) && bOk;
    }
    if (s_batch.m_bMimeAppsChanged)
        bOk = SaveTextFile(JoinLines(s_batch.m_mimeApps->GetLines()), GetMimeAppsListPath(), eTextFileUtf8) && bOk;
    if (s_batch.m_bDesktopChanged)
        NotifyDesktop();
    s_batch.m_mimeApps.reset();
    return bOk;
}

void TakeDefault(const CWString& strType)
{
    CMimeAppsList& mimeApps = *s_batch.m_mimeApps;
    const std::optional<CWString> current = mimeApps.GetDefault(strType);
    if (IsOurDefault(current))
        return;
    CSettingsKey key;
    OpenSettingsKey(kPreviousDefaultsKey, key, kSettingsCreate);
    if (current && current->IsNotEmpty())
        key.WriteString(strType, *current);
    else
        key.DeleteValue(strType);
    mimeApps.SetDefault(strType, CWString(kDesktopFileName) + u";");
    s_batch.m_bMimeAppsChanged = true;
}

void GiveBackDefault(const CWString& strType)
{
    CMimeAppsList& mimeApps = *s_batch.m_mimeApps;
    CSettingsKey key;
    OpenSettingsKey(kPreviousDefaultsKey, key);
    const CWString strPrevious = key.ReadString(strType);
    key.DeleteValue(strType);
    if (!IsOurDefault(mimeApps.GetDefault(strType)))
        return;
    if (strPrevious.IsNotEmpty())
        mimeApps.SetDefault(strType, strPrevious);
    else
        mimeApps.RemoveDefault(strType);
    s_batch.m_bMimeAppsChanged = true;
}

} // namespace

CWString GetDesktopApplicationsFolder()
{
    const CWString strParent = ParentFolder(GetApplicationDataFolder());
    return strParent.IsEmpty() ? CWString() : strParent + u"applications/";
}

CWString GetDesktopFilePath()
{
    const CWString strFolder = GetDesktopApplicationsFolder();
    return strFolder.IsEmpty() ? CWString() : strFolder + kDesktopFileName;
}

CWString GetMimeAppsListPath()
{
    const CWString strParent = ParentFolder(GetSettingsFolder());
    return strParent.IsEmpty() ? CWString() : strParent + u"mimeapps.list";
}

void BeginFileAssociationChanges()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    BeginLocked();
}

bool RegisterProtocolHandlers(const CWString& strMimeTypeOrProtocol, bool bRegister)
{
    const CWString strType = NormaliseHandlerName(strMimeTypeOrProtocol);
    if (strType.IsEmpty())
        return false;
    std::lock_guard<std::mutex> lock(s_mutex);
    BeginLocked();
    const bool bListed = s_batch.m_aMimeTypes.ContainsNoCase(strType);
    if (bRegister && !bListed)
        s_batch.m_aMimeTypes.Add(strType);
    if (!bRegister && bListed)
        s_batch.m_aMimeTypes.RemoveValue(strType, ECase::Insensitive);
    s_batch.m_bDesktopChanged = s_batch.m_bDesktopChanged || bRegister != bListed;
    if (bRegister)
        TakeDefault(strType);
    else
        GiveBackDefault(strType);
    return FinishLocked();
}

bool FinishFileAssociationChanges()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return FinishLocked();
}

bool IsMimeTypeAssociated(const CWString& strMimeTypeOrProtocol)
{
    return CAssociationCheck().IsMimeTypeAssociated(strMimeTypeOrProtocol);
}

bool SetAssociatedExtensions(const CWStringArray& aExtensions)
{
    auto spTable = GetFileAssociationTable();
    const CAssociationCheck check;
    BeginFileAssociationChanges();
    bool bOk = true;
    for (const SFileTypeEntry& entry : spTable->GetEntries()) {
        bool bWanted = false;
        for (const CWString& strExtension : entry.m_aExtensions)
            bWanted = bWanted || aExtensions.ContainsNoCase(strExtension.View());
        for (const CWString& strMime : entry.m_aMimeTypes)
            if (bWanted || check.IsMimeTypeAssociated(strMime))
                bOk = RegisterProtocolHandlers(strMime, bWanted) && bOk;
    }
    return FinishFileAssociationChanges() && bOk;
}

bool IsExtensionAssociated(const CWString& strExtension)
{
    return CAssociationCheck().IsExtensionAssociated(strExtension);
}

CAssociationCheck::CAssociationCheck() : m_aMimeAppsLines(ReadLines(GetMimeAppsListPath()))
{
}

bool CAssociationCheck::IsMimeTypeAssociated(const CWString& strMimeTypeOrProtocol) const
{
    const CWString strType = NormaliseHandlerName(strMimeTypeOrProtocol);
    if (strType.IsEmpty())
        return false;
    return IsOurDefault(CMimeAppsList(m_aMimeAppsLines).GetDefault(strType));
}

bool CAssociationCheck::IsExtensionAssociated(const CWString& strExtension) const
{
    auto spTable = GetFileAssociationTable();
    const SFileTypeEntry* pEntry = spTable->FindEntryOfExtension(strExtension);
    if (!pEntry)
        return false;
    for (const CWString& strMime : pEntry->m_aMimeTypes) {
        if (IsMimeTypeAssociated(strMime))
            return true;
    }
    return false;
}
