#pragma once
// CRegistryStore: one hive of the settings store, kept in one file.
// - Reads come from memory. Before each read the file's identity (device, inode, size and
//   modification time) is checked, and the file is read again when another process has
//   replaced it; this store's own unsaved changes stay on top.
// - Writes change memory at once and are remembered as changes (set or delete a value,
//   clear a key's values, create or delete a key). Flush takes an exclusive flock on
//   "<file>.lock", reads the file again, applies only this store's changes, writes the
//   result to a temporary file beside it, syncs it and renames it over the file. So two
//   processes that change different values lose neither; for one value the last flush wins.
// - A file that cannot be read (damaged, or of another format version) is an error: reads
//   see an empty tree and writes are refused, so the file is never written over.
// - The file is readable by the user only (0600): protected values live in it.
// - A missing file is an empty tree; the folder must exist.
// Thread: any; one mutex guards the store.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/registry/RegistryTree.h"

class CRegistryStore {
public:
    explicit CRegistryStore(CWString strFilePath);
    // Flushes what is pending; call Flush first to learn of a failure.
    ~CRegistryStore();

    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    const CWString& GetFilePath() const { return m_strFilePath; }

    // Reads the file again when it changed; the error of the last read, if any.
    CResult<void> Refresh();

    // ---- Reads (key paths as in RegistryTree.h)
    bool KeyExists(std::u16string_view svKeyPath);
    std::optional<SRegistryValue> ReadValue(std::u16string_view svKeyPath, std::u16string_view svName);
    CWStringArray GetValueNames(std::u16string_view svKeyPath);
    CWStringArray GetSubKeyNames(std::u16string_view svKeyPath);

    // ---- Writes: an empty key path (the root) and a store whose file cannot be read are refused.
    CResult<void> CreateKey(std::u16string_view svKeyPath);
    // Creates the key when it is missing.
    CResult<void> SetValue(std::u16string_view svKeyPath, const CWString& strName, SRegistryValue value);
    CResult<void> DeleteValue(std::u16string_view svKeyPath, std::u16string_view svName);
    CResult<void> ClearValues(std::u16string_view svKeyPath);
    // The key's values become exactly these, in one change: no read and no flush ever sees
    // the key half written. Creates the key when it is missing.
    CResult<void> ReplaceValues(std::u16string_view svKeyPath, std::vector<CRegistryKeyNode::SNamedValue> aValues);
    // Deletes the key with everything below it.
    CResult<void> DeleteKey(std::u16string_view svKeyPath);

    bool HasPendingChanges() const;
    // Writes the pending changes; they stay pending when it fails.
    CResult<void> Flush();

private:
    struct SFileId {
        bool m_bExists = false;
        uint64_t m_nDevice = 0;
        uint64_t m_nInode = 0;
        int64_t m_nSize = 0;
        int64_t m_nModifiedNs = 0;
        friend bool operator==(const SFileId&, const SFileId&) = default;
    };
    enum class EChange { CreateKey, SetValue, DeleteValue, ClearValues, ReplaceValues, DeleteKey };
    struct SChange {
        EChange m_eKind;
        std::vector<CWString> m_aPath;
        CWString m_strName;
        SRegistryValue m_value;
        std::vector<CRegistryKeyNode::SNamedValue> m_aValues; // ReplaceValues
    };
    struct SLoaded {
        std::unique_ptr<CRegistryKeyNode> m_spRoot;
        SFileId m_id;
    };

    CResult<void> RefreshLocked();
    CResult<SLoaded> LoadFileLocked() const;
    CResult<void> RecordLocked(SChange change);
    static void Apply(CRegistryKeyNode& root, const SChange& change);
    CResult<SFileId> WriteFileLocked(const std::string& strText) const;

    const CWString m_strFilePath;
    const std::string m_strFilePathUtf8;
    mutable std::mutex m_mutex;
    std::unique_ptr<CRegistryKeyNode> m_spRoot;
    std::optional<SFileId> m_fileId; // of the file m_spRoot was read from; none before the first read
    std::optional<CError> m_loadError;
    std::vector<SChange> m_aChanges;
};
