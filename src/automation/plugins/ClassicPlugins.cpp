/*
 * Finds out what a plug-in library offers and records it in the settings. ProbePluginLibrary
 * starts the helper, which writes lines of a key and a value to a temporary file, and
 * ReadProbeLine turns them into an SPluginProbe. RegisterClassicPlugin then takes the first type
 * that fits, in the order own source, classic input module, DSP module, visualisation, and writes
 * the keys for it. The installer object carries the plug-in's name and the list of written keys
 * through these steps: the name has to be set before keys are written, and the list becomes the
 * uninstall record at the end.
 */
#include "automation/plugins/ClassicPlugins.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/plugins/PluginInstall.h"
#include "core/NumberText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/CommandLine.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// The calling thread waits for the helper, so this caps a probe at thirty seconds. RunPluginDialog
// sets no such limit.
constexpr int kProbeTimeoutMs = 30000;
// Used twice: an own source must report exactly this version, and it is the IVersion written to
// the extension keys, those of classic modules included.
constexpr int kInputPluginVersion = 2;
constexpr int kDspPluginVersion = 1;

// A local static returned by reference, so a change by SetPluginWorkerForTests reaches all later
// helper calls.
CWString& WorkerOverride()
{
    static CWString s_strProgram;
    return s_strProgram;
}

CWString WorkerProgram()
{
    return WorkerOverride().IsEmpty() ? GetInstallFolder() + u"VXWorker" : WorkerOverride();
}

// Undoes backslash escapes: n, r and t become control characters, and another escaped character
// stands for itself, so two backslashes give one. A backslash at the very end has nothing to
// escape and is kept.
std::string Unescape(std::string_view sv)
{
    std::string str;
    for (size_t i = 0; i < sv.size(); ++i) {
        if (sv[i] != '\\' || i + 1 == sv.size()) {
            str += sv[i];
            continue;
        }
        const char ch = sv[++i];
        str += ch == 'n' ? '\n' : ch == 'r' ? '\r' : ch == 't' ? '\t' : ch;
    }
    return str;
}

// Splits at the first space: "text25 2" has the key text25 and the value 2 and is stored as
// mapTexts[25]. A line without a space is all key, with an empty value. A flag is on for exactly
// "1", and an unknown key is ignored.
void ReadProbeLine(const std::string& strLine, SPluginProbe& probe)
{
    const size_t nSpace = strLine.find(' ');
    const std::string strKey = strLine.substr(0, nSpace);
    const std::string strRaw = nSpace == std::string::npos ? std::string() : strLine.substr(nSpace + 1);
    const CWString strValue = CWString::FromUtf8(Unescape(strRaw));
    const bool bOn = strRaw == "1";
    if (strKey == "loaded")
        probe.bLoaded = bOn;
    else if (strKey == "own")
        probe.bOwn = bOn;
    else if (strKey == "classic")
        probe.bClassic = bOn;
    else if (strKey == "dsp")
        probe.bDsp = bOn;
    else if (strKey == "getdsp")
        probe.bGetDsp = bOn;
    else if (strKey == "vis")
        probe.bVis = bOn;
    else if (strKey == "source")
        probe.bSource = bOn;
    else if (strKey == "about")
        probe.bAbout = bOn;
    else if (strKey == "config")
        probe.bConfig = bOn;
    else if (strKey == "indesc")
        probe.strInputDescription = strValue;
    else if (strKey == "dspdesc")
        probe.strDspDescription = strValue;
    else if (strKey.rfind("text", 0) == 0)
        probe.mapTexts[ParseLeadingInt(CWString::FromUtf8(strKey.substr(4)).View())] = strValue;
    else if (strKey == "pair") {
        // The tab was escaped inside texts, so the first one parts the two.
        const size_t nTab = strRaw.find('\t');
        // The halves are unescaped after the split; doing it before would turn an escaped tab into
        // a real one and cut the text in the wrong place. Without a tab the whole value is the
        // extension list and the description stays empty.
        probe.aPairs.emplace_back(CWString::FromUtf8(Unescape(strRaw.substr(0, nTab))),
                                  nTab == std::string::npos ? CWString()
                                                            : CWString::FromUtf8(Unescape(strRaw.substr(nTab + 1))));
    }
}

// Writes "K" + the key's path to the installer's list.
void AddWrittenKey(ClassicPluginInstaller& installer, const CWString& strKey)
{
    // An entry looks like KPlugins\Input\mp3. An installer without a list gets no note.
    if (CWStringArray* pKeys = installer.GetKeyList())
        pKeys->Add(u"K" + strKey);
}

