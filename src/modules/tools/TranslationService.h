#pragma once
// Translation catalogues: names are read when the folder is scanned, entries when a language
// is switched to. Translate takes a snapshot of the current catalogue under a lock, so a
// switch never disturbs a translation in progress.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "system/modules/IToolsTranslation.h"

class CTranslationService final : public CTranslationHelper {
public:
    CTranslationService();

    void LoadLanguages(std::u16string_view svFolder) override;
    std::u16string Translate(std::u16string_view svText) const override;
    std::u16string GetLanguages() const override;
    int GetCurrentLanguageIndex() const override;
    std::u16string GetLanguageName() const override;
    bool SwitchLanguage(std::u16string_view svName) override;
    std::u16string GetLinkText() const override;

private:
    struct SCatalogue {
        std::u16string m_strLanguage;
        std::u16string m_strLink;
        std::unordered_map<std::u16string, std::u16string> m_mapEntries;
    };
    struct SLanguage {
        std::u16string m_strName;
        std::string m_strPath; // empty for the built-in English
    };

    mutable std::mutex m_mutex;
    std::vector<SLanguage> m_aLanguages;
    std::shared_ptr<const SCatalogue> m_spCurrent;
};
