#pragma once
// CPropertiesCDWriterDlg: the Options page "Burning": test mode, eject and the completion
// sound, the audio-disc options (direct decoding, CD-Text, cross-fade and DSP effects), the
// data-disc options (closing the disc, file system, ISO level) and each writer's speed. The
// preference rows exist only while a writer does; the writers come from the writer list of the
// burning area (libburn's scan), which installs its maker, and with it the page, at start-up.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/main/options/OptionsPage.h"

inline constexpr int kBurningSettingsHelpTopic = 2;

// The writer drives as the Burning page sees them.
class IOptionsWriterList {
public:
    virtual ~IOptionsWriterList() = default;
    virtual std::vector<CWString> GetDriveNames() const = 0;
    // "Max" first, then the standard speeds up to the writer's maximum ("8 X").
    virtual std::vector<CWString> GetSpeedChoices(int nDrive) const = 0;
    // The position of the selected speed among the choices; 0 when it is none of them.
    virtual int GetSpeedChoice(int nDrive) const = 0;
    // 0: the maximum.
    virtual void SetDriveSpeed(int nDrive, int nSpeed) = 0;
    // Whether the current writer protects against buffer underruns (direct decoding needs it).
    virtual bool HasUnderrunProtection() const = 0;
    // Scans for writers again.
    virtual void DetectDrives() = 0;
    // Whether direct decoding can go with the DSP effects as they are set; tells the user why
    // not.
    virtual bool AllowsDirectDecodingWithEffects(bool bDirect) = 0;
    // The effects dialog, modal: true on OK with its direct-decoding value.
    virtual bool RunEffectsDialog(bool& bDirect) = 0;
    // The ISO options dialog, modal: true on OK with the level.
    virtual bool RunIsoOptions(int& nLevel) = 0;
    // Writes the writers' speeds; false when they could not be stored.
    virtual bool SaveSettings() = 0;
};

using OptionsWriterListMaker = std::function<std::unique_ptr<IOptionsWriterList>()>;
// Installs the writer list and lists the page; an empty maker removes both.
void SetOptionsWriterListMaker(OptionsWriterListMaker fnMaker);

class CPropertiesCDWriterDlg : public CPropertiesBaseDlg {
public:
    CPropertiesCDWriterDlg(std::unique_ptr<IOptionsWriterList> spWriters, bool bShowAudio, bool bShowData);
    ~CPropertiesCDWriterDlg() override;
    const char* GetTypeName() const override { return "CPropertiesCDWriterDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    static CWString RowPath(const char16_t* pszGroup, const CWString& strLabel);
    const CWString& GetSoundFile() const { return m_strSound; }
    int GetIsoLevel() const { return m_nIsoLevel; }

private:
    void LoadOptions();
    int SaveOptions();
    void DetectWriters(bool bReload);
    // Turns direct decoding off when the effects rule it out; true when it changed it.
    bool ApplyEffectsToDirectDecoding();
    void ChooseSound();

    std::unique_ptr<IOptionsWriterList> m_spWriters;
    bool m_bShowAudio;
    bool m_bShowData;
    CWString m_strSound;
    int m_nIsoLevel = 1;
};
