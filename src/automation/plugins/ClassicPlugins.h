#pragma once
// Input and DSP plug-ins (ClassicPluginAbi.h): our own input sources and classic-player input
// and DSP modules. Their libraries are loaded only in the helper program (VXWorker), which
// reports what a library offers and shows its dialogs, so a plug-in that crashes never ends
// the program. RegisterClassicPlugin writes the registration entries ("Plugins\Input\<ext>" per
// file extension, or "Plugins\DSP\<name>") with an uninstall record ("Plugins\Uninstall\<name>").
// Thread: the UI thread; the helper calls block while it runs.

#include <map>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

// What the helper found in a library.
struct SPluginProbe {
    bool bRan = false; // the helper answered
    bool bLoaded = false;
    bool bOwn = false;     // exports GetInputSource
    bool bClassic = false; // exports winampGetInModule2
    bool bDsp = false;     // exports winampDSPGetHeader2
    bool bGetDsp = false;  // exports GetDSPPlugin
    bool bVis = false;     // exports winampVisGetHeader
    bool bSource = false;  // GetInputSource gave a source
    bool bAbout = false;   // the source has an About dialog
    bool bConfig = false;  // the source has a configuration dialog
    std::map<int, CWString> mapTexts;
    CWString strInputDescription;
    std::vector<std::pair<CWString, CWString>> aPairs; // extension list, file-type description
    CWString strDspDescription;
};

bool ProbePluginLibrary(const CWString& strPath, SPluginProbe& probe);

inline constexpr int kPluginDialogShown = 0;
inline constexpr int kPluginDialogNotLoaded = 2;
inline constexpr int kPluginDialogNone = 3;
// The helper's exit code for a dialog ("about", "configure", "dspconfigure"): the constants
// above, 128 + the signal when the plug-in crashed, -1 when the helper did not run.
int RunPluginDialog(const CWString& strPath, const char16_t* pszAction);

// 0 own input source, 1 classic input module, -1 neither.
int GetClassicPluginKind(const SPluginProbe& probe);
// The source's text of that index; the default when it gave none.
CWString GetInputSourceText(const SPluginProbe& probe, int nIndex, const CWString& strDefault);
// Text 25 as a number ("1" when absent).
int64_t GetInputSourceVersion(const SPluginProbe& probe);

class ClassicPluginInstaller {
public:
    ClassicPluginInstaller() = default;
    void SetName(const CWString& strName) { m_strName = strName; }
    const CWString& GetName() const { return m_strName; }
    // The list that receives "K" + each key written (null: none).
    void SetKeyList(CWStringArray* pKeys) { m_pKeys = pKeys; }
    CWStringArray* GetKeyList() const { return m_pKeys; }

private:
    CWString m_strName;
    CWStringArray* m_pKeys = nullptr;
};

// The plug-in manager knows it by this name.
using CPluginRegistrar = ClassicPluginInstaller;

// Non-zero when the library was recognised (a visualisation too, which writes nothing).
int RegisterClassicPlugin(ClassicPluginInstaller& installer, const CWString& strPath, int nQuiet);
void RegisterInputExtensions(const CWString& strList, ClassicPluginInstaller& installer, const CWString& strDescription,
                             const CWString& strFileDescription, const CWString& strPath);

// Tests: the helper program (empty: VXWorker in the program's folder).
void SetPluginWorkerForTests(const CWString& strProgram);
