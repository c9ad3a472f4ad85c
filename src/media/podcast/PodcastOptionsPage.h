#pragma once
// CPropertiesPodcastDlg: the Options page "Podcast". It edits the podcast engine's download
// folder, how often feeds are checked and failed downloads retried, the download limits, the
// podcast-wide renaming rules and when old episodes go. Its values come from the engine when
// the rows are filled and go back on OK; a value the user did not change is not written back,
// so the rounding of the shown units (minutes, GB) never alters a stored value.
// Thread: the UI thread.

#include "media/podcast/PodcastSettings.h"
#include "ui/main/options/OptionsPage.h"

class CPodcast;

inline constexpr int kPodcastSettingsHelpTopic = 29;
// The orphan limit that stands for none.
inline constexpr uint32_t kPodcastNoLimit = 100000000;

// "Keep Orphan Episodes" offers the episode editor's keep presets (GetEpisodeKeepPresets).
// The choice for the three limits: among those keeping at least as much, the smallest; 0 when
// none does.
int FindPodcastKeepChoice(uint32_t nCount, uint32_t nMegabytes, uint32_t nDays);

class CPropertiesPodcastDlg : public CPropertiesBaseDlg {
public:
    // The page's values in their shown units.
    struct SValues {
        int nCheckMinutes = 0;
        int nRetryMinutes = 0;
        int nTries = 0;
        int nFreeGigabytes = 0;
        int nDownloads = 0;
        int nTotalGigabytes = 0;
        uint32_t nOrphanCount = 0;
        uint32_t nOrphanMegabytes = 0;
        uint32_t nOrphanDays = 0;
        int bOnlyWhenFull = 0;
        CWString strFolder;
        bool operator==(const SValues&) const = default;
    };

    // pPodcast null: the tools core's engine, made now when needed.
    explicit CPropertiesPodcastDlg(CPodcast* pPodcast = nullptr);
    const char* GetTypeName() const override { return "CPropertiesPodcastDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    const SValues& GetValues() const { return m_values; }
    // The engine's worker limit for a number of simultaneous downloads.
    static int WorkerLimit(int nDownloads) { return nDownloads + (nDownloads + 1) / 2; }
    CPodcastTagSettings& GetRules() { return m_rules; }
    // A row's path: its group and label, translated.
    static CWString RowPath(const char16_t* pszGroup, const char16_t* pszLabel);

private:
    void LoadOptions();
    void SaveOptions();
    // Bounds and takes the number rows' texts; text that is no number gets the value back.
    void ValidateNumbers();
    void ChooseRepository();

    CPodcast* m_pPodcast;
    SValues m_values;
    // The members the user changed (their bits, in the order of SValues); only they go back.
    uint32_t m_nChanged = 0;
    CPodcastTagSettings m_rules;
};

// Start-up: the Options dialog lists the page.
void InstallPodcastOptionsPage();
