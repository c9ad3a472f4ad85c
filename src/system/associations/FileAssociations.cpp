#include "system/associations/FileAssociations.h"

#include <mutex>

#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kVersion = 1;
const char16_t* const kDescriptionTypes[kMediaTypeCount] = {u"Audio", u"Image",    u"Video",
                                                            u"Data",  u"Playlist", u"Unknown"};

std::u16string LowerKey(const CWString& str)
{
    CWString strLower = str;
    strLower.Trim();
    strLower.MakeLower();
    return std::u16string(strLower.View());
}

CWStringArray SplitList(const CWString& strText)
{
    CWStringArray a;
    a.Split(strText, u";", true, ESplitEmpty::DropAll);
    return a;
}

} // namespace

CWString SFileTypeEntry::GetEntryText() const
{
    return m_strDescription + u" (" + m_aExtensions.Join(u",") + u")";
}

CWString GetDescriptionTypeName(int nMediaType)
{
    if (nMediaType < 1 || nMediaType > kMediaTypeCount)
        return u"Unknown";
    return kDescriptionTypes[nMediaType - 1];
}

void CFileAssociationTable::Clear()
{
    m_aEntries.clear();
    m_mapExtensionToEntry.clear();
    m_aDXTypes.RemoveAll();
    m_aQTTypes.RemoveAll();
    m_aDefaultAssocFileTypes.RemoveAll();
    m_aDefaultFileTypes.RemoveAll();
    m_strError.Empty();
}

bool CFileAssociationTable::Fail(const CWString& strError)
{
    Clear();
    m_strError = strError;
    return false;
}

bool CFileAssociationTable::LoadFile(const CWString& strPath)
{
    if (strPath.IsEmpty() || !FileExists(strPath))
        return Fail(u"File associations not found: '" + strPath + u"'");
    CXmlDocument doc;
    if (!doc.LoadFile(strPath))
        return Fail(u"File associations damaged: '" + strPath + u"'");
    return LoadText(doc.GetText());
}

bool CFileAssociationTable::LoadText(const CWString& strXml)
{
    Clear();
    CXmlDocument doc;
    if (!doc.Parse(strXml) || !doc.FindElement(u"/FileAssociations"))
        return Fail(u"File associations: not a file-association definition");
    CWString strVersion = doc.GetAttribute(u"version");
    strVersion.Trim();
    if (strVersion != u"1" && strVersion != u"1.0")
        return Fail(CWString::FormatNew(u"File associations: version '%s' is not %d", strVersion, kVersion));

    for (int nMediaType = 1; nMediaType <= kMediaTypeCount; ++nMediaType) {
        CXmlDocument::Pos posList = 0;
        if (doc.FindElement(u"/FileAssociations/DescriptionTypes/" + GetDescriptionTypeName(nMediaType)))
            posList = doc.GetPosition();
        for (CXmlDocument::Pos pos = posList ? doc.FindNextMatch(0, posList, u"Entry") : 0; pos != 0;
             pos = doc.FindNextMatch(pos, posList, u"Entry")) {
            SFileTypeEntry entry;
            entry.m_strDescription = doc.GetAttribute(u"Description");
            entry.m_aExtensions = SplitList(doc.GetAttribute(u"Extensions"));
            entry.m_aMimeTypes = SplitList(doc.GetAttribute(u"MimeTypes"));
            entry.m_nMediaType = nMediaType;
            if (entry.m_aExtensions.IsEmpty())
                continue;
            const int nIndex = static_cast<int>(m_aEntries.size());
            for (const CWString& strExtension : entry.m_aExtensions)
                m_mapExtensionToEntry.emplace(LowerKey(strExtension), nIndex);
            m_aEntries.push_back(std::move(entry));
        }
    }
    m_aDXTypes = SplitList(doc.FindElementData(u"/FileAssociations/DXTypes"));
    m_aQTTypes = SplitList(doc.FindElementData(u"/FileAssociations/QTTypes"));
    m_aDefaultAssocFileTypes = SplitList(doc.FindElementData(u"/FileAssociations/DefaultAssocFileTypes"));
    m_aDefaultFileTypes = SplitList(doc.FindElementData(u"/FileAssociations/DefaultFileTypes"));
    return true;
}

int CFileAssociationTable::IsFileTypeInList(int nList, const CWString& strType) const
{
    CWString strTrimmed = strType;
    strTrimmed.Trim();
    if (strTrimmed.IsEmpty())
        return 0;
    switch (nList) {
    case eAssociationListDX:
        return m_aDXTypes.ContainsNoCase(strTrimmed) ? 1 : 0;
    case eAssociationListQT:
        return m_aQTTypes.ContainsNoCase(strTrimmed) ? 1 : 0;
    default:
        return 0;
    }
}

const SFileTypeEntry* CFileAssociationTable::FindEntryOfExtension(const CWString& strExtension) const
{
    CWString strKey = strExtension;
    strKey.TrimLeftSet(u".");
    auto it = m_mapExtensionToEntry.find(LowerKey(strKey));
    return it == m_mapExtensionToEntry.end() ? nullptr : &m_aEntries[it->second];
}

