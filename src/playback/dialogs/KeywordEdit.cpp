/*
 * Keeps lists of text templates in the settings and shows the first of a list in a dialog's edit.
 * An edit is made by CreateKeywordEdit, through the factory if one is set, and filled by
 * Initialize; SavePresets later puts the text shown at the front of the stored list. Loading and
 * saving both go through SplitPresets, and JoinPresets writes the form it reads.
 */
#include "playback/dialogs/KeywordEdit.h"

#include <string>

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
        // The members are set before this check, so GetKeywords answers even when the control is
        // missing.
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
    // A static inside a function is built on first use, so a factory can be set even while other
    // globals are still being initialised.
    static CKeywordEditFactory s_fnFactory;
    return s_fnFactory;
}

} // namespace

CWString JoinPresets(const CWStringArray& aPresets)
{
    CWString strJoined;
    for (int i = 0; i < aPresets.GetCount(); ++i) {
        CWString strPreset = aPresets[i];
        // Bars are doubled before the separator is added, so the two can be told apart: "a|b" and
        // "c" become "a||b|c". The list should hold no empty preset, as "a", "", "b" would give
        // "a||b", which reads back as one.
        strPreset.Replace(u"|", u"||");
        strJoined += (i ? CWString(u"|") : CWString()) + strPreset;
    }
    return strJoined;
}

CWStringArray SplitPresets(const CWString& strJoined)
{
    CWStringArray aPresets;
    std::u16string strPart;
    const std::u16string_view sv = strJoined.View();
    for (size_t i = 0; i < sv.size(); ++i) {
        if (sv[i] != u'|') {
            strPart += sv[i];
        } else if (i + 1 < sv.size() && sv[i + 1] == u'|') {
            strPart += u'|';
            // Skips the second bar of the pair, which would otherwise count as a separator.
            ++i;
        } else {
            aPresets.Add(CWString(strPart));
            strPart.clear();
        }
    }
    // Adds the part after the last separator, even an empty one: "a|" gives "a" and "", while an
    // empty input gives no entries.
    if (!strPart.empty() || !sv.empty())
        aPresets.Add(CWString(strPart));
    return aPresets;
}

CWStringArray LoadKeywordPresets(const CWString& strSetName, const CWString& strDefaultPresets)
{
    CSettingsKey key;
    CWString strSaved;
    if (OpenSettingsKey(kKeywordsSettingsKey, key))
        strSaved = key.ReadString(strSetName);
    // An empty template is no preset (a stored value may begin with the separator).
    CWStringArray aPresets = SplitPresets(strSaved.IsEmpty() ? strDefaultPresets : strSaved);
    // Going backwards, RemoveAt shifts only entries that were already looked at.
    for (int i = aPresets.GetCount() - 1; i >= 0; --i) {
        if (aPresets[i].IsEmpty())
            aPresets.RemoveAt(i);
    }
    return aPresets;
}

void SaveKeywordPreset(const CWString& strSetName, const CWString& strText, const CWString& strDefaultPresets)
{
    if (strText.IsEmpty())
        return;
    // The defaults take part while nothing is saved, and the first save writes them out too: with
    // defaults "A|B", saving "B" stores "B|A".
    CWStringArray aPresets = LoadKeywordPresets(strSetName, strDefaultPresets);
    for (int i = aPresets.GetCount() - 1; i >= 0; --i) {
        if (aPresets[i] == strText)
            aPresets.RemoveAt(i);
    }
    aPresets.InsertAt(0, strText);
    CSettingsKey key;
    if (OpenSettingsKey(kKeywordsSettingsKey, key, kSettingsCreate))
        key.WriteString(strSetName, JoinPresets(aPresets));
}

CKeywordEditFactory SetKeywordEditFactory(CKeywordEditFactory fnFactory)
{
    CKeywordEditFactory fnPrevious = std::move(KeywordEditFactory());
    KeywordEditFactory() = std::move(fnFactory);
    return fnPrevious;
}

std::unique_ptr<IKeywordEdit> CreateKeywordEdit()
{
    // An empty std::function tests false, which leads to the plain edit. The factory is looked up
    // at each call, so a new one affects edits made afterwards.
    if (const CKeywordEditFactory& fnFactory = KeywordEditFactory())
        return fnFactory();
    return std::make_unique<CKeywordPlainEdit>();
}
