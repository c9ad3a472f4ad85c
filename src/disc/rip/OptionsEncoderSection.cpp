#include "disc/rip/OptionsEncoderSection.h"

#include "disc/encode/EncoderPlugin.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

class COptionsEncoderSection final : public IOptionsEncoderSection {
public:
    explicit COptionsEncoderSection(const CWString& strSection) : m_manager(CWString(), 0, strSection) {}

    std::vector<CWString> GetEncoderNames() const override
    {
        std::vector<CWString> astrNames;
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
    bool Configure(HWND /*hParent*/) override { return m_manager.Configure(); }
    void Save() override { m_manager.SaveSettings(); }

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
