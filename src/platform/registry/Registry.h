#pragma once
// The settings store's two hives, as two files of the same form in one folder:
//   HKEY_CURRENT_USER   "Settings.xml"           the user's settings
//   HKEY_LOCAL_MACHINE  "Machine Settings.xml"   the machine-wide records (plug-in and
//                                                installation records), read mostly
// The program installs per user on Linux, so the machine-wide hive lives beside the user's
// rather than in a system folder that the user could not write.
// Thread: any.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "platform/registry/RegistryStore.h"

// The Windows numbers of the two predefined keys.
enum HKEY : uint32_t {
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

inline constexpr char16_t kUserSettingsFileName[] = u"Settings.xml";
inline constexpr char16_t kMachineSettingsFileName[] = u"Machine Settings.xml";

class CRegistry {
public:
    // The folder ends with '/'.
    explicit CRegistry(const CWString& strFolder);

    const CWString& GetFolder() const { return m_strFolder; }
    // The store of a hive; a store lives as long as the registry or the last holder.
    std::shared_ptr<CRegistryStore> GetHive(HKEY hive) const;
    // Flushes both hives; the first error.
    CResult<void> Flush();

private:
    CWString m_strFolder;
    std::shared_ptr<CRegistryStore> m_spUser;
    std::shared_ptr<CRegistryStore> m_spMachine;
};
