/*
 * Holds the state that outlives a single navigation page: the shared history, the saved histories
 * waiting to be claimed, and the pointer to the portable devices. A saved history travels as a
 * text such as "History 1", which the receiving page trades back for the entries. All of it sits
 * in function-local statics, built on first use.
 */
#include "ui/main/actionwindow/NavigationHistory.h"

#include <map>

#include "core/NumberText.h"

namespace {

constexpr const char16_t* kSavedHistoryPrefix = u"History ";

class CNoDevices final : public INavigationDevices {
public:
    std::vector<SNavigationDevice> GetHandhelds() override { return {}; }
    void HandleDrop(const CWString& /*strUID*/, const CMediaInfoArray& /*files*/) override {}
};

INavigationDevices*& DevicesSlot()
{
    static INavigationDevices* s_pDevices = nullptr;
    return s_pDevices;
}

struct SSavedHistories {
    int nextId = 1;
    std::map<int, CTwoStringRecordArray> histories;
};

SSavedHistories& SavedHistories()
{
    static SSavedHistories s_saved;
    return s_saved;
}

} // namespace

CTwoStringRecordArray& NavigationHistory()
{
    static CTwoStringRecordArray s_aHistory;
    return s_aHistory;
}

CWString SaveNavigationHistory(const CTwoStringRecordArray& aEntries)
{
    SSavedHistories& saved = SavedHistories();
    // Ids only count up, so a name that was already taken cannot later match another history.
    const int nId = saved.nextId++;
    saved.histories[nId] = aEntries;
    CWString strName;
    strName.Format(u"%s%d", kSavedHistoryPrefix, nId);
    return strName;
}

bool TakeNavigationHistory(const CWString& strParameter, CTwoStringRecordArray& aOut)
{
    const std::u16string_view svPrefix(kSavedHistoryPrefix);
    // Any other text is refused here, before its number is looked up.
    if (strParameter.View().substr(0, svPrefix.size()) != svPrefix)
        return false;
    const int nId = ParseLeadingInt(strParameter.View().substr(svPrefix.size()));
    auto& histories = SavedHistories().histories;
    const auto it = histories.find(nId);
    if (it == histories.end())
        return false;
    aOut = std::move(it->second);
    // Erasing the entry makes the name good for one take; a second call with it returns false.
    histories.erase(it);
    return true;
}

INavigationDevices& GetNavigationDevices()
{
    // Stands in while no devices are set, so callers get a valid reference and an empty list.
    static CNoDevices s_none;
    return DevicesSlot() ? *DevicesSlot() : s_none;
}

void SetNavigationDevices(INavigationDevices* pDevices)
{
    DevicesSlot() = pDevices;
}
