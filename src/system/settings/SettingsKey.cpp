/*
 * Puts typed reads and writes on top of a registry store that the open keys share, and decides
 * when changes reach the file. Opening goes through GetSettingsRegistry, which keeps one registry
 * for the current settings folder, and takes a hive's store from it. Reads fetch a stored value
 * and convert it by type, falling back to the caller's default. Changes that succeed set
 * m_bWritten, and Flush, also run by Close and the destructor, saves the store only when that flag
 * is set. A live CSettingsWriteBatch holds that saving back until the last batch ends.
 */
#include "system/settings/SettingsKey.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>

#include "core/BlockCipher.h"
#include "core/Encoding.h"
#include "core/LittleEndian.h"
#include "core/NumberText.h"
#include "system/folders/Folders.h"

namespace {

// Guards the g_spRegistry pointer. Closing and ending a batch take the pointer under the lock but
// flush after releasing it, so other threads can open keys during the file write.
std::mutex g_registryMutex;
std::shared_ptr<CRegistry> g_spRegistry;
// Number of live batches over all threads; CSettingsKey::Flush leaves the file alone while it is
// above zero.
std::atomic<int> g_nWriteBatches{0};

// The text becomes little-endian UTF-16 bytes, is enciphered, then Base64-encoded so that it fits
// a text value. UnprotectText undoes these steps in reverse, so the two must change together.
std::optional<CWString> ProtectText(const CWString& strText, const CWString& strKey)
{
    CBlockCipher cipher;
    if (!cipher.SetKey(strKey.View()))
        return std::nullopt;
    const std::vector<uint8_t> abPlain = Utf16ToLEBytes(strText.View());
    auto enciphered = cipher.Encipher(abPlain.data(), abPlain.size());
    if (!enciphered)
        return std::nullopt;
    return EncodeBase64(enciphered.Value().data(), enciphered.Value().size());
}

std::optional<CWString> UnprotectText(const CWString& strStored, const CWString& strKey)
{
    CBlockCipher cipher;
    if (!cipher.SetKey(strKey.View()))
        return std::nullopt;
    auto bytes = DecodeBase64(strStored);
    if (!bytes)
        return std::nullopt;
    auto plain = cipher.Decipher(bytes.Value().data(), bytes.Value().size());
    // UTF-16 needs two bytes per unit, so an odd length cannot be a protected text. The empty
    // result makes ReadString return its default.
    if (!plain || plain.Value().size() % 2 != 0)
        return std::nullopt;
    const auto& abPlain = plain.Value();
    return CWString(std::u16string_view(Utf16FromLEBytes(abPlain.data(), abPlain.size())));
}

} // namespace

std::optional<int64_t> ParseSettingNumber(const CWString& strText)
{
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    std::string strDigits = strTrimmed.ToUtf8();
    // std::from_chars accepts a minus sign but not a plus, so a leading plus is removed first: "
    // +42 " gives 42.
    if (!strDigits.empty() && strDigits[0] == '+')
        strDigits.erase(0, 1);
    int64_t nValue = 0;
    const char* pEnd = strDigits.data() + strDigits.size();
    const auto result = std::from_chars(strDigits.data(), pEnd, nValue);
    // The whole text must be a number: "12x" stops at the x and is refused, and so is a value
    // beyond 64 bits.
    if (strDigits.empty() || result.ec != std::errc() || result.ptr != pEnd)
        return std::nullopt;
    return nValue;
}

// ---- The registry of the settings folder

std::shared_ptr<CRegistry> GetSettingsRegistry()
{
    // Every key open comes here: the folder is made with the registry, not at each open.
    const CWString strFolder = GetSettingsFolderPath();
    std::lock_guard lock(g_registryMutex);
    if (strFolder.IsEmpty()) {
        g_spRegistry.reset();
        return nullptr;
    }
    // A changed folder needs a new registry. The old one is flushed before it is replaced, because
    // its writes belong to the old folder's file.
    if (!g_spRegistry || g_spRegistry->GetFolder() != strFolder) {
        if (g_spRegistry)
            (void)g_spRegistry->Flush();
        g_spRegistry = std::make_shared<CRegistry>(GetSettingsFolder());
    }
    return g_spRegistry;
}

