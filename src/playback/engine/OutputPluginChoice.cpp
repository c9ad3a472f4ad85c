/*
 * Turns a zone index into the text of the audio elements it plays to. The settings give a module
 * path and a plug-in index; the module is loaded just long enough to make that plug-in and query
 * it, and the answer is copied out before both go. Every failure on the way ends in an empty
 * string, which the engine settings code takes as "no choice made".
 */
#include "playback/engine/OutputPluginChoice.h"

#include <string>

#include "system/log/LogScope.h"
#include "system/modules/LibraryHandle.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kOutputChoiceKey[] = u"Player Core";
constexpr char16_t kShippedOutputModule[] = u"ZN Output";
constexpr int kDefaultOutputPluginIndex = 1;

} // namespace

COutputPluginPtr MakeOutputPlugin(const CLibraryHandle& module, int nIndex)
{
    const auto fnGet = reinterpret_cast<FGetOutputPlugin>(module.GetProc(CWString::FromUtf8(GetOutputPluginEntryName)));
    IOutputPlugin* pPlugin = nullptr;
    if (!fnGet || fnGet(nIndex, &pPlugin) != 0)
        return nullptr;
    return COutputPluginPtr(pPlugin);
}

CWString GetDefaultOutputPluginPath()
{
    CSettingsKey key;
    if (!OpenSettingsKey(kOutputPluginsKey, key))
        return CWString();
    const CWString strFolder = key.ReadString(u"Path");
    return strFolder.IsEmpty() ? CWString() : strFolder + u"/" + kShippedOutputModule;
}

CWString ReadZoneOutputElements(int nZoneIndex)
{
    const int nInstance = nZoneIndex > 0 ? nZoneIndex : 0;
    CWString strPath = GetDefaultOutputPluginPath();
    int nIndex = kDefaultOutputPluginIndex;
    CSettingsKey key;
    if (OpenSettingsKey(kOutputChoiceKey, key)) {
        // The default path and index are passed as fallbacks, so a record that holds only one of
        // the two values still gets the other.
        strPath = key.ReadString(u"Output Plugin Path", strPath, 0, nInstance);
        nIndex = key.ReadInt(u"Output Plugin Index", nIndex, 0, nInstance);
    }
    CLibraryHandle module;
    if (strPath.IsEmpty() || !module.Load(strPath))
        return CWString();
    // Declared after the module so that it is destroyed first: Destroy runs code of the library
    // and needs its handle still open.
    COutputPluginPtr spPlugin = MakeOutputPlugin(module, nIndex);
    std::u16string strElements(kOutputPluginNameUnits, u'\0');
    if (!spPlugin || spPlugin->Query(kOutputQueryElements, strElements.data()) != 0) {
        LogLine(eLogPlayback, u"ReadZoneOutputElements", u"Output plug-in %d of %s gives no elements", nIndex, strPath);
        return CWString();
    }
    // Ends the text even when the plug-in filled the whole buffer, since the next line reads up to
    // the first zero.
    strElements[kOutputPluginNameUnits - 1] = u'\0';
    return CWString(strElements.c_str());
}