// The name of one key below a category: no separator may lead elsewhere.
bool IsKeyName(const CWString& strName)
{
    return strName.IsNotEmpty() && strName.Find(u'\\') < 0 && strName != u"." && strName != u"..";
}

} // namespace

void SetPluginWorkerForTests(const CWString& strProgram)
{
    WorkerOverride() = strProgram;
}

// True only when the helper ran and ended with exit code 0. On false the probe holds its defaults,
// so it can be read without checking the result.
bool ProbePluginLibrary(const CWString& strPath, SPluginProbe& probe)
{
    probe = SPluginProbe{};
    // A writable array, because mkstemp puts the real name over the X's.
    char szOutput[] = "/tmp/halvora-plugin-probe-XXXXXX";
    const int nFile = mkstemp(szOutput);
    if (nFile < 0)
        return false;
    // Only the name is needed from here on: the helper gets it as its last argument and this
    // function reads the file again by name.
    close(nFile);
    SRunOptions options;
    options.m_bWait = true;
    options.m_nTimeoutMs = kProbeTimeoutMs;
    const bool bRan = RunProgramWithOptions(WorkerProgram(),
                                            u"/ProbePlugin " + QuoteCommandLineArgument(strPath) + u" " +
                                                QuoteCommandLineArgument(CWString::FromUtf8(szOutput)),
                                            options) &&
                      options.m_nExitCode == 0;
    if (bRan) {
        std::ifstream file(szOutput, std::ios::binary);
        std::string strLine;
        while (std::getline(file, strLine))
            ReadProbeLine(strLine, probe);
        probe.bRan = true;
    } else {
        LogLine(eLogGeneral, u"ProbePluginLibrary", u"The helper gave no answer for %s (%d)", strPath,
                options.m_nExitCode);
    }
    // Reached after success and failure alike, so no temporary file stays behind.
    unlink(szOutput);
    return probe.bRan;
}

// Waits without a timeout, since the user decides how long the dialog stays open.
int RunPluginDialog(const CWString& strPath, const char16_t* pszAction)
{
    SRunOptions options;
    options.m_bWait = true;
    // The action goes in unquoted, so it must be a single word. A failed run still passes on an
    // exit code above 0; otherwise the result is -1.
    if (!RunProgramWithOptions(WorkerProgram(),
                               u"/PluginDialog " + QuoteCommandLineArgument(strPath) + u" " + pszAction, options))
        return options.m_nExitCode > 0 ? options.m_nExitCode : -1;
    return options.m_nExitCode;
}

// A library with both exports counts as an own source.
int GetClassicPluginKind(const SPluginProbe& probe)
{
    return probe.bOwn ? 0 : probe.bClassic ? 1 : -1;
}

CWString GetInputSourceText(const SPluginProbe& probe, int nIndex, const CWString& strDefault)
{
    const auto it = probe.mapTexts.find(nIndex);
    return probe.bSource && it != probe.mapTexts.end() ? it->second : strDefault;
}

// The default 1 differs from kInputPluginVersion, so RegisterClassicPlugin does not register a
// source that states no version.
int64_t GetInputSourceVersion(const SPluginProbe& probe)
{
    return TextToInt64(GetInputSourceText(probe, 25, u"1"));
}

// The list "mp3;ogg" gives the keys Plugins\Input\mp3 and Plugins\Input\ogg. An extension that is
// no plain key name, or whose key does not open, is skipped and the rest go on.
void RegisterInputExtensions(const CWString& strList, ClassicPluginInstaller& installer, const CWString& strDescription,
                             const CWString& strFileDescription, const CWString& strPath)
{
    CWStringArray aExtensions;
    aExtensions.Split(strList.View(), u";", true, ESplitEmpty::DropAll);
    for (int i = 0; i < aExtensions.GetCount(); ++i) {
        if (!IsKeyName(aExtensions[i]))
            continue;
        const CWString strKey = u"Plugins\\Input\\" + aExtensions[i];
        CSettingsKey key;
        if (!OpenSettingsKey(strKey, key, kSettingsCreate))
            continue;
        // Noted as soon as the key is open, so the uninstall record covers it even if a value
        // below is not written.
        AddWrittenKey(installer, strKey);
        key.WriteString(u"Path", strPath);
        key.WriteString(u"Plugin Description", strDescription);
        key.WriteString(u"File Description", strFileDescription);
        key.WriteString(u"Name", installer.GetName());
        key.WriteInt(u"IVersion", kInputPluginVersion);
    }
}

