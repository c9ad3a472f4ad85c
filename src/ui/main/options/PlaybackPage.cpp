/*
 * Edits the playback settings of one zone as option rows and runs the commands among them. Opening
 * the page loads the settings, turns values such as the output plugin into positions in choice
 * lists and adds the rows; saving loads the settings again, turns positions back into values and
 * stores them. The plugin and track change lists are therefore kept from filling to saving. Rows
 * are found by translated path, so filling, saving and command handling must build paths from the
 * same constants. Engine settings and television commands run through functions installed from
 * outside.
 */
#include "ui/main/options/PlaybackPage.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "platform/afx/Wnd.h"
#include "playback/engine/OutputPluginChoice.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerCoreSettings.h"
#include "playback/zones/PlayerZone.h"
#include "system/caches/CachedFiles.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IOutputPlugin.h"
#include "system/modules/LibraryHandle.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/kit/FolderBrowseEdit.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr char16_t kPlaybackAudio[] = u"Audio";
constexpr char16_t kPlaybackTrackChange[] = u"Track Change";
constexpr char16_t kPlaybackStopSeek[] = u"Stop & Seek";
constexpr char16_t kPlaybackAlternate[] = u"Alternate Mode Settings";
constexpr char16_t kPlaybackSwitchTracks[] = u"Switch tracks";
constexpr char16_t kPlaybackOutputMode[] = u"Output mode";
constexpr char16_t kPlaybackOutputSettings[] = u"Output mode settings...";
constexpr char16_t kPlaybackPrebuffering[] = u"Prebuffering";
constexpr char16_t kPlaybackTrimSilence[] = u"Do not play silence (leading and trailing)";
constexpr char16_t kPlaybackGapless[] = u"Use gapless for sequential album tracks";
constexpr char16_t kPlaybackVideo[] = u"Video";
constexpr char16_t kPlaybackVideoSettings[] = u"Video playback settings...";
constexpr char16_t kPlaybackDvdSettings[] = u"DVD playback settings...";
constexpr char16_t kPlaybackDisplaySettings[] = u"Display settings...";
constexpr char16_t kPlaybackTVTuner[] = u"TV Tuner";
constexpr char16_t kPlaybackTVSettings[] = u"TV settings...";
constexpr char16_t kPlaybackTVReset[] = u"Reset TV settings...";
// Both the name of the plugin's settings key and the file name of its module in the program
// folder.
constexpr char16_t kPlaybackShippedOutputName[] = u"ZN Output";
constexpr char16_t kPlaybackImages[] = u"Images";
constexpr char16_t kPlaybackRaw[] = u"RAW Image Settings";
constexpr char16_t kPlaybackRawQuality[] = u"RAW Decode Quality";
constexpr char16_t kPlaybackRawCache[] = u"RAW Cache";
constexpr char16_t kPlaybackRawDirectory[] = u"RAW Cache Directory";
// The %s stays in the row's path: Path does not format it, so filling and saving must both use
// this unformatted text.
constexpr char16_t kPlaybackRawLimit[] = u"Limit Cache Size to: %s MBs";
constexpr char16_t kPlaybackRawClear[] = u"Clear RAW Cache";
constexpr char16_t kPlaybackImageSettings[] = u"Image playback settings...";
constexpr int kPlaybackImagesOption = 19;
constexpr int kPlaybackRawCacheOption = 149;
constexpr int kPlaybackDefaultRawLimitMb = 256;
// One of the engine settings page numbers, with 0 for display, 2 for DVD and 3 for video below.
constexpr int kPlaybackImagePage = 1;
constexpr int kPlaybackVideoOption = 20;
constexpr int kPlaybackTelevisionOption = 1;
// Two fallbacks for two directions: 6000 ms is stored when the row holds no valid position, and
// position 2 is shown when the stored time is not among the choices.
constexpr int kPlaybackDefaultPrebufferMs = 6000;
constexpr int kPlaybackDefaultPrebufferIndex = 2;
constexpr int kPlaybackNoteHeight = 20;
// Room for two lines: the no-output note, nearly as wide as the page, wraps at a wider font.
constexpr int kPlaybackOutputNoteHeight = 36;
// Engine settings pages.
constexpr int kPlaybackDisplayPage = 0;
constexpr int kPlaybackDvdPage = 2;
constexpr int kPlaybackVideoPage = 3;

