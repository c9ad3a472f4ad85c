#pragma once
// CPropertiesStartupDlg: the "Startup" page of the Options dialog: the interface mode to start
// in, the splash screen, the start-up actions and volume, and whether the program runs when the
// desktop session starts. Running at session start is an XDG autostart desktop file named after
// the product, starting the program with "/Boot"; OK removes the product's entries (also the
// one of the product with Quillon) before writing the one chosen.
// The page is also the start-up view's source: a windowless page gives each view tab the view
// its "Location" names (CreateStartupViewInfo), the main UI window asks it when it makes its
// tabs (InstallStartupViews).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/main/options/OptionsPage.h"

inline constexpr int kStartupHelpTopic = 35;
// The mode value of "Last Exit View".
inline constexpr int kStartupLastExitMode = -4;

class CHVViewInfo;

// The "Location" entries, in their order.
enum EStartupLocation : int {
    eStartupLocationDefault = 0,
    eStartupLocationDisplay = 1,
    eStartupLocationAudio = 2,
    eStartupLocationImages = 3,
    eStartupLocationVideo = 4,
    eStartupLocationPlaylist = 5,
    eStartupLocationDisc = 6,
    eStartupLocationLast = 7,
};

class CPropertiesStartupDlg : public CPropertiesBaseDlg {
public:
    CPropertiesStartupDlg();
    const char* GetTypeName() const override { return "CPropertiesStartupDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;

    const std::vector<int>& GetModeValues() const { return m_anModeValues; }
    // The chosen "Location" entry's text; empty without the row or for a stored index that
    // names no entry.
    CWString GetStartupLocationText() const;
    // The view the tab starts in; never null while the factory gives a default view.
    std::unique_ptr<CHVViewInfo> CreateStartupViewInfo(int nTabId) const;
    // Whether the first tab starts on a web page: only then is the browser engine, most of the
    // program's memory, prepared beside the start.
    static bool FirstViewShowsWebPage();
    // "Last View (<tab id>)": the tab's last view under "Properties\Views".
    static CWString GetLastViewValueName(int nTabId);
    // A row path: group and label, translated.
    static CWString Path(const char16_t* pszGroup, const CWString& strLabel);
    // The autostart file of a desktop entry name ("<config>/autostart/<name>.desktop").
    static CWString GetAutostartPath(const CWString& strName);

private:
    void LoadOptions();
    void LoadModeList();
    CWStringArray GetLocationNames() const;
    // The chosen entry's index; -1 without the row or for an index out of the list.
    int GetStartupLocation() const;
    void WriteAutostart(int nRunMode) const;

    std::vector<int> m_anModeValues;
    CWStringArray m_astrModeNames;
};

// Start-up: the main UI window gives each view tab it makes the view that a windowless Startup
// page chooses.
void InstallStartupViews();
