#pragma once
// The in-memory tree of the settings store: keys holding typed values and sub-keys.
// Key and value names compare without regard to case and keep the case they were first
// stored with; keys and values keep the order they were added in. A key path separates
// key names with '\' ("Properties\Confirm").
// Thread: a tree is not shared; CRegistryStore guards the trees it holds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

// The Windows registry's numbers for the same kinds (REG_SZ, REG_BINARY, REG_DWORD, REG_QWORD).
enum class ERegistryType : int { String = 1, Binary = 3, Dword = 4, Qword = 11 };

struct SRegistryValue {
    ERegistryType m_eType = ERegistryType::String;
    uint64_t m_nNumber = 0;        // Dword and Qword
    CWString m_strText;            // String
    std::vector<uint8_t> m_abData; // Binary

    static SRegistryValue FromDword(uint32_t nValue);
    static SRegistryValue FromQword(uint64_t nValue);
    static SRegistryValue FromString(const CWString& strText);
    static SRegistryValue FromBinary(const void* pData, size_t nLength);

    friend bool operator==(const SRegistryValue& a, const SRegistryValue& b);
};

// The key names of a path; empty names (a doubled, leading or trailing '\') are skipped.
std::vector<CWString> SplitRegistryPath(std::u16string_view svPath);

class CRegistryKeyNode {
public:
    struct SNamedValue {
        CWString m_strName;
        SRegistryValue m_value;
    };

    explicit CRegistryKeyNode(CWString strName = CWString()) : m_strName(std::move(strName)) {}
    CRegistryKeyNode(const CRegistryKeyNode&) = delete;
    CRegistryKeyNode& operator=(const CRegistryKeyNode&) = delete;

    const CWString& GetName() const { return m_strName; }

    // ---- Sub-keys
    CRegistryKeyNode* FindSubKey(std::u16string_view svName);
    const CRegistryKeyNode* FindSubKey(std::u16string_view svName) const;
    // The existing sub-key of that name, or a new one.
    CRegistryKeyNode& CreateSubKey(const CWString& strName);
    bool DeleteSubKey(std::u16string_view svName);
    CWStringArray GetSubKeyNames() const;
    const std::vector<std::unique_ptr<CRegistryKeyNode>>& SubKeys() const { return m_aSubKeys; }

    // Paths below this key; an empty path is this key.
    CRegistryKeyNode* FindPath(const std::vector<CWString>& aPath);
    const CRegistryKeyNode* FindPath(const std::vector<CWString>& aPath) const;
    CRegistryKeyNode& CreatePath(const std::vector<CWString>& aPath);
    // Removes the key at the path with everything below it; false when there is none.
    bool DeletePath(const std::vector<CWString>& aPath);

    // ---- Values (an empty name is the key's default value)
    const SRegistryValue* FindValue(std::u16string_view svName) const;
    void SetValue(const CWString& strName, SRegistryValue value);
    bool DeleteValue(std::u16string_view svName);
    void ClearValues();
    CWStringArray GetValueNames() const;
    const std::vector<SNamedValue>& Values() const { return m_aValues; }

private:
    static std::u16string FoldName(std::u16string_view svName);
    void ReindexValues();

    CWString m_strName;
    std::vector<SNamedValue> m_aValues;
    // Folded value name -> index in m_aValues: "Properties" holds hundreds of values.
    std::unordered_map<std::u16string, size_t> m_mapValueIndex;
    std::vector<std::unique_ptr<CRegistryKeyNode>> m_aSubKeys;
};
