/*
 * Gives the Options pages one object per settings section, through which they read and change the
 * encoder choice. Each object owns a CEncoderManager made for its section name and hands the calls
 * on to it, so setters act on that manager and Save tells it to store its settings.
 * InstallOptionsEncoderSections registers the maker that builds these objects, so it has to run
 * before a page asks for a section.
 */
#include "disc/rip/OptionsEncoderSection.h"

#include "disc/encode/EncoderPlugin.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "ui/main/options/EncodingPage.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

class COptionsEncoderSection final : public IOptionsEncoderSection {
public:
    // A section without a saved choice shows an encoder this build has.
    explicit COptionsEncoderSection(const CWString& strSection) : m_manager(kDefaultEncoderName, 0, strSection) {}

    std::vector<CWString> GetEncoderNames() const override
    {
        std::vector<CWString> astrNames;
        // Names keep the manager's order, so a name's position is the index that its GetEncoder
        // takes.
        for (int i = 0; i < m_manager.GetEncoderCount(); ++i)
            astrNames.push_back(m_manager.GetEncoder(i)->GetName());
        return astrNames;
    }
    int GetCurrentIndex() const override { return m_manager.GetCurrentIndex(); }
    void SetCurrentIndex(int nIndex) override { m_manager.SetCurrentIndex(nIndex); }
    int GetConvertMode() const override { return m_manager.GetConvertMode(); }
    void SetConvertMode(int nMode) override { m_manager.SetConvertMode(nMode); }
    CWString GetCurrentExtension() const override { return m_manager.GetCurrentEncoderExt(); }
    CWString GetCurrentSettings() const override { return m_manager.GetCurrentEncoderSettings(); }
    // The owner reloads its encoder controls once the encoder's configuration changed.
    bool Configure(HWND hParent) override
    {
        if (!m_manager.Configure())
            return false;
        // Posted rather than sent, so the owner reloads from its message loop and not inside this
        // call.
        if (hParent)
            (void)::PostMessageW(hParent, WM_HVCOMMAND, HVC_ENCODER_CONFIGURED, 0);
        return true;
    }
    void Save() override { m_manager.SaveSettings(); }
    void SelectEncoder(const CWString& strName) override { m_manager.SelectEncoder(strName); }
    bool IsCurrentReady() override
    {
        CEncoderPlugin* pCurrent = m_manager.GetCurrentEncoder();
        // Readiness is tested by really loading the encoder. Only a successful load is paired with
        // Unload, so the test leaves no load of its own behind.
        if (!pCurrent || !pCurrent->Load(nullptr))
            return false;
        pCurrent->Unload();
        return true;
    }
    int GetConfigurableLevel() override
    {
        CEncoderPlugin* pCurrent = m_manager.GetCurrentEncoder();
        // Without a current encoder the level is 0, the same as for a property value of 0.
        return pCurrent ? pCurrent->GetIntProperty(u"Configurable") : 0;
    }
    bool GetNormalize() const override { return m_manager.GetNormalizationEnabled(); }
    int GetNormalizeLevel() const override { return m_manager.GetNormalizationLevel(); }
    void SetNormalize(bool bOn, int nLevel) override { m_manager.SetNormalization(bOn, nLevel); }
    bool GetDeleteWaveFiles() const override { return m_manager.GetDeleteWaveFiles(); }
    void SetDeleteWaveFiles(bool bOn) override { m_manager.SetDeleteWaveFiles(bOn); }
    bool GetSimultaneous() const override { return m_manager.GetRipAndEncodeSimultaneous(); }
    // Answers from the manager's buffer input support, while GetSimultaneous returns the switch,
    // so the two can differ.
    bool GetEffectiveSimultaneous() const override { return m_manager.SupportsBufferInput() != 0; }
    void SetSimultaneous(bool bOn) override { m_manager.SetRipAndEncodeSimultaneous(bOn); }

private:
    CEncoderManager m_manager;
};

} // namespace

void InstallOptionsEncoderSections()
{
    SetOptionsEncoderSectionMaker([](const CWString& strSection) -> std::unique_ptr<IOptionsEncoderSection> {
        return std::make_unique<COptionsEncoderSection>(strSection);
    });
}
