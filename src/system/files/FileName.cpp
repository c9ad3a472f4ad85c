/*
 * Turns a name text into a path plus a list of named items, and writes the pair back as the
 * simplest text that can hold it. The constructors all go through ParsePackedName, which clears
 * both parts and tries the XML form before the plain one; GetPackedName picks the form again from
 * what is stored at that moment. The other getters work out the local path, disk file, type or
 * channel text from the path and items on each call, so they follow a later SetPath or SetItem.
 */
#include "system/files/FileName.h"

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>

#include <pugixml.hpp>
#include <sys/stat.h>

#include "core/TextCleanup.h"
#include "system/files/PathText.h"

namespace {

const std::u16string_view kPackedStart = u"<XMLFN";
const char16_t* const kFilenameItem = u"Filename";
const char16_t* const kFileTypeItem = u"FileType";
const char16_t* const kPostExtensionItem = u"PostExtensionData";
const char16_t* const kTVChannelItem = u"TVChannel";

// Where post-extension data starts: the first ";" after a "." in the file name, or -1.
int PostExtensionSemicolon(const CWString& strName)
{
    // Starting after the last slash keeps folder names out: in "/a.b;c/show.zks;5" the search
    // begins at "show" and finds the ";" before the 5. "dvd;/films/x" stays whole, since its
    // semicolon stands before the last slash.
    const int nStart = strName.ReverseFind(u'/') + 1;
    const int nDot = strName.Find(u'.', nStart);
    return nDot < 0 ? -1 : strName.Find(u';', nDot + 1);
}

} // namespace

CFileName::CFileName(const char16_t* pszName)
{
    ParsePackedName(pszName ? CWString(pszName) : CWString());
}

CFileName::CFileName(const CWString& strName)
{
    ParsePackedName(strName);
}

CFileName::CFileName(const CWString& strFolder, const CWString& strFileType, const CWString& strLocalPath)
{
    // Without a folder the local path is parsed alone, so it may itself be a packed name. The type
    // is set afterwards because parsing clears the items, and so it replaces a "FileType" that
    // came with the text.
    ParsePackedName(strFolder.IsEmpty() ? strLocalPath : CombinePath(strFolder, strLocalPath));
    if (strFileType.IsNotEmpty())
        SetItem(kFileTypeItem, strFileType);
}

void CFileName::ParsePackedName(const CWString& strName, int /*nMode*/)
{
    m_strPath.Empty();
    m_aItems.clear();
    // ParseXml stores nothing until the syntax, root and version have passed, so after a refusal
    // ParsePlain still starts from an empty path and no items.
    if (strName.StartsWith(kPackedStart, ECase::Insensitive) && ParseXml(strName))
        return;
    ParsePlain(strName);
}

void CFileName::ParsePlain(const CWString& strName)
{
    const int nSemicolon = PostExtensionSemicolon(strName);
    if (nSemicolon < 0) {
        m_strPath = strName;
        return;
    }
    m_strPath = strName.Left(nSemicolon);
    // "/tv/show.zks;" gives an item with an empty value, which lets GetPackedName write the ";"
    // back.
    SetItem(kPostExtensionItem, strName.MidFrom(nSemicolon + 1));
}

bool CFileName::ParseXml(const CWString& strName)
{
    pugi::xml_document document;
    const std::string strUtf8 = strName.ToUtf8();
    // Line ends are kept as written: a value may hold "\r".
    const unsigned int nOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
    // The parse_ws_pcdata_single option keeps a value made of blanks only, which the default
    // options would drop.
    if (!document.load_buffer(strUtf8.data(), strUtf8.size(), nOptions, pugi::encoding_utf8))
        return false;
    pugi::xml_node root = document.document_element();
    // The root name must match in case, though the caller's prefix test ignores it. "1.0" and
    // "1.7" pass; "10.0" fails because its first two characters are "10", and a missing attribute
    // reads as empty and fails too.
    if (std::string_view(root.name()) != "XMLFN" ||
        std::string_view(root.attribute("version").value()).substr(0, 2) != "1.")
        return false;
    // When a name occurs twice the last value wins. Items without a name are skipped, and a text
    // without "Filename" is still accepted with an empty path.
    for (pugi::xml_node item = root.child("Item"); item; item = item.next_sibling("Item")) {
        CWString strItemName = CWString::FromUtf8(item.attribute("Name").value());
        CWString strValue = CWString::FromUtf8(item.text().get());
        if (strItemName == kFilenameItem)
            m_strPath = strValue;
        else if (strItemName.IsNotEmpty())
            SetItem(strItemName, strValue);
    }
    return true;
}

// Takes the path and items as arguments instead of using the members, because GetTVChannel packs a
// changed path with a single item.
CWString CFileName::PackXml(const CWString& strPath, const std::vector<CItem>& aItems) const
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("XMLFN");
    root.append_attribute("version") = "1.0";
    auto appendItem = [&root](const CWString& strName, const CWString& strValue) {
        pugi::xml_node item = root.append_child("Item");
        item.append_attribute("Name") = strName.ToUtf8().c_str();
        item.text() = strValue.ToUtf8().c_str();
    };
    appendItem(kFilenameItem, strPath);
    for (const CItem& item : aItems)
        appendItem(item.first, item.second);
    std::ostringstream stream;
    // Raw output adds no line breaks or indents, and without a declaration the text begins with
    // "<XMLFN", the start that ParsePackedName looks for.
    document.save(stream, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return CWString::FromUtf8(stream.str());
}

