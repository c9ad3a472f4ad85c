/*
 * Builds per-type settings objects from the association table, overlays the values kept in the
 * settings store, and writes changes back along two separate paths. Loading fills an object from
 * its table entry and then lets stored values replace the defaults. Saving writes the three
 * playback values, while applying compares the "Associate" flag with the desktop's present state
 * and registers or removes MIME types. Values are held as text in a map, so numbers are converted
 * on the way in and out. The store key, made from an entry's first extension, ties a detached copy
 * to its element in the array.
 */
#include "system/associations/FileTypeSettings.h"

#include <mutex>

#include "core/CoreHooks.h"
#include "core/WStringArray.h"
#include "system/associations/DesktopAssociations.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileName.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kPlaybackType[] = u"Playback Type";
constexpr char16_t kExecutable[] = u"External Program Executable";
constexpr char16_t kArguments[] = u"External Program Arguments";
const char16_t* const kStoredNames[] = {kPlaybackType, kExecutable, kArguments};

CWString Translated(const CWString& strText)
{
    return GetCoreHooks().pfnTranslate(strText);
}

// Lower-casing lets "JPG" and "jpg" share the key "File Types\jpg", so the key comparisons in
// SetType and GetSettingsForFile match whatever case the extension came in.
CWString KeyOfExtension(const CWString& strExtension)
{
    CWString strLower = strExtension;
    strLower.MakeLower();
    return u"File Types\\" + strLower;
}

// A type counts as associated as soon as one of its extensions is, so one claimed extension out of
// three still gives 1. LoadStored touches none of the values set here; it only adds the playback
// ones.
void FillFromEntry(CFileTypeSettings& type, const SFileTypeEntry& entry, const CAssociationCheck& check)
{
    type.SetString(u"Name", entry.m_strDescription);
    type.SetString(u"Extensions", entry.m_aExtensions.Join(u";"));
    bool bAssociated = false;
    for (const CWString& strExtension : entry.m_aExtensions)
        bAssociated = bAssociated || check.IsExtensionAssociated(strExtension);
    type.SetInt(u"Associate", bAssociated ? 1 : 0);
    type.LoadStored();
}

} // namespace

CWString GetPlaybackMethodName(int nMethod)
{
    static const char16_t* const kNames[] = {
        u"Automatic",
        u"Vantrel audio engine (using input plug-in)",
        u"Vantrel audio engine (using DirectShow filter)",
        u"Vantrel video engine (using DirectShow filters)",
        u"Quicktime engine",
        u"Windows Media Player engine",
        u"RealPlayer engine",
        u"External Program (default)",
        u"External Program (custom)",
    };
    // The id indexes the table directly, so this bound and the nine names must change together; -1
    // or 9 gives an empty text.
    if (nMethod < 0 || nMethod > 8)
        return CWString();
    return Translated(kNames[nMethod]);
}

CFileTypeSettings::CFileTypeSettings(CWString strKey, int nMediaType)
    : m_strKey(std::move(strKey)), m_nMediaType(nMediaType)
{
}

CWString CFileTypeSettings::GetString(const CWString& strName) const
{
    auto it = m_mapValues.find(std::u16string(strName.View()));
    return it == m_mapValues.end() ? CWString() : it->second;
}

// A value that is missing and one that does not parse as a number both give nDefault.
int CFileTypeSettings::GetInt(const CWString& strName, int nDefault) const
{
    auto it = m_mapValues.find(std::u16string(strName.View()));
    if (it == m_mapValues.end())
        return nDefault;
    std::optional<int64_t> nValue = ParseSettingNumber(it->second);
    return nValue ? static_cast<int>(*nValue) : nDefault;
}

void CFileTypeSettings::SetString(const CWString& strName, const CWString& strValue)
{
    m_mapValues[std::u16string(strName.View())] = strValue;
}

// Numbers go through SetString so that the map holds text alone and LoadStored, SaveStored and
// CopyValuesFrom need no second container.
void CFileTypeSettings::SetInt(const CWString& strName, int nValue)
{
    CWString strValue;
    strValue.SetInt(nValue);
    SetString(strName, strValue);
}

CWString CFileTypeSettings::GetGroupName(int nFlags) const
{
    static const char16_t* const kGroups[] = {u"Audio", u"Image", u"Video", u"Data", u"Playlists", u"Other"};
    // Media types count from 1: type 1 reads kGroups[0], "Audio", and type 3 reads kGroups[2],
    // "Video". Type 0, given to files without a table entry, falls to "Other". kMediaTypeCount
    // must not exceed the six names.
    const CWString strGroup = (m_nMediaType >= 1 && m_nMediaType <= kMediaTypeCount) ? kGroups[m_nMediaType - 1]
                                                                                     : u"Other";
    return (nFlags & 1) ? Translated(strGroup) : strGroup;
}

CWString CFileTypeSettings::GetPlaybackMethodText() const
{
    return GetPlaybackMethodName(GetInt(kPlaybackType, 0));
}

// Ids 4 to 6 have names in GetPlaybackMethodName but end in the default branch, so no type may use
// them.
bool CFileTypeSettings::IsPlaybackMethodAllowed(int nMethod) const
{
    switch (nMethod) {
    case 0:
    case 7:
    case 8:
        return true;
    case 1:
    case 2:
        return m_nMediaType == 1;
    case 3:
        return m_nMediaType == 3;
    default:
        return false;
    }
}