// A non-zero nQuiet drops the message boxes; the keys written and the result stay the same.
int RegisterClassicPlugin(ClassicPluginInstaller& installer, const CWString& strPath, int nQuiet)
{
    CLogScope scope(eLogGeneral, u"RegisterClassicPlugin");
    CWStringArray aLocalKeys;
    CWStringArray* pOwnList = installer.GetKeyList();
    // The uninstall record is built from the key list, so a caller that set none gets a local one
    // for this run.
    if (!pOwnList)
        installer.SetKeyList(&aLocalKeys);
    // The probe's result can be ignored: after a failure no type fits, and the run ends at the
    // message that the plug-in cannot be loaded.
    SPluginProbe probe;
    (void)ProbePluginLibrary(strPath, probe);
    int nResult = 0;
    if (GetClassicPluginKind(probe) == 0 && probe.bSource) {
        const CWString strName = GetInputSourceText(probe, 2, u"Unknown Input Plugin");
        // A name the caller has set wins over the plug-in's own; the same holds for the other
        // types below.
        if (installer.GetName().IsEmpty())
            installer.SetName(strName);
        const int64_t nVersion = GetInputSourceVersion(probe);
        if (nVersion == kInputPluginVersion) {
            CWStringArray aPieces;
            // Text 4 alternates extension and description: "mp3;MPEG audio;ogg;Ogg audio" gives
            // two rounds, at i = 0 and i = 2. Empty pieces are kept, since dropping one would
            // shift the later pairs. A missing last description becomes empty.
            aPieces.Split(GetInputSourceText(probe, 4, CWString()).View(), u";", false, ESplitEmpty::Keep);
            for (int i = 0; i < aPieces.GetCount(); i += 2) {
                const CWString strFileDescription = i + 1 < aPieces.GetCount() ? aPieces[i + 1] : CWString();
                RegisterInputExtensions(aPieces[i], installer, strName, strFileDescription, strPath);
            }
            nResult = 1;
        } else if (!nQuiet) {
            ShowMessageBox(CWString::FormatNew(u"The input plugin '%s' is not the correct version.\r\n\r\nPlugin "
                                               u"version: %d\r\nRequired version: %d",
                                               installer.GetName(), static_cast<int>(nVersion), kInputPluginVersion),
                           Translate(u"Information"));
        }
    }
    if (!nResult && GetClassicPluginKind(probe) == 1) {
        if (installer.GetName().IsEmpty())
            installer.SetName(probe.strInputDescription);
        for (const auto& pair : probe.aPairs)
            RegisterInputExtensions(pair.first, installer, probe.strInputDescription, pair.second, strPath);
        nResult = 1;
    }
    if (!nResult && probe.bDsp) {
        if (installer.GetName().IsEmpty())
            installer.SetName(probe.strDspDescription);
        const CWString strKey = u"Plugins\\DSP\\" + installer.GetName();
        CSettingsKey key;
        // The name becomes one key level. If it is not fit for that, or the key does not open,
        // nResult stays 0 and the later cases are tried.
        if (IsKeyName(installer.GetName()) && OpenSettingsKey(strKey, key, kSettingsCreate)) {
            AddWrittenKey(installer, strKey);
            key.WriteString(u"Path", strPath);
            key.WriteString(u"Description", probe.strDspDescription);
            // The manager and the DSP page list only entries of version 1.
            key.WriteInt(u"IVersion", kDspPluginVersion);
            nResult = 1;
        }
    }
    if (!nResult && probe.bVis) {
        if (!nQuiet)
            ShowMessageBox(Translate(u"Winamp 2.x visualization plug-ins are not supported."),
                           Translate(u"Information"));
        nResult = 1;
    } else if (!nResult && !nQuiet) {
        if (probe.bLoaded)
            ShowMessageBox(Translate(u"Unsupported plugin type.  The plugin can not be installed."),
                           Translate(u"Information"));
        else
            ShowInformationBox(u"Cannot load plug-in.\r\n\r\n%s", strPath);
    }
    CWStringArray& aKeys = *installer.GetKeyList();
    CSettingsKey record;
    // Without a written key there is nothing to uninstall, so no record is made.
    if (aKeys.GetCount() > 0 && IsKeyName(installer.GetName()) &&
        OpenSettingsKey(CWString(kUninstallKey) + u"\\" + installer.GetName(), record, kSettingsCreate)) {
        // Numbers the keys backwards: of three keys, value "0" holds the last one written and
        // value "2" the first.
        for (int i = 0; i < aKeys.GetCount(); ++i)
            record.WriteString(CWString::FormatNew(u"%d", i), aKeys[aKeys.GetCount() - 1 - i]);
    }
    scope.Log(u"%s: %d (%d keys)", strPath, nResult, aKeys.GetCount());
    // The local list ends with this function, so the installer must not keep its address.
    if (!pOwnList)
        installer.SetKeyList(nullptr);
    return nResult;
}