CWString CFileName::GetPackedName() const
{
    if (m_aItems.empty())
        return m_strPath;
    // The path must not hold a post-extension semicolon of its own. Path "/a/x.mp3;1" with data
    // "5" would become "/a/x.mp3;1;5" and read back as "/a/x.mp3" with data "1;5", so it is packed
    // as XML.
    if (m_aItems.size() == 1 && m_aItems.front().first == kPostExtensionItem && PostExtensionSemicolon(m_strPath) < 0)
        return m_strPath + u";" + m_aItems.front().second;
    return PackXml(m_strPath, m_aItems);
}

CWString CFileName::GetLocalPath() const
{
    // Expanding a copy leaves m_strPath as written, so the packed name keeps its "(Install
    // Drive):" form.
    CWString strPath = m_strPath;
    if (!IsUrlText(strPath))
        (void)ExpandInstallDrive(strPath);
    return strPath;
}

CWString CFileName::GetDiskPath() const
{
    const CWString strPath = GetLocalPath();
    // A DVD entry ("<folder>VIDEO_TS.dvd;1") stands on disk as its VIDEO_TS.IFO.
    if (IsDVDPath(GetFileType()) && !IsDVDPath(strPath))
        return GetDVDIfoFilename(GetDVDPathFromFilename(GetPackedName()).GetFolder());
    if (!IsDVDPath(strPath))
        return strPath;
    // "dvd;/films/x" hands on "/films/x"; without a semicolon the folder is empty.
    const int nSeparator = strPath.Find(u';');
    return GetDVDIfoFilename(nSeparator < 0 ? CWString() : strPath.MidFrom(nSeparator + 1));
}

std::u16string_view CFileName::GetWrittenFileType() const
{
    // The item decides even when its value is empty. The returned view ends its use once the path
    // or the items change.
    if (const CWString* pType = FindItem(kFileTypeItem))
        return pType->View();
    if (IsDVDPath(m_strPath))
        return u"dvd";
    return GetPathExtension(m_strPath);
}

CWString CFileName::GetFileType(int /*nFlags*/) const
{
    CWString strType(GetWrittenFileType());
    strType.MakeLower();
    return strType;
}

bool CFileName::Exists() const
{
    const CWString strPath = GetLocalPath();
    // An address is never looked up on disk. stat follows links, so a link whose target is gone
    // counts as missing.
    if (strPath.IsEmpty() || IsUrlText(strPath))
        return false;
    struct stat st;
    return stat(strPath.ToUtf8().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void CFileName::SetItem(const CWString& strName, const CWString& strValue)
{
    // Replacing in place keeps the item's position and each name unique, so the first match in
    // FindItem is the only one.
    for (CItem& item : m_aItems) {
        if (item.first == strName) {
            item.second = strValue;
            return;
        }
    }
    m_aItems.emplace_back(strName, strValue);
}

void CFileName::SetItemInt(const CWString& strName, int nValue)
{
    SetItem(strName, CWString::FormatNew(u"%d", nValue));
}

void CFileName::RemoveItem(const CWString& strName)
{
    std::erase_if(m_aItems, [&strName](const CItem& item) { return item.first == strName; });
}

bool CFileName::HasItem(const CWString& strName) const
{
    return FindItem(strName) != nullptr;
}

// The pointer refers into m_aItems; adding or removing items can leave it dangling.
const CWString* CFileName::FindItem(std::u16string_view svName) const
{
    for (const CItem& item : m_aItems) {
        if (item.first.View() == svName)
            return &item.second;
    }
    return nullptr;
}

CWString CFileName::GetItem(const CWString& strName, const CWString& strDefault) const
{
    const CWString* pValue = FindItem(strName);
    return pValue ? *pValue : strDefault;
}

int CFileName::GetItemInt(const CWString& strName, int nDefault) const
{
    const CWString* pValue = FindItem(strName);
    if (!pValue)
        return nDefault;
    std::string strValue = pValue->ToUtf8();
    char* pEnd = nullptr;
    long nValue = std::strtol(strValue.c_str(), &pEnd, 10);
    // "12abc" gives 12, while "abc", an empty value and "3000000000" give the default.
    if (pEnd == strValue.c_str() || nValue < INT_MIN || nValue > INT_MAX)
        return nDefault;
    return static_cast<int>(nValue);
}

CWString CFileName::GetPostExtensionData() const
{
    return GetItem(kPostExtensionItem);
}

CWString CFileName::GetTVChannel() const
{
    const CWString strPath = MakeInstallDriveRelative(m_strPath);
    if (m_aItems.empty())
        return strPath;
    // Other items are dropped here: a path with data "5" and a "FileType" gives the path + ";5",
    // where GetPackedName would give XML.
    if (const CWString* pChannel = FindItem(kTVChannelItem))
        return PackXml(strPath, {CItem(kTVChannelItem, *pChannel)});
    const CWString strData = GetPostExtensionData();
    return strData.IsEmpty() ? strPath : strPath + u";" + strData;
}

CWString CFileName::GetHttpPath() const
{
    const std::u16string_view kRemote = u"d01o://";
    if (!m_strPath.StartsWith(kRemote, ECase::Insensitive))
        return m_strPath;
    return u"http://" + m_strPath.MidFrom(static_cast<int>(kRemote.size()));
}
