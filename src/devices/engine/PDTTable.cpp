/*
 * Reads the device table from XML and finds the entry that describes a connected device. Load
 * keeps the entries in file order and builds name maps plus a lower-case copy of the names' bytes,
 * on which the loose search runs. ResolveName turns a device's names and USB IDs into a table
 * name, going from the surest match to the loosest; FindEntry then gives the entry for that name,
 * and LoadPDTInfo writes its values to the manager and its description. The name arrays run in
 * parallel by index, so whatever adds to one must add to the other.
 */
#include "devices/engine/PDTTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "core/NumberText.h"
#include "devices/engine/HHManager.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

namespace {

// The description values an entry may give, in the order they are applied.
constexpr const char16_t* kDescriptionKeys[] = {
    u"VendorName",
    u"InstallURL",
    u"SupportedFileTypes",
    u"SupportsAlbumArt",
    u"CoverArtTagRule",
    u"SaveCoverArtToFolderJPG",
    u"SaveCoverArtToFilename",
    u"RootBasePath",
    u"AudioBasePath",
    u"ImageBasePath",
    u"VideoBasePath",
    u"DataBasePath",
    u"PlaylistBasePath",
    u"PlaylistFormat",
    u"PlaylistPathRoot",
    u"PlaylistPathToken",
    u"DatabaseBasePath",
    u"UnsupportedDevice",
    u"MatchKeyExpression",
    u"ChangeKeyExpression",
    u"AlwaysPumpCOMMessages",
    u"SupportsFolders",
    u"ImageName",
    u"iPodProductIDs",
    u"VideoConversionProfile",
    u"ShowHiddenFolders",
    u"WMDMWriteOurOwnPlaylists",
};

CWStringArray SplitNames(const CWString& strNames)
{
    CWStringArray astrNames;
    astrNames.Split(strNames.View(), u";", false, ESplitEmpty::NoItemForEmptyText);
    return astrNames;
}

// Gives UTF-8 so that names can be compared as plain bytes. A valid UTF-8 text can't match
// starting in the middle of another character, so a byte match is also a text match.
std::string Lower(const CWString& strText)
{
    CWString strLower = strText;
    strLower.MakeLower();
    return strLower.ToUtf8();
}

// A missing child and an empty one both read as empty text; callers that must tell them apart use
// GetChild's result.
CWString EntryText(const SPDTEntry& entry, const char16_t* pszName)
{
    CWString strText;
    (void)entry.GetChild(pszName, strText);
    return strText;
}

// Removes a drive label ("Zen Player (E:)" -> "Zen Player"): from the character before the "("
// to the end.
bool StripDriveLabel(CWString& strName)
{
    const int nOpen = strName.Find(u'(');
    if (nOpen < 0 || strName.Find(u":)", nOpen) < 0)
        return false;
    strName = strName.Left(std::max(0, nOpen - 1));
    return true;
}

} // namespace

// Stores the lower-case span of the whole name, then one for each piece, so piece j is at
// nFirstText + 1 + j. Spans hold offsets, not pointers, because the byte string may move in memory
// while it grows.
void CPDTTable::AddNameParts(const CWString& strName)
{
    const auto AddText = [this](const CWString& strText) {
        const std::string strLower = Lower(strText);
        m_aLowerTexts.push_back(
            {static_cast<uint32_t>(m_strLowerBytes.size()), static_cast<uint32_t>(strLower.size())});
        m_strLowerBytes += strLower;
    };
    SNameParts parts;
    parts.nFirstText = static_cast<uint32_t>(m_aLowerTexts.size());
    AddText(strName);
    const CWStringArray astrPieces = SplitNames(strName);
    for (int i = 0; i < astrPieces.GetCount(); ++i) {
        parts.astrPieces.push_back(astrPieces[i]);
        parts.abPattern.push_back(IsWildcardPattern(astrPieces[i]));
        AddText(astrPieces[i]);
    }
    m_aNameParts.push_back(std::move(parts));
}

// Compares names without regard to case and takes the first match. On a miss the output is
// emptied, so no earlier value survives in it.
bool SPDTEntry::GetChild(const CWString& strName, CWString& strText) const
{
    for (const auto& [strChild, strValue] : aChildren) {
        if (strChild.CompareNoCase(strName.View()) == 0) {
            strText = strValue;
            return true;
        }
    }
    strText.Empty();
    return false;
}

CPDTTable::CPDTTable()
{
    Load(FindDataFile(u"PDT.xml"));
}

CPDTTable::CPDTTable(const CWString& strPath)
{
    Load(strPath);
}

