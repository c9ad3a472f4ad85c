// The Options dialog: opening it on its remembered page (the General page, the dialog made,
// laid out and closed again) and one keystroke of the search over every page's rows, with the
// General and File Location pages and a row page of 120 rows for each other page of the list.
// Goals: the opening under 100 ms headless, the keystroke under 16 ms.

#include <benchmark/benchmark.h>

#include <functional>

#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"
#include "ui/main/options/OptionsDlgHelper.h"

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

} // namespace
