#pragma once
// CPropertiesPlaybackDlg: the "Playback" page of the Options dialog for one zone: the output
// plug-in, prebuffering, the track change, seek and stop modes and their alternate set, as option
// rows over the zone's "Player Core" record, with command rows for the output plug-in's settings
// and the zone's DSP window. The page only stores: the engine takes the values when it next
// starts, as the note above the rows says.
//
// Output plug-ins are the modules registered under "Plugins\Output"; each is loaded only while
// its plug-ins are listed or its settings are opened.
//
// Ruling: a "Switch tracks" row without a choice (a stored mode that none of the choices has)
// keeps the stored mode and milliseconds on OK.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "playback/zones/PlaybackModeNames.h"
#include "ui/main/options/OptionsPage.h"

class CPlayerCoreSettings;

inline constexpr int kPlaybackHelpTopic = 25;

struct SOutputPluginEntry {
    CWString strName;
    CWString strPath;
    int nIndex = 0;
};

// The plug-ins of the registered output modules; nPreselect ends at the entry of the given path
// and index (0 when none is). With no plug-in at all, one entry "no output plugins installed".
std::vector<SOutputPluginEntry> LoadOutputPlugins(const CWString& strPath, int nIndex, int& nPreselect);
// Start-up: registers the output module that ships with the program.
void RegisterShippedOutputPlugin();

class CPropertiesPlaybackDlg : public CPropertiesBaseDlg {
public:
    explicit CPropertiesPlaybackDlg(int nZone);
    ~CPropertiesPlaybackDlg() override;
    const char* GetTypeName() const override { return "CPropertiesPlaybackDlg"; }

    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    int GetZone() const { return m_nZone; }
    const std::vector<SOutputPluginEntry>& GetOutputPlugins() const { return m_aOutputPlugins; }
    const std::vector<STrackChangeChoice>& GetTrackChangeChoices() const { return m_aTrackChanges; }
    // What the page says of the output in use: empty while playback is heard.
    const CWString& GetOutputNote() const { return m_strOutputNote; }
    // A row path: each component translated, joined with "\".
    static CWString Path(std::initializer_list<const char16_t*> apszParts);

    // What "Display settings..." asks of the current zone's engine (settings page 0); tests
    // record it. Empty: the engine's own.
    static void SetEngineSettingsOpener(std::function<void(int nZone, int nPage)> fnOpener);
    // What the "TV Tuner" rows run: television installs them; without them the rows do nothing.
    struct STelevisionCommands {
        std::function<void()> fnShowOptions;
        std::function<void(HWND hWindow, int nZone)> fnReset;
    };
    static void SetTelevisionCommands(STelevisionCommands commands);

private:
    void AddRows();
    // The "Images" rows, with the RAW image cache's when the product has that cache.
    void AddImageRows();
    void SaveOptions();
    void SaveImageOptions();
    void ChooseRawCacheDirectory();
    void ShowOutputPluginSettings();
    void ShowEngineSettings(int nPage);
    void RunTelevisionCommand(bool bReset);
    // The choice of a "Switch tracks" row into its mode and milliseconds (kept without a choice).
    void ReadTrackChange(const CWString& strPath, int& nMode, int& nMs) const;

    int m_nZone;
    std::unique_ptr<CPlayerCoreSettings> m_spSettings;
    std::vector<SOutputPluginEntry> m_aOutputPlugins;
    std::vector<STrackChangeChoice> m_aTrackChanges;
    CWString m_strRawCacheDirectory;
    VXWndRef m_refNote;
    CWString m_strOutputNote;
    VXWndRef m_refOutputNote;
};
