#pragma once
// CSettingsKey: one open key of the settings store (platform/registry), and the calls that
// open one. The user's settings are the HKEY_CURRENT_USER hive in the settings folder
// (GetSettingsFolder); OpenRegistrySettingsKey also reaches HKEY_LOCAL_MACHINE.
//
// - A key that is not open (made empty, or the store's file cannot be read) reads every
//   value as its default and ignores writes.
// - Writes go to the store at once, where every key of the process sees them; they reach the
//   file when the key is flushed or closed (also when the object goes).
// - Flags: 1 (kSettingsCreate) creates the key when it is opened; without it the key is made
//   by its first write. Value reads and writes accept the callers' other flags and store
//   alike.
// - Instance: 0 is the plain value name; any other number n selects the value
//   "<name> [n]" (GetStoredName), so zones keep apart. A stored name can be passed to any
//   read or write with instance 0.
// - Protection key: a non-empty key text (32 hexadecimal digits by convention) stores the
//   text enciphered with CBlockCipher under that key, in Base64; ReadString with the same key
//   gives it back, and with another key (or of a plain value) gives the default.
// - ReadInt of a text value reads its decimal number (the default when it holds none);
//   ReadString of a number gives its decimal text.
//
// Rulings:
// - ReadBinary returns the length read, 0 when the value is absent, not binary, or larger
//   than the buffer (a larger block is never cut short).
// - OpenSettingsKey has two forms: into a caller's key (true when opened) and an owned key
//   (null when the store cannot be used).
// Thread: one key belongs to one thread; keys on several threads share the store safely.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/Guid.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryTree.h"

inline constexpr int kSettingsCreate = 1;

class CSettingsKey {
public:
    CSettingsKey() = default;
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    // Opens a key of the user's settings; closes the key held before.
    bool Open(const CWString& strPath, int nFlags = 0);
    // Opens a key of a hive; without kSettingsCreate a missing key is not opened.
    bool OpenHive(HKEY hive, const CWString& strPath, int nFlags = 0);
    bool IsOpen() const { return m_spStore != nullptr; }
    // The key's path ("Properties\Confirm"); empty when not open.
    CWString GetPath() const { return m_strPath; }

    // ---- Integers
    int ReadInt(const CWString& strName, int nDefault = 0, int nFlags = 0, int nInstance = 0) const;
    bool WriteInt(const CWString& strName, int nValue, int nFlags = 0, int nInstance = 0);
    // 64-bit numbers (times in seconds since 1970); reads 32-bit values too.
    int64_t ReadInt64(const CWString& strName, int64_t nDefault = 0) const;
    bool WriteInt64(const CWString& strName, int64_t nValue);

    // ---- Texts
    CWString ReadString(const CWString& strName, const CWString& strDefault = CWString(), int nFlags = 0,
                        int nInstance = 0) const;
    CWString ReadString(const CWString& strName, const CWString& strDefault, int nFlags,
                        const CWString& strProtectionKey) const;
    bool WriteString(const CWString& strName, const CWString& strText, int nFlags = 0, int nInstance = 0);
    bool WriteString(const CWString& strName, const CWString& strText, int nFlags, const CWString& strProtectionKey);

    // ---- Bytes and GUIDs
    // See the ruling above.
    int ReadBinary(const CWString& strName, void* pBuffer, int nBufferSize) const;
    bool WriteBinary(const CWString& strName, const void* pData, int nSize, int nFlags = 0);
    // True when the value holds a GUID text ("{...}"); else the GUID is zero.
    bool ReadGuid(const CWString& strName, GUID& guid) const;

    // ---- Names and removal
    // -1 when the value is absent, else its type (ERegistryType's numbers).
    int ValueExists(const CWString& strName) const;
    CWString GetStoredName(const CWString& strName, int nInstance) const;
    CWStringArray GetValueNames() const;
    CWStringArray GetSubKeyNames() const;
    bool DeleteValue(const CWString& strName);
    bool RemoveValue(const CWString& strName) { return DeleteValue(strName); }
    // Removes every value of the key (its sub-keys stay).
    bool RemoveAllValues();
    // The key's values become exactly these in one commit (never "remove all, then write").
    bool ReplaceAllValues(std::vector<CRegistryKeyNode::SNamedValue> aValues);
    // Deletes a sub-key with everything below it.
    bool DeleteSubKey(const CWString& strName);

    // ---- Saving
    // True when this key wrote something that has not reached the file yet.
    bool HasUnsavedChanges() const;
    bool Flush();
    // Flushes and releases the key; it then reads defaults.
    void Close();

private:
    enum class EMissingKey { Open, Refuse };
    bool OpenIn(HKEY hive, const CWString& strPath, int nFlags, EMissingKey eMissing);
    std::optional<SRegistryValue> Read(const CWString& strStoredName) const;
    bool Write(const CWString& strStoredName, SRegistryValue value);

    std::shared_ptr<CRegistryStore> m_spStore;
    CWString m_strPath;
    bool m_bWritten = false;
};

// Opens a key of the user's settings into the caller's key; false (and the key left
// unopened) when the store cannot be used.
bool OpenSettingsKey(const CWString& strPath, CSettingsKey& key, int nFlags = 0);
// An owned open key, or null when the store cannot be used.
std::unique_ptr<CSettingsKey> OpenSettingsKey(const CWString& strPath, int nFlags = 0);
// An owned key of a hive; null when it cannot be opened (a missing key without kSettingsCreate).
std::unique_ptr<CSettingsKey> OpenRegistrySettingsKey(HKEY hive, const CWString& strPath, int nFlags = 0);
// A text value of an open key, or its default value for an empty name; empty when missing.
CWString ReadRegistryString(const CSettingsKey& key, const CWString& strName = CWString());

// A stored text as a number: decimal digits with an optional sign, blanks around them.
std::optional<int64_t> ParseSettingNumber(const CWString& strText);

// The registry of the current settings folder. It is opened on first use and opened anew
// when the folder changes (a new HALVORA_HOME); null when there is no settings folder.
std::shared_ptr<CRegistry> GetSettingsRegistry();
// Flushes and lets go of the registry (shutdown); keys still open keep their store.
void CloseSettingsRegistry();

// While one lives, a key's Flush and Close leave its writes in the store (where every key of
// the process reads them) instead of rewriting the file each time; the last one to go writes
// them all at once. CloseSettingsRegistry and the store's end still write at once, so a
// shutdown meanwhile loses nothing. For bursts of writes such as start-up's; a crash
// meanwhile loses the writes made since the batch began.
class CSettingsWriteBatch {
public:
    CSettingsWriteBatch();
    ~CSettingsWriteBatch();
    CSettingsWriteBatch(const CSettingsWriteBatch&) = delete;
    CSettingsWriteBatch& operator=(const CSettingsWriteBatch&) = delete;
};