void CPDTTable::Load(const CWString& strPath)
{
    CLogScope scope(eLogHandheld, u"CPDTTable::Load");
    // Everything is cleared before the file is opened, so a failed load leaves an empty table and
    // not the previous one. All these containers refer to each other by index and must be cleared
    // together.
    m_aEntries.clear();
    m_astrNames.RemoveAll();
    m_astrIgnored.RemoveAll();
    m_mapNames.RemoveAll();
    m_mapEntries.RemoveAll();
    m_aNameParts.clear();
    m_strLowerBytes.clear();
    m_aLowerTexts.clear();
    CXmlDocument document;
    if (strPath.IsEmpty() || !document.LoadFile(strPath) || !document.FindElement(u"PDT") || !document.EnterElement()) {
        scope.Log(u"No device table in '%s'", strPath);
        return;
    }
    while (document.FindElement(u"Device")) {
        SPDTEntry entry;
        if (document.EnterElement()) {
            while (document.FindElement()) {
                CWString strText;
                // Only the first child of a given name is kept; strText merely receives the value
                // found and is not used.
                if (!entry.GetChild(document.GetNodeName(), strText))
                    entry.aChildren.emplace_back(document.GetNodeName(), document.GetData());
            }
            (void)document.LeaveElement();
        }
        entry.astrNames = SplitNames(EntryText(entry, u"Name"));
        // An ignored entry is still stored and can still be found; its names are only listed in
        // m_astrIgnored as well.
        const bool bIgnored = ParseLeadingInt(EntryText(entry, u"IgnoreDevice").View()) != 0;
        const int nEntry = static_cast<int>(m_aEntries.size());
        for (int i = 0; i < entry.astrNames.GetCount(); ++i) {
            bool bNew = false;
            auto* pNode = m_mapNames.GetOrAdd(entry.astrNames[i], &bNew);
            // The count is taken before the name is added below, so it is the index this name is
            // about to get. A repeated name keeps its first index.
            if (bNew)
                pNode->m_value = m_astrNames.GetCount();
            // When several entries share a name, the first in the file owns it.
            if (!m_mapEntries.Find(entry.astrNames[i]))
                m_mapEntries.SetAt(entry.astrNames[i], nEntry);
            m_astrNames.Add(entry.astrNames[i]);
            // Runs once for each name added to m_astrNames, duplicates included, which keeps
            // m_aNameParts[i] in step with m_astrNames[i].
            AddNameParts(entry.astrNames[i]);
            if (bIgnored)
                m_astrIgnored.Add(entry.astrNames[i]);
        }
        m_aEntries.push_back(std::move(entry));
    }
    scope.Log(u"%d devices", static_cast<int>(m_aEntries.size()));
}

// Replaces strName with the table's text on a hit and leaves it alone on a miss. After the exact
// lookup, the names are tried in table order, each in both directions: with "Zen Player" in the
// table, "zen" is found inside the table name, while "My Zen Player 2" contains the table's piece.
// The first row that fits wins, even if a later one fits better.
bool CPDTTable::FindName(CWString& strName, bool bExactOnly) const
{
    if (const auto* pNode = m_mapNames.Find(strName)) {
        strName = m_astrNames[pNode->m_value];
        return true;
    }
    if (bExactOnly)
        return false;
    const std::string strLower = Lower(strName);
    // An empty text would be found inside the very first table name, so only the wildcard pieces
    // are tried for it.
    if (strLower.empty())
        return FindPattern(strName);
    // The name searched in every table name, and every piece in the name: the name's skip table
    // is made once, and each piece is tried only where its first byte occurs in the name.
    const std::boyer_moore_horspool_searcher inNames(strLower.begin(), strLower.end());
    // Each byte's places in the name: its first, and from each place the next of the same byte.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::array<size_t, 256> anFirst;
    anFirst.fill(kNone);
    std::vector<size_t> anNext(strLower.size(), kNone);
    // Going backwards makes each chain run from left to right. In "zen ze", z starts at 0, place 0
    // leads to 4, and 4 ends the chain.
    for (size_t i = strLower.size(); i-- > 0;) {
        const auto nByte = static_cast<unsigned char>(strLower[i]);
        anNext[i] = anFirst[nByte];
        anFirst[nByte] = i;
    }
    const auto HoldsPiece = [&](const char* pPiece, size_t nLength) {
        for (size_t nAt = anFirst[static_cast<unsigned char>(pPiece[0])]; nAt != kNone; nAt = anNext[nAt]) {
            // Places only grow along the chain, so once the piece runs past the end here it would
            // at each later place too.
            if (nAt + nLength > strLower.size())
                return false;
            // The second byte settles most misses without a call.
            if ((nLength < 2 || strLower[nAt + 1] == pPiece[1]) &&
                std::memcmp(strLower.data() + nAt, pPiece, nLength) == 0)
                return true;
        }
        return false;
    };
    const char* pBytes = m_strLowerBytes.data();
    for (size_t i = 0; i < m_aNameParts.size(); ++i) {
        const SNameParts& parts = m_aNameParts[i];
        const STextSpan name = m_aLowerTexts[parts.nFirstText];
        // The searcher refers to strLower's own bytes, so strLower must stay unchanged until the
        // loop ends. The length test spares a search that can't succeed.
        if (name.nLength >= strLower.size() && std::search(pBytes + name.nAt, pBytes + name.nAt + name.nLength,
                                                           inNames) != pBytes + name.nAt + name.nLength) {
            strName = m_astrNames[static_cast<int>(i)];
            return true;
        }
        for (size_t j = 0; j < parts.astrPieces.size(); ++j) {
            const STextSpan piece = m_aLowerTexts[parts.nFirstText + 1 + j];
            // HoldsPiece reads the piece's first byte, so an empty piece must be kept away from
            // it.
            if ((piece.nLength > 0 && HoldsPiece(pBytes + piece.nAt, piece.nLength)) ||
                (parts.abPattern[j] && MatchWildcardPattern(parts.astrPieces[j], strName))) {
                strName = parts.astrPieces[j];
                return true;
            }
        }
    }
    return false;
}