void CFileTypeSettings::LoadStored()
{
    CSettingsKey key;
    if (!OpenSettingsKey(m_strKey, key))
        return;
    // The present value is passed as the fallback of each read, so a value absent from the store
    // keeps what the object already had.
    SetInt(kPlaybackType, key.ReadInt(kPlaybackType, GetInt(kPlaybackType, 0)));
    SetString(kExecutable, key.ReadString(kExecutable, GetString(kExecutable)));
    SetString(kArguments, key.ReadString(kArguments, GetString(kArguments)));
}

bool CFileTypeSettings::SaveStored() const
{
    CSettingsKey key;
    if (!OpenSettingsKey(m_strKey, key, kSettingsCreate))
        return false;
    bool bOk = key.WriteInt(kPlaybackType, GetInt(kPlaybackType, 0));
    // The write stands before bOk in the expression because && would otherwise skip it: after one
    // failure the remaining values and the flush are still attempted.
    bOk = key.WriteString(kExecutable, GetString(kExecutable)) && bOk;
    bOk = key.WriteString(kArguments, GetString(kArguments)) && bOk;
    return key.Flush() && bOk;
}

// Clearing destroys the old objects, so pointers obtained from GetAt do not survive a reload, and
// types added with AddType are dropped too.
void CFileTypeSettingsArray::Load()
{
    m_aTypes.clear();
    auto spTable = GetFileAssociationTable();
    const CAssociationCheck check;
    for (const SFileTypeEntry& entry : spTable->GetEntries()) {
        // The first extension names the key, so each table entry must have at least one.
        auto spType = std::make_unique<CFileTypeSettings>(KeyOfExtension(entry.m_aExtensions[0]), entry.m_nMediaType);
        FillFromEntry(*spType, entry, check);
        m_aTypes.push_back(std::move(spType));
    }
}

CFileTypeSettings* CFileTypeSettingsArray::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_aTypes[nIndex].get();
}

// Matching goes by key rather than by address, which lets an edited copy from GetSettingsForFile
// find its element. Passing an element of the array itself skips that element, and a key that
// matches nothing changes nothing. The store is not written until Save.
void CFileTypeSettingsArray::SetType(const CFileTypeSettings* pType)
{
    if (!pType)
        return;
    for (const auto& spType : m_aTypes) {
        if (spType.get() != pType && spType->GetKey() == pType->GetKey())
            spType->CopyValuesFrom(*pType);
    }
}

bool CFileTypeSettingsArray::Save() const
{
    bool bOk = true;
    for (const auto& spType : m_aTypes)
        bOk = spType->SaveStored() && bOk;
    return bOk;
}

bool CFileTypeSettingsArray::Apply() const
{
    bool bOk = true;
    // The registrations below belong to one batch that FinishFileAssociationChanges closes, so the
    // loop leaves a type with continue and must not return early.
    BeginFileAssociationChanges();
    auto spTable = GetFileAssociationTable();
    const CAssociationCheck check;
    for (const auto& spType : m_aTypes) {
        // The joined list is cut at the first ";" to get a lookup extension: "jpg;jpeg" gives
        // "jpg". Types the table does not know are passed over.
        const SFileTypeEntry* pEntry = spTable->FindEntryOfExtension(
            spType->GetString(u"Extensions").SpanExcluding(u";"));
        if (!pEntry)
            continue;
        const bool bWanted = spType->GetInt(u"Associate", 0) != 0;
        bool bNow = false;
        for (const CWString& strExtension : pEntry->m_aExtensions)
            bNow = bNow || check.IsExtensionAssociated(strExtension);
        // bNow uses the same one-is-enough rule as FillFromEntry, so a flag nobody edited normally
        // equals it and causes no registration.
        if (bWanted == bNow)
            continue;
        for (const CWString& strMime : pEntry->m_aMimeTypes)
            bOk = RegisterProtocolHandlers(strMime, bWanted) && bOk;
    }
    // Finishing comes first in the expression so that the batch is closed even after a failed
    // registration.
    return FinishFileAssociationChanges() && bOk;
}

// The result is detached from the array; edits to it reach the array through SetType.
std::unique_ptr<CFileTypeSettings> CFileTypeSettingsArray::GetSettingsForFile(const CWString& strPackedName) const
{
    const CWString strType = CFileName(strPackedName).GetFileType();
    if (strType.IsEmpty())
        return nullptr;
    auto spTable = GetFileAssociationTable();
    const SFileTypeEntry* pEntry = spTable->FindEntryOfExtension(strType);
    if (!pEntry) {
        // An extension outside the table gets media type 0, which leaves it in the group "Other"
        // with methods 0, 7 and 8, and its settings are kept under its own extension.
        auto spType = std::make_unique<CFileTypeSettings>(KeyOfExtension(strType), 0);
        spType->SetString(u"Extensions", strType);
        spType->LoadStored();
        return spType;
    }
    auto spType = std::make_unique<CFileTypeSettings>(KeyOfExtension(pEntry->m_aExtensions[0]), pEntry->m_nMediaType);
    // Values in the array win over the store, so edits not yet saved are seen here.
    for (const auto& spOwn : m_aTypes) {
        if (spOwn->GetKey() == spType->GetKey()) {
            spType->CopyValuesFrom(*spOwn);
            return spType;
        }
    }
    FillFromEntry(*spType, *pEntry, CAssociationCheck());
    return spType;
}

CFileTypeSettingsArray* GetFileTypeSettingsArray()
{
    static CFileTypeSettingsArray s_array;
    static std::once_flag s_loaded;
    // Load runs on the first call alone; later calls return the same object without reading the
    // table or the store again.
    std::call_once(s_loaded, [] { s_array.Load(); });
    return &s_array;
}
