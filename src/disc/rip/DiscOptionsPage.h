#pragma once
// CPropertiesCDDBDlg: the Options page "CD & DVD": digital CD playback, the ripping
// preferences with the completion sound, the way to the "Advanced CD Ripping Settings" dialog,
// and what the program does when an audio CD or a DVD is inserted (the media check's action
// table; "Ask every time" asks, "Let Windows handle" leaves the disc to the desktop, that is,
// does nothing here).
// Thread: the UI thread.

#include <functional>

#include "core/WStringArray.h"
#include "ui/main/options/OptionsPage.h"

inline constexpr int kCDSettingsHelpTopic = 3;
inline constexpr char16_t kAskEveryTime[] = u"Ask every time";

class CWnd;

class CPropertiesCDDBDlg : public CPropertiesBaseDlg {
public:
    CPropertiesCDDBDlg();
    const char* GetTypeName() const override { return "CPropertiesCDDBDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // A row's path: its group and label, translated.
    static CWString RowPath(const char16_t* pszGroup, const char16_t* pszLabel);
    const CWString& GetCompletionSound() const { return m_strSound; }
    // Where "Choose sound..." opens: the data folder for the program's own sound, else the
    // sound's folder.
    CWString GetSoundFolder() const;

    // Tests: what runs the advanced ripping dialog (default: the dialog, modal).
    static void SetAdvancedRippingRunner(std::function<void(CWnd* pParent)> fnRunner);

private:
    // The disc kind's stored and shown action names, "Ask every time" last.
    struct SActions {
        CWStringArray astrStored;
        CWStringArray astrShown;
    };
    void LoadOptions();
    int SaveOptions();
    void AddActionRow(int nKind, const char16_t* pszLabel, SActions& actions);
    void SaveAction(int nKind, const char16_t* pszLabel, const SActions& actions);
    void ChooseSound();
    void OpenAdvancedRipping();

    CWString m_strSound;
    SActions m_audio;
    SActions m_dvd;
};

// Start-up: the Options dialog lists the page.
void InstallDiscOptionsPage();