bool CPDTTable::FindPattern(CWString& strName) const
{
    for (const SNameParts& parts : m_aNameParts) {
        for (size_t j = 0; j < parts.astrPieces.size(); ++j) {
            if (parts.abPattern[j] && MatchWildcardPattern(parts.astrPieces[j], strName)) {
                strName = parts.astrPieces[j];
                return true;
            }
        }
    }
    return false;
}

bool CPDTTable::FindNameByVendorProduct(int nVendorID, int nProductID, CWString& strName) const
{
    // Unknown IDs, passed as zero or less, must not match an entry whose own ID parses to 0.
    if (nVendorID <= 0 || nProductID <= 0)
        return false;
    for (const SPDTEntry& entry : m_aEntries) {
        if (ParseLeadingInt(EntryText(entry, u"VendorID").View()) != nVendorID ||
            ParseLeadingInt(EntryText(entry, u"ProductID").View()) != nProductID)
            continue;
        strName = entry.astrNames.IsEmpty() ? CWString() : entry.astrNames[0];
        return true;
    }
    return false;
}

// Builds the key from the IDs in four-digit lower-case hex: 4660 and 22 give
// "usb\vid_1234&pid_0016\".
bool CPDTTable::FindNameByHardwareKey(int nVendorID, int nProductID, CWString& strName) const
{
    if (nVendorID <= 0 || nProductID <= 0)
        return false;
    // The device's own key, as a USB device is named in hardware keys; one connected device
    // never lends its name to another.
    const CWString strKey = CWString::FormatNew(u"usb\\vid_%04x&pid_%04x\\", nVendorID, nProductID);
    return MatchHardwareKey(strKey, u"usb\\", strName) || MatchHardwareKey(strKey, u"1394\\", strName);
}

// Takes the part between the prefix and the next backslash, or the end, and compares it with each
// entry's DeviceID: "usb\vid_1234&pid_0016\" gives "vid_1234&pid_0016". The key is lowered but the
// prefix is not, so the prefix must be passed in lower case.
bool CPDTTable::MatchHardwareKey(const CWString& strKey, const CWString& strPrefix, CWString& strName) const
{
    CWString strLower = strKey;
    strLower.MakeLower();
    const int nPrefix = strLower.Find(strPrefix.View());
    if (nPrefix < 0)
        return false;
    const int nFrom = nPrefix + strPrefix.GetLength();
    const int nEnd = strLower.Find(u'\\', nFrom);
    const CWString strID = nEnd < 0 ? strLower.MidFrom(nFrom) : strLower.Mid(nFrom, nEnd - nFrom);
    // Without this check an empty ID would equal the empty text read from the first entry that has
    // no DeviceID.
    if (strID.IsEmpty())
        return false;
    for (const SPDTEntry& entry : m_aEntries) {
        if (EntryText(entry, u"DeviceID").CompareNoCase(strID.View()) == 0) {
            strName = entry.astrNames.IsEmpty() ? CWString() : entry.astrNames[0];
            return true;
        }
    }
    return false;
}

// Tries the vendor and product IDs, then the primary name exactly, then that name without its
// drive label, then the hardware key, and last the fallback name loosely. The loose search comes
// last because a short text can hit an unrelated name. strTableName is empty when nothing fits.
bool CPDTTable::ResolveName(const CWString& strDeviceName, int nVendorID, int nProductID,
                            const CWString& strDisplayName, CWString& strTableName) const
{
    CWString strPrimary = strDeviceName;
    CWString strFallback = strDisplayName;
    if (FindNameByVendorProduct(nVendorID, nProductID, strTableName)) {
        if (strTableName != kPDTUseDisplayName)
            return true;
        // The IDs are known, but the entry defers to the display name: that becomes the name to
        // match exactly, and the marker itself is looked up if it fails.
        strPrimary = strDisplayName;
        strFallback = kPDTUseDisplayName;
    }
    strTableName = strPrimary;
    if (FindName(strTableName, true))
        return true;
    // The second lookup runs only if a label was really removed, as the unchanged name has just
    // failed.
    if (StripDriveLabel(strTableName) && FindName(strTableName, true))
        return true;
    // Stripping may have shortened the text, so it is set again before the next step.
    strTableName = strPrimary;
    if (FindNameByHardwareKey(nVendorID, nProductID, strTableName))
        return true;
    strTableName = strFallback;
    if (FindName(strTableName, false))
        return true;
    strTableName.Empty();
    return false;
}