// One opener for all pages, built on first use, so it can be installed before a page exists.
std::function<void(int, int)>& PlaybackEngineSettingsOpener()
{
    static std::function<void(int, int)> s_fnOpener;
    return s_fnOpener;
}

CPropertiesPlaybackDlg::STelevisionCommands& PlaybackTelevisionCommands()
{
    static CPropertiesPlaybackDlg::STelevisionCommands s_commands;
    return s_commands;
}

// Appends an entry for each plugin of one module that gives its name. The entry keeps the plugin's
// index within the module, which can differ from its place in the list: if plugin 0 fails the name
// query, plugin 1 may become entry 0 but still has to be made with index 1. A module without a
// path or one that does not load adds nothing.
void AddOutputModulePlugins(const CWString& strModule, const CWString& strPath, int nIndex, int& nPreselect,
                            std::vector<SOutputPluginEntry>& aEntries)
{
    // Declared ahead of the plugins made from it, so each plugin is released while the library
    // handle still exists.
    CLibraryHandle module;
    if (strModule.IsEmpty() || !module.Load(strModule))
        return;
    // No count is asked for: the first index that yields no plugin ends the list, while a plugin
    // that only fails its name query is passed over.
    for (int i = 0;; ++i) {
        COutputPluginPtr spPlugin = MakeOutputPlugin(module, i);
        if (!spPlugin)
            break;
        std::u16string strName(kOutputPluginNameUnits, u'\0');
        if (spPlugin->Query(kOutputQueryName, strName.data()) != 0)
            continue;
        // Limits the name to kOutputPluginNameUnits - 1 units even if the plugin filled the whole
        // buffer.
        strName[kOutputPluginNameUnits - 1] = u'\0';
        // Path and index must both match, as one module can give several entries. The size before
        // the push is the place this entry is about to take: with two entries present, it is 2.
        if (strModule.CompareNoCase(strPath.View()) == 0 && i == nIndex)
            nPreselect = static_cast<int>(aEntries.size());
        aEntries.push_back({CWString(strName.c_str()), strModule, i});
    }
}

} // namespace

// Collects the plugins of all modules registered under the plugins key and sets nPreselect to the
// entry that matches the stored path and index. When none matches, nPreselect stays 0 and the
// first entry is shown as chosen.
std::vector<SOutputPluginEntry> LoadOutputPlugins(const CWString& strPath, int nIndex, int& nPreselect)
{
    nPreselect = 0;
    std::vector<SOutputPluginEntry> aEntries;
    CSettingsKey plugins;
    if (OpenSettingsKey(kOutputPluginsKey, plugins)) {
        for (const CWString& strName : plugins.GetSubKeyNames()) {
            CSettingsKey plugin;
            if (OpenSettingsKey(CWString(kOutputPluginsKey) + u"\\" + strName, plugin))
                AddOutputModulePlugins(plugin.ReadString(u"Path"), strPath, nIndex, nPreselect, aEntries);
        }
    }
    // Keeps the list from being empty, so position 0 exists for the row. The empty path marks this
    // entry as no real plugin; ShowOutputPluginSettings does not try to load it.
    if (aEntries.empty())
        aEntries.push_back({Translate(u"no output plugins installed"), CWString(), 0});
    return aEntries;
}

// Records the program folder in the plugins key and the shipped module's full path in a subkey,
// where LoadOutputPlugins finds it. For a folder "/opt/app" the two values are "/opt/app" and
// "/opt/app/ZN Output". Does nothing when the module folder is unknown.
void RegisterShippedOutputPlugin()
{
    const CWString strFolder = GetModuleFolder();
    if (strFolder.IsEmpty())
        return;
    const CWString strShippedKey = CWString(kOutputPluginsKey) + u"\\" + kPlaybackShippedOutputName;
    const CWString strShippedPath = strFolder + u"/" + kPlaybackShippedOutputName;
    // Written only when it changed: each write saves the settings file, and the page is made
    // each time the dialog opens.
    {
        CSettingsKey plugins;
        CSettingsKey shipped;
        if (OpenSettingsKey(kOutputPluginsKey, plugins) && plugins.ReadString(u"Path") == strFolder &&
            OpenSettingsKey(strShippedKey, shipped) && shipped.ReadString(u"Path") == strShippedPath)
            return;
    }
    // Reached when a key is missing or holds another path, for example after the program folder
    // moved. The keys opened for the check are out of scope by now, and these are opened with
    // leave to create them.
    CSettingsKey plugins;
    if (!OpenSettingsKey(kOutputPluginsKey, plugins, kSettingsCreate))
        return;
    (void)plugins.WriteString(u"Path", strFolder);
    CSettingsKey shipped;
    if (OpenSettingsKey(strShippedKey, shipped, kSettingsCreate))
        (void)shipped.WriteString(u"Path", strShippedPath);
}

