/*
 * Loads a plug-in library with dlopen and either records what it exports or opens one of its
 * dialogs. ProbePlugin collects its findings in a string and writes them to the output in one go
 * at the end; ShowPluginDialog picks the interface by the action and the exports found, and
 * answers with an exit code alone. Both hold the library in an SLibrary on the stack, and objects
 * obtained from it are declared later, so they are gone before dlclose unmaps their code.
 */
#include "modules/worker/PluginProbe.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/WString.h"
#include "system/modules/ClassicPluginAbi.h"

namespace {

// main returns these numbers unchanged as the process's exit code, so their values are part of the
// contract with the caller.
constexpr int kProbeDone = 0;
constexpr int kProbeUsage = 1;
constexpr int kProbeNotLoaded = 2;
constexpr int kProbeNoDialog = 3;
constexpr int kProbeWrongKind = 4;
constexpr int kProbeNotWritten = 5;

// Keeps a value on one line and free of raw tabs. The backslash is doubled too, so that a reader
// can tell an escaped line break from a backslash followed by the letter n.
std::string Escape(std::string_view sv)
{
    std::string str;
    for (const char ch : sv) {
        switch (ch) {
        case '\\':
            str += "\\\\";
            break;
        case '\n':
            str += "\\n";
            break;
        case '\r':
            str += "\\r";
            break;
        case '\t':
            str += "\\t";
            break;
        default:
            str += ch;
        }
    }
    return str;
}

// RTLD_NOW resolves the symbols while loading, so a library with an undefined function fails here
// and not in the middle of a call. RTLD_LOCAL keeps its symbols from serving libraries loaded
// later.
struct SLibrary {
    explicit SLibrary(const char* pszPath) : pHandle(dlopen(pszPath, RTLD_NOW | RTLD_LOCAL)) {}
    ~SLibrary()
    {
        if (pHandle)
            dlclose(pHandle);
    }
    // Gives null both for a library that did not load and for a missing export, so T has to be a
    // pointer type and callers need one test.
    template <typename T>
    T Get(const char* pszName) const
    {
        return pHandle ? reinterpret_cast<T>(dlsym(pHandle, pszName)) : nullptr;
    }
    void* pHandle;
};

// The plug-in created the object, so its own Delete disposes of it instead of this program's
// delete.
struct SSourceDeleter {
    void operator()(IInputSource* pSource) const { pSource->Delete(1); }
};
using CSourcePtr = std::unique_ptr<IInputSource, SSourceDeleter>;

// Returns false when the source answers with anything but 0, and strText is then untouched. The
// last unit is overwritten with 0 so that the conversion stops inside the buffer even if the
// plug-in filled it completely.
bool ReadSourceText(IInputSource& source, int32_t nIndex, std::string& strText)
{
    std::vector<char16_t> aBuffer(kInputSourceTextUnits, 0);
    if (source.GetText(nIndex, aBuffer.data(), kInputSourceTextUnits) != 0)
        return false;
    aBuffer.back() = 0;
    strText = CWString(aBuffer.data()).ToUtf8();
    return true;
}

// The runs of NUL-terminated texts of a classic module, read in pairs.
void ReadPairs(const char* pszRun, std::string& strOut)
{
    // An empty extensions text ends the run: mp3, NUL, MPEG, NUL, NUL gives one pair. After an
    // empty description the loop stops as well, since that NUL may already be the end of the run
    // and the next text would lie beyond it.
    while (pszRun && *pszRun) {
        const char* pszExtensions = pszRun;
        const char* pszDescription = pszExtensions + std::strlen(pszExtensions) + 1;
        // The separating tab is added outside Escape, so it is the only raw tab on the line.
        strOut += "pair " + Escape(pszExtensions) + "\t" + Escape(pszDescription) + "\n";
        if (!*pszDescription)
            break;
        pszRun = pszDescription + std::strlen(pszDescription) + 1;
    }
}

} // namespace

