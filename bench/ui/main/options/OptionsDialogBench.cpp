// The Options dialog: opening it on its remembered page (the General page, the dialog made,
// laid out and closed again) and one keystroke of the search over every page's rows, with the
// General and File Location pages and a row page of 120 rows for each other page of the list.
// Goals: the opening under 100 ms headless, the keystroke under 16 ms.
// And the dialog opened with every page the program has (the sixteen of the list but Divanta,
// which has no page, and File Associations), each over its services or fakes of them, and
// searched once, which makes every page, against the same with only the first three pages
// (General, File Location, Library & Folders) in the same run and the same setup. Goal: at
// most 3x the three pages and under 200 ms.
// And the same three with the playing and viewing pages (Playback, File Types, Startup, Tree &
// View), against the three. Goal: at most 2x the three pages and well under 200 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "automation/plugins/RemoteControlPage.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/options/HandheldOptionsPage.h"
#include "dialogs/recorder/RecorderOptionsPage.h"
#include "dialogs/recorder/RecordingMixer.h"
#include "disc/rip/DiscOptionsPage.h"
#include "library/root/HVDBCore.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastOptionsPage.h"
#include "media/podcast/PodcastSettings.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HandheldBenchSupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"
#include "tools/convert/ConverterOptionsPage.h"
#include "ui/main/options/BurningPage.h"
#include "ui/main/options/FileAssociationsPage.h"
#include "ui/main/options/OptionsDlgHelper.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

constexpr int kRowsPerPage = 120;
constexpr int kRowsPerGroup = 12;

// A row page as the later pages will be: groups of check boxes and choices.
class CBenchRowPage : public CPropertiesBaseDlg {
public:
    explicit CBenchRowPage(int nCreateId) : m_nCreateId(nCreateId) { Fill(); }
    void OnInitialize() override
    {
        CPropertiesBaseDlg::OnInitialize();
        Fill();
    }

private:
    void Fill()
    {
        VXPropertyList& rows = GetRows();
        rows.ClearRows();
        for (int i = 0; i < kRowsPerPage; ++i) {
            const CWString strPath = CWString::FormatNew(u"Group %d %d\\Setting number %d of page %d", m_nCreateId,
                                                         i / kRowsPerGroup, i, m_nCreateId);
            (void)rows.AddNumberRow(strPath, i % 2, i % 3 ? CWString() : CWString(u"One|Two|Three"), nullptr, 1);
        }
        rows.LoadRows(nullptr, nullptr);
    }
    int m_nCreateId;
};

class COptionsBenchSetup {
    CBenchFolder m_home{"halvora-options-bench", true};

public:
    COptionsBenchSetup()
    {
        AttachUiThread();
        (void)OpenPreferencesKey();
        InstallOptionsDialog();
        const SOptionsPageEntry* pEntries = GetOptionsPageEntries();
        for (int i = 0; i < kOptionsPageEntryCount; ++i) {
            const int nCreateId = pEntries[i].nCreateId;
            if (IsOptionsPageRegistered(nCreateId))
                continue;
            m_anFakes.push_back(nCreateId);
            RegisterOptionsPage(nCreateId, [nCreateId](const COptionsDlgHelper&) {
                return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CBenchRowPage>(nCreateId).release());
            });
        }
    }
    ~COptionsBenchSetup()
    {
        for (int nCreateId : m_anFakes)
            RegisterOptionsPage(nCreateId, nullptr);
        ClosePreferencesKey();
        DetachUiThread();
    }
    // Runs the dialog with the main mask; fnInside acts in its loop, then it is cancelled.
    static void RunDialog(const std::function<void(COptionsDlg&)>& fnInside)
    {
        COptionsDlgHelper helper(nullptr, kOptionsMainMask, u"Options", 1);
        (void)PostToUiThread([&helper, &fnInside] {
            if (COptionsDlg* pDialog = helper.GetDialog()) {
                fnInside(*pDialog);
                ::SendMessageW(pDialog->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
            }
        });
        (void)helper.ShowOptions();
    }

private:
    std::vector<int> m_anFakes;
};

void BM_OptionsOpenOnRememberedPage(benchmark::State& state)
{
    COptionsBenchSetup setup;
    // The list's fifth entry is General.
    (void)g_PreferencesKey.WriteInt(kSelectedOptionsPageSetting, 4);
    std::string strPage;
    for (auto _ : state) {
        COptionsBenchSetup::RunDialog([&strPage](COptionsDlg& dialog) {
            strPage = dialog.GetPageInfo(dialog.GetCurrentPageIndex())->name.ToUtf8();
        });
    }
    if (strPage != "General")
        state.SkipWithError("the dialog did not open on the remembered page");
}
BENCHMARK(BM_OptionsOpenOnRememberedPage)->Unit(benchmark::kMillisecond);