// Translates each part and joins them with a backslash, so {"Audio", "Stop & Seek", "Seek"} gives
// "Audio\Stop & Seek\Seek" where the labels are untranslated. The result depends on the language,
// so compare it with other results of Path and not with fixed text.
CWString CPropertiesPlaybackDlg::Path(std::initializer_list<const char16_t*> apszParts)
{
    CWString strPath;
    for (const char16_t* pszPart : apszParts)
        strPath += (strPath.IsEmpty() ? CWString() : CWString(u"\\")) + Translate(pszPart);
    return strPath;
}

// Replaces the opener for all pages; an empty function brings back the log line in
// ShowEngineSettings.
void CPropertiesPlaybackDlg::SetEngineSettingsOpener(std::function<void(int nZone, int nPage)> fnOpener)
{
    PlaybackEngineSettingsOpener() = std::move(fnOpener);
}

void CPropertiesPlaybackDlg::SetTelevisionCommands(STelevisionCommands commands)
{
    PlaybackTelevisionCommands() = std::move(commands);
}

// The RAW cache directory is copied into the page here and not read again in OnInitialize. The row
// shows this copy, the folder dialog changes it, and SaveImageOptions hands it to the cache.
CPropertiesPlaybackDlg::CPropertiesPlaybackDlg(int nZone)
    : m_nZone(nZone), m_spSettings(std::make_unique<CPlayerCoreSettings>(nZone))
{
    (void)m_spSettings->Load();
    m_strRawCacheDirectory = CRawImageCacheHelper().GetDirectory();
}

void CPropertiesPlaybackDlg::AddImageRows()
{
    VXPropertyList& rows = GetRows();
    const CRawImageCacheHelper cache;
    (void)rows.AddNumberRow(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawQuality}), cache.GetQuality(),
                            CRawImageCacheHelper::GetQualityNames(), nullptr, 1);
    if (GetProductOption(kPlaybackRawCacheOption)) {
        (void)rows.AddNumberRow(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawCache}), cache.GetCacheType(),
                                CRawImageCacheHelper::GetCacheTypeNames(), nullptr, 1);
        // A command row, since the folder is chosen in a dialog; its current value is shown as the
        // row's text, which ChooseRawCacheDirectory must build with the same prefix.
        const CWString strDirectoryPath = Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawDirectory});
        (void)rows.AddCommandRow(strDirectoryPath);
        rows.SetRowValueText(strDirectoryPath, Translate(u"Cache Directory: ") + m_strRawCacheDirectory);
        // 0 stands for no limit and gives an unticked row; 512 gives a ticked row with the text
        // "512".
        const int nLimit = cache.GetMaxSize();
        (void)rows.AddCheckEditRow(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawLimit}), nLimit != 0 ? 1 : 0,
                                   CWString::FormatNew(u"%d", nLimit));
        // Decided by the stored cache type when the rows are filled, so choosing another type in
        // the row does not add or remove this command.
        if (CCachedFilesHelper::IsSpecifiedDirectoryType(cache.GetCacheType()))
            (void)rows.AddCommandRow(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawClear}));
    }
    (void)rows.AddCommandRow(Path({kPlaybackImages, kPlaybackImageSettings}));
}

void CPropertiesPlaybackDlg::SaveImageOptions()
{
    if (!GetProductOption(kPlaybackRawCacheOption))
        return;
    const VXPropertyList& rows = GetRows();
    CRawImageCacheHelper cache;
    // Gets the newly chosen cache type before the calls below hand over the new quality, directory
    // and size, so the cache still has its former values for those when it runs.
    cache.AskDeleteOldCache(rows.GetRowValueNumber(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawCache})), false);
    (void)cache.SetQuality(rows.GetRowValueNumber(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawQuality})));
    (void)cache.SetDirectory(m_strRawCacheDirectory);
    int bLimited = 0;
    CWString strLimit;
    (void)rows.GetCheckEditValue(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawLimit}), bLimited, strLimit);
    // An unticked row stores 0, no limit, whatever its text says. A ticked row with "0" would mean
    // the same, so it is reported and becomes 256 instead.
    int nLimit = bLimited ? ParseLeadingInt(strLimit.View()) : 0;
    if (bLimited && nLimit == 0) {
        ShowMessageBox(Translate(u"Invalid max cache size.  Setting cache size to 256MBs.."),
                       Translate(u"Information"));
        nLimit = kPlaybackDefaultRawLimitMb;
    }
    (void)cache.SetMaxSize(nLimit);
}