void CloseSettingsRegistry()
{
    std::shared_ptr<CRegistry> spRegistry;
    {
        std::lock_guard lock(g_registryMutex);
        // Moving the pointer out leaves the global null, so the next GetSettingsRegistry call
        // builds a fresh registry.
        spRegistry = std::move(g_spRegistry);
    }
    if (spRegistry)
        (void)spRegistry->Flush();
}

CSettingsWriteBatch::CSettingsWriteBatch()
{
    ++g_nWriteBatches;
}

CSettingsWriteBatch::~CSettingsWriteBatch()
{
    // With two batches alive, the first to end lowers the count to 1 and returns; the second
    // reaches 0 and flushes for both.
    if (--g_nWriteBatches > 0)
        return;
    std::shared_ptr<CRegistry> spRegistry;
    {
        std::lock_guard lock(g_registryMutex);
        spRegistry = g_spRegistry;
    }
    if (spRegistry)
        (void)spRegistry->Flush();
}

// ---- Opening

CSettingsKey::~CSettingsKey()
{
    Close();
}

bool CSettingsKey::Open(const CWString& strPath, int nFlags)
{
    return OpenIn(HKEY_CURRENT_USER, strPath, nFlags, EMissingKey::Open);
}

bool CSettingsKey::OpenHive(HKEY hive, const CWString& strPath, int nFlags)
{
    return OpenIn(hive, strPath, nFlags, EMissingKey::Refuse);
}

bool CSettingsKey::OpenIn(HKEY hive, const CWString& strPath, int nFlags, EMissingKey eMissing)
{
    // The old key is closed before anything can fail, so a failed open leaves this object not open
    // rather than still on its former key.
    Close();
    if (SplitRegistryPath(strPath.View()).empty())
        return false;
    auto spRegistry = GetSettingsRegistry();
    if (!spRegistry)
        return false;
    auto spStore = spRegistry->GetHive(hive);
    if (!spStore->Refresh())
        return false;
    const bool bCreate = (nFlags & kSettingsCreate) != 0;
    if (bCreate && !spStore->CreateKey(strPath.View()))
        return false;
    // Only OpenHive refuses a missing key. Open accepts it, and reads then give defaults until
    // something is written.
    if (!bCreate && eMissing == EMissingKey::Refuse && !spStore->KeyExists(strPath.View()))
        return false;
    m_spStore = std::move(spStore);
    m_strPath = strPath;
    // Creating the key already counts as a write, so closing it saves the new key even when no
    // value was set.
    m_bWritten = bCreate;
    return true;
}

bool CSettingsKey::HasUnsavedChanges() const
{
    // Another key may have flushed the shared store since this one wrote, so m_bWritten alone does
    // not prove that changes are pending.
    return m_spStore && m_bWritten && m_spStore->HasPendingChanges();
}

bool CSettingsKey::Flush()
{
    if (!m_spStore)
        return false;
    // During a batch this reports success but keeps m_bWritten set, so a flush after the batch
    // still saves this key's writes.
    if (!m_bWritten || g_nWriteBatches > 0)
        return true;
    if (!m_spStore->Flush())
        return false;
    m_bWritten = false;
    return true;
}

void CSettingsKey::Close()
{
    if (!m_spStore)
        return;
    (void)Flush();
    m_spStore.reset();
    m_strPath.Empty();
    m_bWritten = false;
}

// ---- Values

CWString CSettingsKey::GetStoredName(const CWString& strName, int nInstance) const
{
    if (nInstance == 0)
        return strName;
    // Name "Width" with instance 2 is stored as "Width [2]".
    return CWString::FormatNew(u"%s [%d]", strName.GetString(), nInstance);
}

std::optional<SRegistryValue> CSettingsKey::Read(const CWString& strStoredName) const
{
    if (!m_spStore)
        return std::nullopt;
    return m_spStore->ReadValue(m_strPath.View(), strStoredName.View());
}

bool CSettingsKey::Write(const CWString& strStoredName, SRegistryValue value)
{
    if (!m_spStore)
        return false;
    if (!m_spStore->SetValue(m_strPath.View(), strStoredName, std::move(value)))
        return false;
    // Set only after the store accepts the value, so a refused write does not make Flush save the
    // file.
    m_bWritten = true;
    return true;
}

