#include "playback/dialogs/KeywordEdit.h"

#include "platform/afx/Dialog.h"
#include "system/settings/SettingsKey.h"

namespace {

// The dialog's own edit with the preset list.
class CKeywordPlainEdit : public IKeywordEdit {
public:
    bool Initialize(int nId, CDialog* pDialog, const CWString& strDefaultPresets, const CWString& strKeywords,
                    const CWString& strPresetSetName, int nOption, bool bMarkDefault) override
    {
        (void)nOption;
        (void)bMarkDefault;
        m_pDialog = pDialog;
        m_nId = nId;
        m_strDefaults = strDefaultPresets;
        m_strKeywords = strKeywords;
        m_strSetName = strPresetSetName;
        if (!pDialog || !pDialog->GetDlgItem(nId))
            return false;
        const CWStringArray aPresets = LoadKeywordPresets(strPresetSetName, strDefaultPresets);
        pDialog->SetDlgItemText(nId, aPresets.IsEmpty() ? u"" : aPresets[0].GetString());
        return true;
    }

    void SavePresets() override
    {
        if (m_pDialog && m_pDialog->GetDlgItem(m_nId))
            SaveKeywordPreset(m_strSetName, m_pDialog->GetDlgItemText(m_nId), m_strDefaults);
    }

    CWString GetKeywords() const override { return m_strKeywords; }

private:
    CDialog* m_pDialog = nullptr;
    int m_nId = 0;
    CWString m_strDefaults;
    CWString m_strKeywords;
    CWString m_strSetName;
};

CKeywordEditFactory& KeywordEditFactory()
{
    static CKeywordEditFactory s_fnFactory;
    return s_fnFactory;
}

} // namespace

CWStringArray LoadKeywordPresets(const CWString& strSetName, const CWString& strDefaultPresets)
{
    CSettingsKey key;
    CWString strSaved;
    if (OpenSettingsKey(kKeywordsSettingsKey, key))
        strSaved = key.ReadString(strSetName);
    CWStringArray aPresets;
    aPresets.Split(strSaved.IsEmpty() ? strDefaultPresets.View() : strSaved.View(), u"|", false, ESplitEmpty::DropAll);
    return aPresets;
}

void SaveKeywordPreset(const CWString& strSetName, const CWString& strText, const CWString& strDefaultPresets)
{
    if (strText.IsEmpty())
        return;
    CWStringArray aPresets = LoadKeywordPresets(strSetName, strDefaultPresets);
    for (int i = aPresets.GetCount() - 1; i >= 0; --i) {
        if (aPresets[i] == strText)
            aPresets.RemoveAt(i);
    }
    aPresets.InsertAt(0, strText);
    CSettingsKey key;
    if (OpenSettingsKey(kKeywordsSettingsKey, key, kSettingsCreate))
        key.WriteString(strSetName, aPresets.Join(u"|"));
}

CKeywordEditFactory SetKeywordEditFactory(CKeywordEditFactory fnFactory)
{
    CKeywordEditFactory fnPrevious = std::move(KeywordEditFactory());
    KeywordEditFactory() = std::move(fnFactory);
    return fnPrevious;
}

std::unique_ptr<IKeywordEdit> CreateKeywordEdit()
{
    if (const CKeywordEditFactory& fnFactory = KeywordEditFactory())
        return fnFactory();
    return std::make_unique<CKeywordPlainEdit>();
}