// Changes only the page's copy of the directory and the row's text; the cache learns of it when
// the page is saved. An empty answer from the folder dialog keeps the former directory.
void CPropertiesPlaybackDlg::ChooseRawCacheDirectory()
{
    CFolderBrowseEdit browse(CWnd::FromHandle(GetHwnd()), Translate(u"Select Base Path"), m_strRawCacheDirectory, true);
    const CWString strChosen = browse.BrowseForFolder();
    if (strChosen.IsNotEmpty())
        m_strRawCacheDirectory = strChosen;
    GetRows().SetRowValueText(Path({kPlaybackImages, kPlaybackRaw, kPlaybackRawDirectory}),
                              Translate(u"Cache Directory: ") + m_strRawCacheDirectory);
}

CPropertiesPlaybackDlg::~CPropertiesPlaybackDlg() = default;

// The base call comes first because it creates the row list that LoadRows later shows. The
// settings are loaded again so that the rows show what is stored now and not what was stored when
// the page object was made.
void CPropertiesPlaybackDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    m_refNote = AddLabel(Translate(u"NOTE: Changes take effect once playback is stopped"));
    // The output choice cannot make playback heard without a sound server: the page says so.
    const EEngineOutput eOutput = GetEngineOutputInUse(m_nZone);
    if (eOutput == eEngineOutputNone || eOutput == eEngineOutputNoneFast) {
        // The text is also the sign for LayoutChildren to make room for the second note; it stays
        // empty when an output is in use.
        m_strOutputNote = Translate(u"No output is available: no sound server (PipeWire or PulseAudio) can be "
                                    u"reached, so playback is not heard");
        m_refOutputNote = AddLabel(m_strOutputNote);
        if (auto* pNote = dynamic_cast<VXStatic*>(m_refOutputNote.GetRegisteredWnd()))
            pNote->extraFormat = true; // wraps
    }
    (void)m_spSettings->Load();
    AddRows();
    // These two groups are given to LoadRows by their path plus a closing backslash, which Path
    // does not add.
    CWStringArray aCollapsed;
    aCollapsed.Add(Path({kPlaybackAudio, kPlaybackAlternate}) + u"\\");
    aCollapsed.Add(Path({kPlaybackImages, kPlaybackRaw}) + u"\\");
    GetRows().LoadRows(nullptr, &aCollapsed);
}

// Stacks the notes above the row list. With the area starting at 0, the first note takes 0 to 20,
// the output note, if there is one, 20 to 56, and the list the rest. In a very low page the
// bottoms are cut at the area's edge: at a height of 30 the second note gets 20 to 30.
void CPropertiesPlaybackDlg::LayoutChildren(VXLayoutRect& area)
{
    // Read before the base call, which receives the area by reference. That call spreads the list
    // over the whole page, so the list has to be moved below the notes after it.
    const VXRect rc = area.GetArea(1);
    CPropertiesBaseDlg::LayoutChildren(area);
    int nNoteBottom = std::min<int>(rc.bottom, rc.top + kPlaybackNoteHeight);
    m_refNote.SetRect(VXRect(rc.left, rc.top, rc.right, nNoteBottom));
    if (m_strOutputNote.IsNotEmpty()) {
        const int nTop = nNoteBottom;
        nNoteBottom = std::min<int>(rc.bottom, nTop + kPlaybackOutputNoteHeight);
        m_refOutputNote.SetRect(VXRect(rc.left, nTop, rc.right, nNoteBottom));
    }
    if (GetRows().GetHwnd())
        VXWndRef::FromWnd(&GetRows()).SetRect(VXRect(rc.left, nNoteBottom, rc.right, rc.bottom));
}