// The pointer leads into the table's own vector and is valid only until the next Load or the
// table's end.
const SPDTEntry* CPDTTable::FindEntry(const CWString& strTableName) const
{
    const auto* pNode = strTableName.IsEmpty() ? nullptr : m_mapEntries.Find(strTableName);
    return pNode ? &m_aEntries[static_cast<size_t>(pNode->m_value)] : nullptr;
}

bool IsWildcardPattern(const CWString& strText)
{
    return strText.Find(u'?') >= 0 || strText.Find(u'*') >= 0;
}

bool MatchWildcardPattern(const CWString& strPattern, const CWString& strText)
{
    CWString strLowerPattern = strPattern;
    CWString strLowerText = strText;
    strLowerPattern.MakeLower();
    strLowerText.MakeLower();
    if (strLowerPattern.Find(u'*') < 0 && strLowerPattern.GetLength() != strLowerText.GetLength())
        return false;
    for (int i = 0; i < strLowerText.GetLength(); ++i) {
        if (i >= strLowerPattern.GetLength())
            return false;
        if (strLowerPattern[i] != u'?' && strLowerPattern[i] != strLowerText[i])
            return false;
    }
    return true;
}

// Sets the device type even when the table has no entry, so the manager gets a type in each case;
// the rest needs an entry. The values under bApplyFirstUse overwrite settings, so they are applied
// only when the caller asks for it.
void LoadPDTInfo(const CPDTTable& table, const CWString& strTableName, CHHManager& manager, bool bApplyFirstUse)
{
    const SPDTEntry* pEntry = table.FindEntry(strTableName);
    CHHDeviceDescription& description = manager.GetDescription();
    int nType = kHHDeviceUnknown;
    CWString strPlugin;
    if (pEntry) {
        const CWString strType = EntryText(*pEntry, u"Type");
        if (strType.IsNotEmpty())
            nType = ParseLeadingInt(strType.View());
        strPlugin = EntryText(*pEntry, u"PluginName");
        if (bApplyFirstUse) {
            if (const CWString strName = EntryText(*pEntry, u"DisplayName"); strName.IsNotEmpty())
                manager.SetDisplayableName(strName, true);
            if (const CWString strUse = EntryText(*pEntry, u"UseWMDM"); strUse.IsNotEmpty())
                description.SetInt(u"UseWMDM", strUse == u"0" ? 0 : 1);
            if (const CWString strMode = EntryText(*pEntry, u"ImageConversionMode"); strMode.IsNotEmpty())
                manager.SetDeviceSettingInt(u"Conversion - Image Conversion Mode", ParseLeadingInt(strMode.View()));
            if (const CWString strMode = EntryText(*pEntry, u"VideoConversionMode"); strMode.IsNotEmpty())
                manager.SetDeviceSettingInt(u"Conversion - Video Conversion Mode", ParseLeadingInt(strMode.View()));
        }
        // Here only "1" switches the value on, while for UseWMDM above everything but "0" does:
        // "yes" gives 0 here and 1 there.
        if (const CWString strCamera = EntryText(*pEntry, u"TreatAsACamera"); strCamera.IsNotEmpty())
            description.SetInt(u"TreatAsACamera", strCamera == u"1" ? 1 : 0);
    }
    // A device that only a plug-in serves says so in its own description.
    if (nType == kHHDeviceUnknown && description.GetString(u"PluginName").IsNotEmpty()) {
        // Applies only while the type is still unknown, so a type from the table wins. PluginName
        // is not among the copied keys, so the table does not overwrite the description's own.
        nType = kHHDevicePlugin;
        strPlugin = description.GetString(u"PluginName");
    }
    (void)manager.SetDeviceType(nType, strPlugin);
    if (!pEntry)
        return;
    for (const char16_t* pszKey : kDescriptionKeys) {
        CWString strText;
        // A child that is absent leaves the description's value as it was; one that is present but
        // empty replaces it with empty text.
        if (pEntry->GetChild(pszKey, strText))
            description.SetString(pszKey, strText);
    }
    // Must follow the loop, which may just have replaced the base paths.
    description.NormalizeBasePaths(true);
}