int CFileAssociationTable::GetMediaTypeOfExtension(const CWString& strExtension) const
{
    const SFileTypeEntry* pEntry = FindEntryOfExtension(strExtension);
    return pEntry ? pEntry->m_nMediaType : 0;
}

CWString CFileAssociationTable::GetDescriptionType(const CWString& strExtension) const
{
    return GetDescriptionTypeName(GetMediaTypeOfExtension(strExtension));
}

CWString CFileAssociationTable::GetExtensionOfMimeType(const CWString& strMimeType) const
{
    CWString strMime = strMimeType;
    strMime.Trim();
    if (strMime.IsEmpty())
        return CWString();
    for (const SFileTypeEntry& entry : m_aEntries) {
        if (entry.m_aMimeTypes.ContainsNoCase(strMime))
            return entry.m_aExtensions.GetAtOrEmpty(0);
    }
    return CWString();
}

CWString CFileAssociationTable::GetMimeTypeOfFileType(const CWString& strType, const CWString& strDefault) const
{
    const SFileTypeEntry* pEntry = FindEntryOfExtension(strType);
    if (!pEntry || pEntry->m_aMimeTypes.IsEmpty())
        return strDefault;
    return pEntry->m_aMimeTypes[0];
}

CWStringArray CFileAssociationTable::GetEntriesOfMediaType(int nMediaType) const
{
    CWStringArray aEntries;
    for (const SFileTypeEntry& entry : m_aEntries) {
        if (entry.m_nMediaType == nMediaType)
            aEntries.Add(entry.GetEntryText());
    }
    return aEntries;
}

void CFileAssociationTable::GetMediaFileTypes(const CWString& strFilter, CWStringArray& aTypes) const
{
    aTypes.RemoveAll();
    for (const SFileTypeEntry& entry : m_aEntries) {
        if (entry.m_nMediaType == kMediaTypeCount)
            continue;
        if (strFilter.IsNotEmpty() && GetDescriptionTypeName(entry.m_nMediaType).CompareNoCase(strFilter) != 0)
            continue;
        aTypes.Append(entry.m_aExtensions);
    }
    aTypes.RemoveDuplicates();
}

CWStringArray CFileAssociationTable::GetPlayableFileTypes() const
{
    CWStringArray aAudio;
    CWStringArray aVideo;
    GetMediaFileTypes(u"Audio", aAudio);
    GetMediaFileTypes(u"Video", aVideo);
    aAudio.Append(aVideo);
    aAudio.RemoveDuplicates();
    return aAudio;
}

bool CFileAssociationTable::IsPlayableFileType(const CWString& strType) const
{
    const int nMediaType = GetMediaTypeOfExtension(strType);
    return nMediaType == 1 || nMediaType == 3;
}

namespace {

std::mutex s_mutexTable;
std::shared_ptr<const CFileAssociationTable> s_spTable;

} // namespace

std::shared_ptr<const CFileAssociationTable> GetFileAssociationTable()
{
    std::lock_guard<std::mutex> lock(s_mutexTable);
    if (!s_spTable) {
        auto spTable = std::make_shared<CFileAssociationTable>();
        (void)spTable->LoadFile(FindDataFile(u"FileAssociations.xml"));
        s_spTable = std::move(spTable);
    }
    return s_spTable;
}

void ReloadFileAssociationTable()
{
    std::lock_guard<std::mutex> lock(s_mutexTable);
    s_spTable.reset();
}

int IsFileTypeInAssociationList(int nList, const CWString& strType)
{
    return GetFileAssociationTable()->IsFileTypeInList(nList, strType);
}

CWString GetExtensionDescriptionType(const CWString& strExtension)
{
    return GetFileAssociationTable()->GetDescriptionType(strExtension);
}

CWString GetExtensionOfMimeType(const CWString& strMimeType)
{
    return GetFileAssociationTable()->GetExtensionOfMimeType(strMimeType);
}

CWString GetMimeTypeOfFileType(const CWString& strType, const CWString& strDefault)
{
    return GetFileAssociationTable()->GetMimeTypeOfFileType(strType, strDefault);
}

CWString GetDefaultFileType(int nIndex)
{
    return GetFileAssociationTable()->GetDefaultFileType(nIndex);
}

void GetMediaFileTypes(const CWString& strFilter, CWStringArray& aTypes)
{
    GetFileAssociationTable()->GetMediaFileTypes(strFilter, aTypes);
}

bool IsPlayableFileType(const CWString& strType)
{
    return GetFileAssociationTable()->IsPlayableFileType(strType);
}

void GetExtensionsOfEntry(const CWString& strEntry, CWStringArray& aExtensions)
{
    CWString strList = strEntry;
    const int nOpen = strEntry.Find(u" (");
    if (strEntry.CompareEnd(u")", ECase::Sensitive) == 0 && nOpen >= 0) {
        int nLastOpen = nOpen;
        for (int n = strEntry.Find(u" (", nOpen + 1); n >= 0; n = strEntry.Find(u" (", n + 1))
            nLastOpen = n;
        strList = strEntry.Mid(nLastOpen + 2, strEntry.GetLength() - nLastOpen - 3);
    }
    strList.ReplaceChar(u',', u';');
    aExtensions.Split(strList, u";", false, ESplitEmpty::DropAll);
}