// A library that does not load is a result, not a failure: the output says so and the exit code is
// still 0.
int ProbePlugin(const char* pszLibrary, const char* pszOutput)
{
    std::string strOut;
    const SLibrary library(pszLibrary);
    if (library.pHandle) {
        strOut += "loaded 1\n";
        const auto pfnSource = library.Get<PFN_GetInputSource>("GetInputSource");
        const auto pfnModule = library.Get<PFN_winampGetInModule2>("winampGetInModule2");
        const auto pfnDsp = library.Get<PFN_winampDSPGetHeader2>("winampDSPGetHeader2");
        if (pfnSource)
            strOut += "own 1\n";
        if (pfnModule)
            strOut += "classic 1\n";
        if (pfnDsp)
            strOut += "dsp 1\n";
        // For these two only the presence of the export counts; it is not called.
        if (library.Get<void*>("GetDSPPlugin"))
            strOut += "getdsp 1\n";
        if (library.Get<void*>("winampVisGetHeader"))
            strOut += "vis 1\n";
        if (pfnSource) {
            if (const CSourcePtr spSource{pfnSource()}) {
                strOut += "source 1\n";
                for (const int32_t nIndex : {kInputSourceTextName, kInputSourceTextTypes, kInputSourceTextVersion}) {
                    std::string strText;
                    if (ReadSourceText(*spSource, nIndex, strText))
                        strOut += "text" + std::to_string(nIndex) + " " + Escape(strText) + "\n";
                }
                if (spSource->Command(kInputSourceHasAbout, nullptr, 0) == 1)
                    strOut += "about 1\n";
                if (spSource->Command(kInputSourceHasConfig, nullptr, 0) == 1)
                    strOut += "config 1\n";
            }
        }
        if (pfnModule) {
            if (const SClassicInputModule* pModule = pfnModule()) {
                strOut += "indesc " + Escape(pModule->pszDescription ? pModule->pszDescription : "") + "\n";
                ReadPairs(pModule->pszFileExtensions, strOut);
            }
        }
        if (pfnDsp) {
            if (const SClassicDspHeader* pHeader = pfnDsp())
                strOut += "dspdesc " + Escape(pHeader->pszDescription ? pHeader->pszDescription : "") + "\n";
        }
    } else {
        strOut += "loaded 0\n";
    }
    // Opened after the plug-in has been questioned, so a crash or hang in its code leaves the
    // output file untouched.
    FILE* pFile = std::fopen(pszOutput, "wb");
    if (!pFile)
        return kProbeNotWritten;
    const bool bWritten = std::fwrite(strOut.data(), 1, strOut.size(), pFile) == strOut.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes, so
    // a full disk may show up only here.
    return std::fclose(pFile) == 0 && bWritten ? kProbeDone : kProbeNotWritten;
}

int ShowPluginDialog(const char* pszLibrary, const char* pszAction)
{
    const std::string strAction = pszAction;
    // Checked before loading, because dlopen already runs the library's initialisers.
    if (strAction != "about" && strAction != "configure" && strAction != "dspconfigure")
        return kProbeUsage;
    const SLibrary library(pszLibrary);
    if (!library.pHandle)
        return kProbeNotLoaded;
    if (strAction == "dspconfigure") {
        const auto pfnDsp = library.Get<PFN_winampDSPGetHeader2>("winampDSPGetHeader2");
        SClassicDspHeader* pHeader = pfnDsp ? pfnDsp() : nullptr;
        // The dialog shown is that of module 0, even if the library has more.
        SClassicDspModule* pModule = pHeader && pHeader->pfnGetModule ? pHeader->pfnGetModule(0) : nullptr;
        if (!pModule)
            return kProbeWrongKind;
        // Filled in before pfnConfig, which receives the module and may read them. There is no
        // parent window in this process, and the dlopen handle stands in as the instance.
        pModule->hParent = nullptr;
        pModule->hDllInstance = library.pHandle;
        if (!pModule->pfnConfig)
            return kProbeNoDialog;
        pModule->pfnConfig(pModule);
        return kProbeDone;
    }
    const bool bAbout = strAction == "about";
    // A library with both exports is one of ours.
    if (const auto pfnSource = library.Get<PFN_GetInputSource>("GetInputSource")) {
        const CSourcePtr spSource{pfnSource()};
        if (!spSource)
            return kProbeWrongKind;
        return spSource->Command(bAbout ? kInputSourceShowAbout : kInputSourceShowConfig, nullptr, 0) == 0
                   ? kProbeDone
                   : kProbeNoDialog;
    }
    const auto pfnModule = library.Get<PFN_winampGetInModule2>("winampGetInModule2");
    SClassicInputModule* pModule = pfnModule ? pfnModule() : nullptr;
    if (!pModule)
        return kProbeWrongKind;
    pModule->hMainWindow = nullptr;
    pModule->hDllInstance = library.pHandle;
    if (bAbout) {
        if (!pModule->pfnAbout)
            return kProbeNoDialog;
        pModule->pfnAbout(nullptr);
        return kProbeDone;
    }
    if (!pModule->pfnConfig)
        return kProbeNoDialog;
    // The configuration dialog runs between the plug-in's init and quit, where it has them; the
    // about box above is shown without either.
    if (pModule->pfnInit)
        pModule->pfnInit();
    pModule->pfnConfig(nullptr);
    if (pModule->pfnQuit)
        pModule->pfnQuit();
    return kProbeDone;
}