int CSettingsKey::ReadInt(const CWString& strName, int nDefault, int /*nFlags*/, int nInstance) const
{
    const auto value = Read(GetStoredName(strName, nInstance));
    if (!value)
        return nDefault;
    switch (value->m_eType) {
    case ERegistryType::Dword:
    case ERegistryType::Qword:
        // Keeps the low 32 bits and reads them as signed: 0xFFFFFFFF gives -1, which is how
        // WriteInt's negative numbers come back. A 64-bit value of 0x100000005 gives 5.
        return static_cast<int>(static_cast<uint32_t>(value->m_nNumber));
    case ERegistryType::String: {
        const auto nNumber = ParseSettingNumber(value->m_strText);
        // Text is parsed as 64 bits and then narrowed the same way, so "4294967297" gives 1.
        return nNumber ? static_cast<int>(*nNumber) : nDefault;
    }
    case ERegistryType::Binary:
        break;
    }
    return nDefault;
}

bool CSettingsKey::WriteInt(const CWString& strName, int nValue, int /*nFlags*/, int nInstance)
{
    return Write(GetStoredName(strName, nInstance), SRegistryValue::FromDword(static_cast<uint32_t>(nValue)));
}

int64_t CSettingsKey::ReadInt64(const CWString& strName, int64_t nDefault) const
{
    const auto value = Read(strName);
    if (!value)
        return nDefault;
    switch (value->m_eType) {
    case ERegistryType::Dword:
        // Passing through int32_t extends the sign: a stored 0xFFFFFFFF becomes -1, not
        // 4294967295, in agreement with ReadInt.
        return static_cast<int32_t>(static_cast<uint32_t>(value->m_nNumber));
    case ERegistryType::Qword:
        return static_cast<int64_t>(value->m_nNumber);
    case ERegistryType::String:
        return ParseSettingNumber(value->m_strText).value_or(nDefault);
    case ERegistryType::Binary:
        break;
    }
    return nDefault;
}

bool CSettingsKey::WriteInt64(const CWString& strName, int64_t nValue)
{
    return Write(strName, SRegistryValue::FromQword(static_cast<uint64_t>(nValue)));
}

CWString CSettingsKey::ReadString(const CWString& strName, const CWString& strDefault, int /*nFlags*/,
                                  int nInstance) const
{
    const auto value = Read(GetStoredName(strName, nInstance));
    if (!value)
        return strDefault;
    switch (value->m_eType) {
    case ERegistryType::String:
        return value->m_strText;
    case ERegistryType::Dword:
        // Printed as signed, so the text matches what ReadInt returns: 0xFFFFFFFF gives "-1".
        return CWString::FormatNew(u"%d", static_cast<int>(static_cast<uint32_t>(value->m_nNumber)));
    case ERegistryType::Qword:
        return Int64ToText(static_cast<int64_t>(value->m_nNumber));
    case ERegistryType::Binary:
        break;
    }
    return strDefault;
}

CWString CSettingsKey::ReadString(const CWString& strName, const CWString& strDefault, int nFlags,
                                  const CWString& strProtectionKey) const
{
    // Without a protection key this is the plain read; the 0 selects the instance overload.
    if (strProtectionKey.IsEmpty())
        return ReadString(strName, strDefault, nFlags, 0);
    const auto value = Read(strName);
    // Protected values are stored as text, so any other type gives the default here, while the
    // plain read would turn a number into text.
    if (!value || value->m_eType != ERegistryType::String)
        return strDefault;
    return UnprotectText(value->m_strText, strProtectionKey).value_or(strDefault);
}

bool CSettingsKey::WriteString(const CWString& strName, const CWString& strText, int /*nFlags*/, int nInstance)
{
    return Write(GetStoredName(strName, nInstance), SRegistryValue::FromString(strText));
}

bool CSettingsKey::WriteString(const CWString& strName, const CWString& strText, int nFlags,
                               const CWString& strProtectionKey)
{
    if (strProtectionKey.IsEmpty())
        return WriteString(strName, strText, nFlags, 0);
    if (!m_spStore)
        return false;
    const auto strProtected = ProtectText(strText, strProtectionKey);
    // Never fall back to storing the text plainly.
    if (!strProtected)
        return false;
    return Write(strName, SRegistryValue::FromString(*strProtected));
}

