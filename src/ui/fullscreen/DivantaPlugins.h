#pragma once
// CDivantaPluginList: the full-screen plug-ins. It loads the libraries registered in the
// plug-in category "Divanta" (their "Path"), asks each library's GetDivantaPlugin for its
// objects by index until it answers null, keeps those of the Divanta type under names made
// unique ("Weather", "Weather (2)"; "Unnamed Plugin" for none) and, when it goes, deletes the
// objects before it frees their libraries.
//
// Rulings:
// - A library without the export, or whose first answer is null, is freed with a log line.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WStringArray.h"
#include "system/modules/LibraryHandle.h"
#include "ui/fullscreen/DivantaPluginAbi.h"

class CDivantaTheme;

inline constexpr char16_t kDivantaPluginCategory[] = u"Divanta";

class CDivantaPluginList {
public:
    explicit CDivantaPluginList(CDivantaTheme* pTheme);
    ~CDivantaPluginList();
    CDivantaPluginList(const CDivantaPluginList&) = delete;
    CDivantaPluginList& operator=(const CDivantaPluginList&) = delete;

    int GetCount() const { return int(m_apPlugins.size()); }
    IDivantaPlugin* GetAt(int nIndex) const;
    const CWString& GetName(int nIndex) const { return m_astrNames[nIndex]; }
    // The first plug-in of exactly that name; -1 for none.
    int FindByName(const CWString& strName) const;
    int GetModuleCount() const { return int(m_aspModules.size()); }
    // The plug-in's text property (the BSTR freed); empty for none.
    CWString GetProperty(int nIndex, const CWString& strName, const CWString& strArgument) const;
    int DoCommand(int nIndex, const CWString& strCommand, const CWString& strArgument) const;
    // The plug-in objects go; their libraries stay loaded until the list goes (what the objects
    // made may still run their code).
    void DestroyObjects();

private:
    void LoadModule(const CWString& strPath, CDivantaTheme* pTheme);
    void AddPlugin(IDivantaPlugin* pPlugin);

    std::vector<std::unique_ptr<CLibraryHandle>> m_aspModules;
    std::vector<IDivantaPlugin*> m_apPlugins;
    CWStringArray m_astrNames;
};
