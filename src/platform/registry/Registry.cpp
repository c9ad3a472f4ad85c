/*
 * Pairs two independent stores in one folder.
 */
#include "platform/registry/Registry.h"

CRegistry::CRegistry(const CWString& strFolder)
    : m_strFolder(strFolder),
      m_spUser(std::make_shared<CRegistryStore>(strFolder + kUserSettingsFileName)),
      m_spMachine(std::make_shared<CRegistryStore>(strFolder + kMachineSettingsFileName))
{
}

std::shared_ptr<CRegistryStore> CRegistry::GetHive(HKEY hive) const
{
    return hive == HKEY_LOCAL_MACHINE ? m_spMachine : m_spUser;
}

CResult<void> CRegistry::Flush()
{
    // Both stores are flushed before either result is looked at, so a failure in the user's file
    // does not keep the machine's from being written.
    auto user = m_spUser->Flush();
    auto machine = m_spMachine->Flush();
    if (!user)
        return user;
    return machine;
}
