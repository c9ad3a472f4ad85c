/*
 * Adapts the burning area's drive list to the interface the Burning options page reads. One list
 * lives as long as the adapter: names, speed choices and the selected drive come from it, and
 * SaveSettings hands its drives to the list's static store function. Installing registers just the
 * maker, so no drive list is built until that maker is called.
 */
#include "disc/burn/BurningPageWriters.h"

#include "disc/burn/BurnDialogs.h"
#include "disc/burn/CDWriterDriveList.h"
#include "ui/main/options/BurningPage.h"

namespace {

class CBurningPageWriters final : public IOptionsWriterList {
public:
    std::vector<CWString> GetDriveNames() const override
    {
        std::vector<CWString> astrNames;
        for (const CCDWriterDrive& drive : m_list.GetDrives())
            astrNames.push_back(drive.strName);
        return astrNames;
    }

    std::vector<CWString> GetSpeedChoices(int nDrive) const override
    {
        // The lookup fills the choices and the selected index together; this method keeps the
        // choices and GetSpeedChoice keeps the index, so both describe the same lookup.
        CWStringArray astrChoices;
        int nSelected = 0;
        (void)m_list.GetSpeedChoices(nDrive, astrChoices, nSelected);
        std::vector<CWString> astrResult;
        for (int i = 0; i < astrChoices.GetCount(); ++i)
            astrResult.push_back(astrChoices[i]);
        return astrResult;
    }

    int GetSpeedChoice(int nDrive) const override
    {
        CWStringArray astrChoices;
        int nSelected = 0;
        (void)m_list.GetSpeedChoices(nDrive, astrChoices, nSelected);
        return nSelected;
    }

    void SetDriveSpeed(int nDrive, int nSpeed) override { m_list.SetSelectedDrive(nDrive, nSpeed); }

    bool HasUnderrunProtection() const override
    {
        const CCDWriterDrive* pSelected = m_list.GetSelected();
        // Also false while no drive is selected.
        return pSelected && pSelected->nBurnProof != 0;
    }

    void DetectDrives() override { (void)m_list.DetectWriters(); }

    bool AllowsDirectDecodingWithEffects(bool bDirect) override
    {
        // A temporary object is built from the value passed in, so the answer holds for that value
        // and not for a stored one.
        return CAudioBurningEffects(bDirect).AllowsDirectDecoding();
    }
    bool RunEffectsDialog(bool& bDirect) override { return ShowAudioBurningEffects(bDirect); }
    bool RunIsoOptions(int& nLevel) override { return ShowAdvancedISOOptions(nLevel); }

    bool SaveSettings() override
    {
        CCDWriterDriveList::SaveSettings(m_list.GetDrives());
        return true;
    }

private:
    // The list's speed lookup asks the writer control, which it makes on demand.
    mutable CCDWriterDriveList m_list;
};

} // namespace

std::unique_ptr<IOptionsWriterList> MakeBurningPageWriters()
{
    return std::make_unique<CBurningPageWriters>();
}

void InstallBurningPageWriters()
{
    SetOptionsWriterListMaker(&MakeBurningPageWriters);
}
