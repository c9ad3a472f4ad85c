/*
 * Registered libraries are loaded while the list is constructed, and the plug-in objects they hand
 * out are then reached by index. Objects and names sit in two parallel arrays, so one index serves
 * both, and they are filled and emptied together. The calls for properties and commands take that
 * index and answer empty or 0 when it is out of range. Texts cross the border as BSTRs made and
 * freed by the one allocator handed to each library that exports the attach function.
 */
#include "ui/fullscreen/DivantaPlugins.h"

#include <climits>
#include <filesystem>

#include "core/TextFormat.h"
#include "platform/com/Bstr.h"
#include "system/log/LogScope.h"
#include "system/settings/PluginKeys.h"
#include "system/tools/Translation.h"

namespace {

BSTR AllocPluginString(const char16_t* psz)
{
    return SysAllocString(psz);
}

void FreePluginString(BSTR bstr)
{
    SysFreeString(bstr);
}

// Static, so the address a plug-in gets in its attach call stays good after that call returns.
const SDivantaPluginHost kDivantaPluginHost{sizeof(SDivantaPluginHost), &AllocPluginString, &FreePluginString};

} // namespace

CDivantaPluginList::CDivantaPluginList(CDivantaTheme* pTheme)
{
    CWStringArray astrNames;
    LoadPluginList(kDivantaPluginCategory, astrNames, false);
    for (const CWString& strName : astrNames) {
        const std::unique_ptr<CSettingsKey> spEntry = ReadPluginEntry(kDivantaPluginCategory, strName, INT_MIN,
                                                                      INT_MAX);
        if (!spEntry)
            continue;
        const CWString strPath = spEntry->ReadString(u"Path");
        std::error_code error;
        // The error_code form does not throw: a path that is missing or cannot be read counts as
        // no regular file, and the entry is skipped.
        if (strPath.IsNotEmpty() && std::filesystem::is_regular_file(strPath.ToUtf8(), error))
            LoadModule(strPath, pTheme);
    }
}

CDivantaPluginList::~CDivantaPluginList()
{
    // The objects' Destroy is code inside their libraries, so it has to run while these are still
    // loaded.
    DestroyObjects();
    m_aspModules.clear();
}

void CDivantaPluginList::DestroyObjects()
{
    for (IDivantaPlugin* pPlugin : m_apPlugins)
        pPlugin->Destroy(1);
    m_apPlugins.clear();
    m_astrNames.RemoveAll();
}

void CDivantaPluginList::LoadModule(const CWString& strPath, CDivantaTheme* pTheme)
{
    CLogScope scope(eLogGeneral, u"CDivantaPluginList::LoadModule");
    // Until it is moved into m_aspModules below, the handle is owned here, so each early return
    // lets the library go.
    auto spModule = std::make_unique<CLibraryHandle>();
    if (!spModule->Load(strPath))
        return;
    const auto pfnGet = reinterpret_cast<PFN_GetDivantaPlugin>(spModule->GetProc(CWString(u"GetDivantaPlugin")));
    if (!pfnGet) {
        scope.Log(u"'%s' has no GetDivantaPlugin: freed", strPath);
        return;
    }
    // Attached before the first object is asked for, so that a plug-in already has the allocator
    // when AddPlugin reads its name.
    if (const auto pfnAttach = reinterpret_cast<PFN_HalvoraDivantaAttach>(
            spModule->GetProc(CWString(u"HalvoraDivantaAttach"))))
        pfnAttach(&kDivantaPluginHost);
    int nIndex = 0;
    // The index counts objects of other types too: a library that gives two objects, both
    // destroyed here, ends with nIndex 2 and stays loaded.
    for (; IDivantaPlugin* pPlugin = pfnGet(nIndex, pTheme); ++nIndex) {
        if (pPlugin->GetType() != kDivantaPluginType)
            pPlugin->Destroy(1);
        else
            AddPlugin(pPlugin);
    }
    if (nIndex == 0) {
        scope.Log(u"'%s' gave no plug-in: freed", strPath);
        return;
    }
    m_aspModules.push_back(std::move(spModule));
}

void CDivantaPluginList::AddPlugin(IDivantaPlugin* pPlugin)
{
    m_apPlugins.push_back(pPlugin);
    // The object is already in m_apPlugins, so its own name is read through the index GetCount() -
    // 1; m_astrNames is one short until the Add below.
    CWString strName = GetProperty(GetCount() - 1, u"Name", CWString());
    if (strName.IsEmpty())
        strName = u"Unnamed Plugin";
    strName = Translate(strName);
    for (int i = 0; i < m_astrNames.GetCount(); ++i)
        if (m_astrNames[i].CompareNoCase(strName.View()) == 0) {
            // The new name may be taken as well, so the search starts again: i = -1 becomes 0 at
            // the loop's step. The comparison ignores case.
            strName = MakeNextNumberedName(strName);
            i = -1;
        }
    m_astrNames.Add(strName);
}

IDivantaPlugin* CDivantaPluginList::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_apPlugins[size_t(nIndex)] : nullptr;
}

int CDivantaPluginList::FindByName(const CWString& strName) const
{
    for (int i = 0; i < m_astrNames.GetCount(); ++i)
        if (m_astrNames[i] == strName)
            return i;
    return -1;
}

CWString CDivantaPluginList::GetProperty(int nIndex, const CWString& strName, const CWString& strArgument) const
{
    IDivantaPlugin* pPlugin = GetAt(nIndex);
    if (!pPlugin)
        return CWString();
    // An empty argument reaches the plug-in as null here, while DoCommand passes the string's own
    // pointer.
    BSTR bstr = pPlugin->GetProperty(strName.GetString(), strArgument.IsEmpty() ? nullptr : strArgument.GetString());
    CWString strValue = StringFromBstr(bstr);
    SysFreeString(bstr);
    return strValue;
}

int CDivantaPluginList::DoCommand(int nIndex, const CWString& strCommand, const CWString& strArgument) const
{
    IDivantaPlugin* pPlugin = GetAt(nIndex);
    return pPlugin ? pPlugin->DoCommand(strCommand.GetString(), strArgument.GetString()) : 0;
}