// Fills the list from m_spSettings, which must be loaded by then. Old rows are cleared first, so
// it can run again without doubling them. Choice rows hold a position, not the setting itself, and
// take their choices as one text joined with "|".
void CPropertiesPlaybackDlg::AddRows()
{
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    const CPlayerCoreSettings& settings = *m_spSettings;

    int nPreselect = 0;
    // Kept as a member because the row's value is a position in this very list: SaveOptions and
    // ShowOutputPluginSettings use it to get back to the module path and plugin index.
    m_aOutputPlugins = LoadOutputPlugins(settings.outputPluginPath, settings.outputPluginIndex, nPreselect);
    CWStringArray aNames;
    for (const SOutputPluginEntry& entry : m_aOutputPlugins)
        aNames.Add(entry.strName);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackOutputMode}), nPreselect, aNames.Join(u"|"), nullptr, 1);
    (void)rows.AddCommandRow(Path({kPlaybackAudio, kPlaybackOutputSettings}));

    std::vector<int> anPrebuffers;
    GetPrebufferChoices(aNames, anPrebuffers);
    // Turns the stored time into its position among the choices; a time that is not offered shows
    // as position 2.
    const auto itPrebuffer = std::find(anPrebuffers.begin(), anPrebuffers.end(), settings.secondaryBufferMinimumMs);
    const int nPrebuffer = itPrebuffer == anPrebuffers.end() ? kPlaybackDefaultPrebufferIndex
                                                             : static_cast<int>(itPrebuffer - anPrebuffers.begin());
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackPrebuffering}), nPrebuffer, aNames.Join(u"|"), nullptr, 1);

    CWStringArray aTrackChanges;
    // One choice stands for a mode together with a time. The same list serves the normal and the
    // alternate row, and ReadTrackChange later takes both values from it by position.
    BuildTrackChangeChoices(m_aTrackChanges, aTrackChanges);
    const CWString strTrackChanges = aTrackChanges.Join(u"|");
    (void)rows.AddNumberRow(
        Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackSwitchTracks}),
        FindTrackChangeChoice(m_aTrackChanges, settings.betweenTracksMode, settings.betweenTracksMs), strTrackChanges,
        nullptr, 1);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackTrimSilence}), settings.trimSilence,
                            CWString());
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackGapless}),
                            settings.gaplessSequentialAlbumTracks, CWString());

    CWStringArray aSeekNames;
    CWStringArray aStopNames;
    GetSeekModeNames(aSeekNames);
    GetStopModeNames(aStopNames);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackStopSeek, u"Seek"}), settings.seekMode,
                            aSeekNames.Join(u"|"), nullptr, 1);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackStopSeek, u"Stop"}), settings.stopMode,
                            aStopNames.Join(u"|"), nullptr, 1);
    (void)rows.AddNumberRow(
        Path({kPlaybackAudio, kPlaybackAlternate, kPlaybackSwitchTracks}),
        FindTrackChangeChoice(m_aTrackChanges, settings.betweenTracksModeAlt, settings.betweenTracksMsAlt),
        strTrackChanges, nullptr, 1);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackAlternate, u"Stop"}), settings.stopModeAlt,
                            aStopNames.Join(u"|"), nullptr, 1);
    (void)rows.AddNumberRow(Path({kPlaybackAudio, kPlaybackAlternate, u"Seek"}), settings.seekModeAlt,
                            aSeekNames.Join(u"|"), nullptr, 1);
    // Image, video and television groups depend on the product options; the display settings
    // command below is added in every case.
    if (GetProductOption(kPlaybackImagesOption))
        AddImageRows();
    if (GetProductOption(kPlaybackVideoOption)) {
        (void)rows.AddCommandRow(Path({kPlaybackVideo, kPlaybackVideoSettings}));
        (void)rows.AddCommandRow(Path({kPlaybackVideo, kPlaybackDvdSettings}));
    }
    if (GetProductOption(kPlaybackTelevisionOption)) {
        (void)rows.AddCommandRow(Path({kPlaybackTVTuner, kPlaybackTVSettings}));
        (void)rows.AddCommandRow(Path({kPlaybackTVTuner, kPlaybackTVReset}));
    }
    (void)rows.AddCommandRow(Path({kPlaybackDisplaySettings}));
}

void CPropertiesPlaybackDlg::OnHelp()
{
    (void)OpenHelpTopic(kPlaybackHelpTopic);
}

int CPropertiesPlaybackDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The answer is 1 even when the settings could not be stored, so this page does not hold the
    // dialog open; SaveOptions logs that case.
    SaveOptions();
    return 1;
}