void BM_OptionsSearchKeystroke(benchmark::State& state)
{
    COptionsBenchSetup setup;
    const CWString aTexts[] = {u"s", u"se", u"set", u"sett", u"setting n", u"setting number 7", u"o", u""};
    COptionsBenchSetup::RunDialog([&](COptionsDlg& dialog) {
        dialog.ApplySearch(u"x");
        size_t n = 0;
        for (auto _ : state)
            dialog.ApplySearch(aTexts[n++ % std::size(aTexts)]);
    });
}
BENCHMARK(BM_OptionsSearchKeystroke)->Unit(benchmark::kMillisecond);

// Two encoders that work, for the Encoding page.
class CBenchEncoders : public IOptionsEncoderSection {
public:
    std::vector<CWString> GetEncoderNames() const override { return {u"FLAC", u"MP3"}; }
    int GetCurrentIndex() const override { return 0; }
    void SetCurrentIndex(int) override {}
    int GetConvertMode() const override { return 0; }
    void SetConvertMode(int) override {}
    CWString GetCurrentExtension() const override { return u"flac"; }
    CWString GetCurrentSettings() const override { return CWString(); }
    bool Configure(HWND) override { return false; }
    void Save() override {}
    bool IsCurrentReady() override { return true; }
};

// Two writers, for the Burning page.
class CBenchWriters : public IOptionsWriterList {
public:
    std::vector<CWString> GetDriveNames() const override { return {u"/dev/sr0 Writer", u"/dev/sr1 Writer"}; }
    std::vector<CWString> GetSpeedChoices(int) const override { return {u"Max", u"4 X", u"8 X", u"16 X"}; }
    int GetSpeedChoice(int) const override { return 0; }
    void SetDriveSpeed(int, int) override {}
    bool HasUnderrunProtection() const override { return true; }
    void DetectDrives() override {}
    bool AllowsDirectDecodingWithEffects(bool bDirect) override { return bDirect; }
    bool RunEffectsDialog(bool&) override { return false; }
    bool RunIsoOptions(int&) override { return false; }
    bool SaveSettings() override { return true; }
};

// One sound card with a microphone, a line input and a CD input, for the Recorder page.
class CBenchMixer final : public IMixerBackend {
public:
    int GetWaveInCount() override { return 1; }
    bool ProbeWaveIn(int, CWString& strName, int& nMixerId) override
    {
        strName = u"Card 0";
        nMixerId = 0;
        return true;
    }
    int GetMixerCount() override { return 1; }
    bool OpenMixer(int) override { return true; }
    bool ReadCapabilities() override { return true; }
    void CloseMixer() override {}
    bool GetDestination(int& nSources, int& nChannels) override
    {
        nSources = int(std::size(m_aLines));
        nChannels = 2;
        return true;
    }
    bool GetSourceLine(int nIndex, int& nType, CWString& strName) override
    {
        nType = m_aLines[nIndex].first;
        strName = m_aLines[nIndex].second;
        return true;
    }
    bool GetControl(int, EMixerControl, SMixerControlInfo& info) override
    {
        info.nChannels = 2;
        return true;
    }
    bool GetValues(int, EMixerControl, std::vector<int>& anValues) override
    {
        anValues = {0, 0};
        return true;
    }
    bool SetValues(int, EMixerControl, const std::vector<int>&) override { return true; }
    bool GetInputList(std::vector<CWString>&, std::vector<int>&) override { return false; }
    bool SetInputList(const std::vector<int>&) override { return false; }

private:
    const std::pair<int, const char16_t*> m_aLines[3] = {
        {kComponentMicrophone, u"Mic"}, {kComponentLine, u"Line"}, {kComponentCompactDisc, u"CD"}};
};

// Lists every registered page of the list, whatever the product allows: the pages a product
// leaves out are measured too.
class CAllPagesHelper : public COptionsDlgHelper {
public:
    CAllPagesHelper() : COptionsDlgHelper(nullptr, -1, u"Options", 0) {}
    void FillPageList(COptionsDlg& dialog) override
    {
        const SOptionsPageEntry* pEntries = GetOptionsPageEntries();
        for (int i = 0; i < kOptionsPageEntryCount; ++i) {
            if (IsOptionsPageRegistered(pEntries[i].nCreateId))
                dialog.AddPage(pEntries[i].nPageId, pEntries[i].nCreateId, Translate(pEntries[i].pszName),
                               pEntries[i].nIcon);
        }
    }
};