int CSettingsKey::ReadBinary(const CWString& strName, void* pBuffer, int nBufferSize) const
{
    const auto value = Read(strName);
    // A negative size must be refused before the cast to size_t below, where it would become a
    // huge capacity.
    if (!value || value->m_eType != ERegistryType::Binary || nBufferSize < 0)
        return 0;
    const size_t nLength = value->m_abData.size();
    // A 20-byte value with a 16-byte buffer returns 0 and leaves the buffer untouched. An empty
    // block also returns 0; ValueExists tells it from a missing value.
    if (nLength > static_cast<size_t>(nBufferSize) || (nLength > 0 && !pBuffer))
        return 0;
    if (nLength > 0)
        std::memcpy(pBuffer, value->m_abData.data(), nLength);
    return static_cast<int>(nLength);
}

bool CSettingsKey::WriteBinary(const CWString& strName, const void* pData, int nSize, int /*nFlags*/)
{
    // Null data is allowed with size 0, which stores an empty binary value.
    if (nSize < 0 || (nSize > 0 && !pData))
        return false;
    return Write(strName, SRegistryValue::FromBinary(pData, static_cast<size_t>(nSize)));
}

bool CSettingsKey::ReadGuid(const CWString& strName, GUID& guid) const
{
    // Cleared first so that every failing path leaves a zero GUID instead of the caller's old one.
    guid = GUID{};
    const CWString strText = ReadString(strName);
    SGuid parsed;
    if (strText.IsEmpty() || !GuidFromText(strText, parsed))
        return false;
    guid = FromSGuid(parsed);
    return true;
}

int CSettingsKey::ValueExists(const CWString& strName) const
{
    const auto value = Read(strName);
    return value ? static_cast<int>(value->m_eType) : -1;
}

CWStringArray CSettingsKey::GetValueNames() const
{
    return m_spStore ? m_spStore->GetValueNames(m_strPath.View()) : CWStringArray();
}

CWStringArray CSettingsKey::GetSubKeyNames() const
{
    return m_spStore ? m_spStore->GetSubKeyNames(m_strPath.View()) : CWStringArray();
}

bool CSettingsKey::DeleteValue(const CWString& strName)
{
    if (!m_spStore || !m_spStore->DeleteValue(m_strPath.View(), strName.View()))
        return false;
    // A removal is a change like a write, so the flag is needed for Flush to carry it to the file.
    m_bWritten = true;
    return true;
}

bool CSettingsKey::RemoveAllValues()
{
    if (!m_spStore || !m_spStore->ClearValues(m_strPath.View()))
        return false;
    m_bWritten = true;
    return true;
}

bool CSettingsKey::ReplaceAllValues(std::vector<CRegistryKeyNode::SNamedValue> aValues)
{
    // The list is handed to the store in one call, so no separate clearing step comes between the
    // old values and the new.
    if (!m_spStore || !m_spStore->ReplaceValues(m_strPath.View(), std::move(aValues)))
        return false;
    m_bWritten = true;
    return true;
}

bool CSettingsKey::DeleteSubKey(const CWString& strName)
{
    // An empty name would leave a path ending in a backslash that names no sub-key.
    if (!m_spStore || strName.IsEmpty())
        return false;
    if (!m_spStore->DeleteKey((m_strPath + u"\\" + strName).View()))
        return false;
    m_bWritten = true;
    return true;
}

// ---- Free functions

bool OpenSettingsKey(const CWString& strPath, CSettingsKey& key, int nFlags)
{
    return key.Open(strPath, nFlags);
}

std::unique_ptr<CSettingsKey> OpenSettingsKey(const CWString& strPath, int nFlags)
{
    auto spKey = std::make_unique<CSettingsKey>();
    // Returning null destroys the unopened key, so a caller that gets a pointer always holds an
    // open one.
    if (!spKey->Open(strPath, nFlags))
        return nullptr;
    return spKey;
}

std::unique_ptr<CSettingsKey> OpenRegistrySettingsKey(HKEY hive, const CWString& strPath, int nFlags)
{
    auto spKey = std::make_unique<CSettingsKey>();
    if (!spKey->OpenHive(hive, strPath, nFlags))
        return nullptr;
    return spKey;
}

CWString ReadRegistryString(const CSettingsKey& key, const CWString& strName)
{
    return key.ReadString(strName, CWString());
}