// The reverse of FindTrackChangeChoice in AddRows: position to mode and time. A position outside
// the list leaves both arguments as they were, which in SaveOptions means the values just loaded.
void CPropertiesPlaybackDlg::ReadTrackChange(const CWString& strPath, int& nMode, int& nMs) const
{
    const int nChoice = GetRows().GetRowValueNumber(strPath);
    if (nChoice < 0 || nChoice >= static_cast<int>(m_aTrackChanges.size()))
        return;
    nMode = m_aTrackChanges[static_cast<size_t>(nChoice)].nMode;
    nMs = m_aTrackChanges[static_cast<size_t>(nChoice)].nMs;
}

// Puts the rows' values over freshly loaded settings, so that settings this page has no row for
// keep what is stored now instead of going back to their state when the page opened. Each path
// must be the one AddRows used, or the value is not that of the intended row.
void CPropertiesPlaybackDlg::SaveOptions()
{
    CLogScope scope(eLogGeneral, u"CPropertiesPlaybackDlg::SaveOptions");
    CPlayerCoreSettings& settings = *m_spSettings;
    (void)settings.Load();
    const VXPropertyList& rows = GetRows();
    const int nOutput = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackOutputMode}));
    // A position outside the list keeps the loaded plugin. Path and index are taken together,
    // since an index has a meaning only within its module.
    if (nOutput >= 0 && nOutput < static_cast<int>(m_aOutputPlugins.size())) {
        settings.outputPluginPath = m_aOutputPlugins[static_cast<size_t>(nOutput)].strPath;
        settings.outputPluginIndex = m_aOutputPlugins[static_cast<size_t>(nOutput)].nIndex;
    }
    CWStringArray aNames;
    std::vector<int> anPrebuffers;
    // The list is built anew rather than kept from AddRows, so GetPrebufferChoices has to give the
    // same order both times for the position to lead back to the time shown.
    GetPrebufferChoices(aNames, anPrebuffers);
    const int nPrebuffer = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackPrebuffering}));
    settings.secondaryBufferMinimumMs = nPrebuffer >= 0 && nPrebuffer < static_cast<int>(anPrebuffers.size())
                                            ? anPrebuffers[static_cast<size_t>(nPrebuffer)]
                                            : kPlaybackDefaultPrebufferMs;
    settings.trimSilence = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackTrimSilence}));
    settings.gaplessSequentialAlbumTracks = rows.GetRowValueNumber(
        Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackGapless}));
    ReadTrackChange(Path({kPlaybackAudio, kPlaybackTrackChange, kPlaybackSwitchTracks}), settings.betweenTracksMode,
                    settings.betweenTracksMs);
    settings.seekMode = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackStopSeek, u"Seek"}));
    settings.stopMode = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackStopSeek, u"Stop"}));
    ReadTrackChange(Path({kPlaybackAudio, kPlaybackAlternate, kPlaybackSwitchTracks}), settings.betweenTracksModeAlt,
                    settings.betweenTracksMsAlt);
    settings.stopModeAlt = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackAlternate, u"Stop"}));
    settings.seekModeAlt = rows.GetRowValueNumber(Path({kPlaybackAudio, kPlaybackAlternate, u"Seek"}));
    // Names the three groups of settings this page edits: output plugin, transitions and
    // buffering. A new row whose setting belongs to another group needs that group's flag here.
    if (!settings.Save(kPlayerCoreOutputPlugin | kPlayerCoreTransitions | kPlayerCoreBuffering))
        scope.Log(u"The playback settings of zone %d were not stored", m_nZone);
    SaveImageOptions();
}