// The program's pages as start-up registers them, with their services: the application's
// core with an empty library and the handheld engine holding one folder device, and fakes of
// the encoders, the writers, the sound card and the podcast engine. No remote-control plug-in
// is installed. Divanta has no page in this program.
class COptionsPagesBenchSetup {
    CBenchFolder m_home{"halvora-options-pages-bench", true};

public:
    COptionsPagesBenchSetup()
    {
        m_bReady = StartBenchCoreWithHandheldEngine(m_home);
        CHHManager* pDevice = MakeBenchFolderDevice(m_home, "Player");
        m_bReady = m_bReady && pDevice && pDevice->IsInitialized();
        ResetPodcastDownloadSettings(m_podcast.downloadSettings);
        SetMixerBackend(&m_mixer);
        InstallOptionsDialog();
    }
    ~COptionsPagesBenchSetup()
    {
        const SOptionsPageEntry* pEntries = GetOptionsPageEntries();
        for (int i = 0; i < kOptionsPageEntryCount; ++i)
            RegisterOptionsPage(pEntries[i].nCreateId, nullptr);
        SetOptionsWriterListMaker(nullptr);
        SetOptionsEncoderSectionMaker(nullptr);
        SetMixerBackend(nullptr);
        EndBenchCoreWithHandheldEngine();
    }
    bool IsReady() const { return m_bReady; }
    // Every page the program has, over fakes of their services.
    void InstallAllPages()
    {
        SetOptionsEncoderSectionMaker([](const CWString&) { return std::make_unique<CBenchEncoders>(); });
        SetOptionsWriterListMaker([] { return std::make_unique<CBenchWriters>(); });
        InstallConverterOptionsPage();
        InstallDiscOptionsPage();
        InstallHandheldOptionsPage();
        InstallRecorderOptionsPage();
        InstallRemoteControlOptionsPage();
        InstallFileAssociationsPage();
        RegisterOptionsPage(kOptionsPagePodcast, [this](const COptionsDlgHelper&) {
            return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesPodcastDlg>(&m_podcast).release());
        });
    }
    // Only the given pages stay.
    static void KeepPages(std::initializer_list<int> anKeptPages)
    {
        const SOptionsPageEntry* pEntries = GetOptionsPageEntries();
        for (int i = 0; i < kOptionsPageEntryCount; ++i) {
            if (std::find(anKeptPages.begin(), anKeptPages.end(), pEntries[i].nPageId) == anKeptPages.end())
                RegisterOptionsPage(pEntries[i].nCreateId, nullptr);
        }
    }

private:
    CPodcast m_podcast;
    CBenchMixer m_mixer;
    bool m_bReady = false;
};

// The pages a run keeps; every page of the list when empty.
void RunOpenAndSearch(benchmark::State& state, std::initializer_list<int> anKeptPages)
{
    COptionsPagesBenchSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("the library or the folder device could not be made");
        return;
    }
    if (anKeptPages.size() == 0)
        setup.InstallAllPages();
    else
        COptionsPagesBenchSetup::KeepPages(anKeptPages);
    int nPages = 0;
    for (auto _ : state) {
        CAllPagesHelper helper;
        (void)PostToUiThread([&helper, &nPages] {
            if (COptionsDlg* pDialog = helper.GetDialog()) {
                pDialog->ApplySearch(u"a");
                nPages = pDialog->GetPageCount();
                ::SendMessageW(pDialog->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
            }
        });
        (void)helper.ShowOptions();
    }
    state.counters["pages"] = nPages;
}

void BM_OptionsOpenAndSearchThreePages(benchmark::State& state)
{
    RunOpenAndSearch(state, {kOptionsPageGeneral, kOptionsPageFileLocation, kOptionsPageLibrary});
}
BENCHMARK(BM_OptionsOpenAndSearchThreePages)->Unit(benchmark::kMillisecond);

void BM_OptionsOpenAndSearchAllPages(benchmark::State& state)
{
    RunOpenAndSearch(state, {});
}
BENCHMARK(BM_OptionsOpenAndSearchAllPages)->Unit(benchmark::kMillisecond);

void BM_OptionsOpenAndSearchPlayingAndViewingPages(benchmark::State& state)
{
    RunOpenAndSearch(state, {kOptionsPageGeneral, kOptionsPageFileLocation, kOptionsPageLibrary, kOptionsPagePlayback,
                             kOptionsPageFileTypes, kOptionsPageStartup, kOptionsPageTreeView});
}
BENCHMARK(BM_OptionsOpenAndSearchPlayingAndViewingPages)->Unit(benchmark::kMillisecond);

} // namespace