// Runs the command rows and ignores other events. Commands act at once and do not wait for OK,
// with one exception: a chosen RAW cache directory is only remembered until the page is saved.
int CPropertiesPlaybackDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand)
        return 1;
    // The event names its row by path only, so each candidate path is built in the current
    // language and compared without case.
    const auto matches = [&strPath](std::initializer_list<const char16_t*> apszParts) {
        return strPath.CompareNoCase(Path(apszParts).View()) == 0;
    };
    if (matches({kPlaybackDisplaySettings}))
        ShowEngineSettings(kPlaybackDisplayPage);
    else if (matches({kPlaybackVideo, kPlaybackVideoSettings}))
        ShowEngineSettings(kPlaybackVideoPage);
    else if (matches({kPlaybackVideo, kPlaybackDvdSettings}))
        ShowEngineSettings(kPlaybackDvdPage);
    else if (matches({kPlaybackAudio, kPlaybackOutputSettings}))
        ShowOutputPluginSettings();
    else if (matches({kPlaybackImages, kPlaybackImageSettings}))
        ShowEngineSettings(kPlaybackImagePage);
    else if (matches({kPlaybackImages, kPlaybackRaw, kPlaybackRawClear}))
        CRawImageCacheHelper().ClearCache();
    else if (matches({kPlaybackImages, kPlaybackRaw, kPlaybackRawDirectory}))
        ChooseRawCacheDirectory();
    else if (matches({kPlaybackTVTuner, kPlaybackTVSettings}))
        RunTelevisionCommand(false);
    else if (matches({kPlaybackTVTuner, kPlaybackTVReset}))
        RunTelevisionCommand(true);
    return 1;
}

// Runs one of the two installed television functions. Both requests are logged before the check,
// with a note when the function is missing, and then nothing further happens.
void CPropertiesPlaybackDlg::RunTelevisionCommand(bool bReset)
{
    const STelevisionCommands& commands = PlaybackTelevisionCommands();
    // Only the function that is needed is tested, so one of them can be installed without the
    // other.
    const bool bInstalled = bReset ? static_cast<bool>(commands.fnReset) : static_cast<bool>(commands.fnShowOptions);
    LogLine(eLogGeneral, u"CPropertiesPlaybackDlg::RunTelevisionCommand", u"%s for zone %d%s",
            CWString(bReset ? u"Reset TV settings" : u"TV settings"), m_nZone,
            CWString(bInstalled ? u"" : u": no television installed"));
    if (!bInstalled)
        return;
    if (bReset)
        commands.fnReset(GetHwnd(), m_nZone);
    else
        commands.fnShowOptions();
}

void CPropertiesPlaybackDlg::ShowEngineSettings(int nPage)
{
    // The zone playing now, whichever zone the page edits.
    CHVPlayerCore* pCore = GetPlayerCore();
    const int nZone = pCore ? pCore->GetCurrentZone() : m_nZone;
    // An installed opener takes over completely. Without one no window appears: the rest only logs
    // the page, the zone and whether that zone has an engine.
    if (PlaybackEngineSettingsOpener()) {
        PlaybackEngineSettingsOpener()(nZone, nPage);
        return;
    }
    // The zone may have no object; the log line then reports engine 0.
    CPlayerZone* pZone = GetPlayerZone(nZone);
    const bool bEngine = pZone && pZone->GetPlaybackEngine(true) != nullptr;
    LogLine(eLogGeneral, u"CPropertiesPlaybackDlg::ShowEngineSettings",
            u"Settings page %d of zone %d: engine %d, the engine has no settings pages", nPage, nZone, bEngine ? 1 : 0);
}

// Opens the settings of the plugin chosen in the row right now, even if that choice is not saved
// yet. An empty path, a module that does not load, a plugin that cannot be made and one without
// settings all end in the same message below.
void CPropertiesPlaybackDlg::ShowOutputPluginSettings()
{
    const int nChoice = GetRows().GetRowValueNumber(Path({kPlaybackAudio, kPlaybackOutputMode}));
    if (nChoice >= 0 && nChoice < static_cast<int>(m_aOutputPlugins.size())) {
        const SOutputPluginEntry& entry = m_aOutputPlugins[static_cast<size_t>(nChoice)];
        // Outlives the plugin declared inside the block, which comes from this library and runs
        // its settings command while the handle exists.
        CLibraryHandle module;
        if (entry.strPath.IsNotEmpty() && module.Load(entry.strPath)) {
            // The index counts plugins within the module, not entries in the row, so the entry's
            // own nIndex is used. The plugin is told the page's zone before it is asked for its
            // settings.
            if (COutputPluginPtr spPlugin = MakeOutputPlugin(module, entry.nIndex)) {
                (void)spPlugin->Set(kOutputSetZone, CWString::FormatNew(u"%d", m_nZone).GetString());
                if (spPlugin->Query(kOutputQueryHasSettings, nullptr) != 0) {
                    (void)spPlugin->Command(kOutputCommandSettings, GetHwnd(), 0);
                    return;
                }
            }
        }
    }
    ShowMessageBox(Translate(u"The selected output mode does not have any custom settings."),
                   Translate(u"Information"));
}
