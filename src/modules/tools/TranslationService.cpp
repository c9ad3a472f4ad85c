#include "modules/tools/TranslationService.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/CharCase.h"
#include "modules/tools/XmlText.h"

namespace {

constexpr long long kCatalogueVersion = 1;
constexpr char16_t kEnglish[] = u"English";

// The catalogue's root, or an empty node when the document is not a catalogue we can read.
pugi::xml_node CatalogueRoot(const pugi::xml_document& doc)
{
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "Translation")
        return {};
    long long nVersion = 0;
    if (!ParseDefinitionNumber(root.attribute("version").as_string(), nVersion) || nVersion < 1 ||
        nVersion > kCatalogueVersion)
        return {};
    return root;
}

std::u16string LanguageOf(const pugi::xml_node& root, const std::filesystem::path& path)
{
    std::u16string strName = Utf8ToText(root.attribute("language").as_string());
    return strName.empty() ? Utf8ToText(path.stem().string().c_str()) : strName;
}

}  // namespace

CTranslationService::CTranslationService()
{
    m_aLanguages.push_back({kEnglish, {}});
    auto spEnglish = std::make_shared<SCatalogue>();
    spEnglish->m_strLanguage = kEnglish;
    m_spCurrent = spEnglish;
}

void CTranslationService::LoadLanguages(std::u16string_view svFolder)
{
    std::vector<SLanguage> aFound{{kEnglish, {}}};
    std::error_code error;
    const std::filesystem::path folder(TextToUtf8Text(svFolder));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".xml" || !entry.is_regular_file(error))
            continue;
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str()))
            continue;
        const pugi::xml_node root = CatalogueRoot(doc);
        if (!root)
            continue;
        std::u16string strName = LanguageOf(root, path);
        const bool bKnown = std::any_of(aFound.begin(), aFound.end(),
            [&](const SLanguage& language) { return EqualsNoCaseUnits(language.m_strName, strName); });
        if (!bKnown)
            aFound.push_back({std::move(strName), path.string()});
    }
    // Sorted after English so the index list is the same on every system.
    std::sort(aFound.begin() + 1, aFound.end(),
        [](const SLanguage& a, const SLanguage& b) { return CompareNoCaseUnits(a.m_strName, b.m_strName) < 0; });

    const std::u16string strCurrent = GetLanguageName();
    {
        std::lock_guard lock(m_mutex);
        m_aLanguages = std::move(aFound);
    }
    if (!SwitchLanguage(strCurrent))
        SwitchLanguage(kEnglish);
}

std::u16string CTranslationService::Translate(std::u16string_view svText) const
{
    std::shared_ptr<const SCatalogue> spCatalogue;
    {
        std::lock_guard lock(m_mutex);
        spCatalogue = m_spCurrent;
    }
    const auto it = spCatalogue->m_mapEntries.find(std::u16string(svText));
    return it == spCatalogue->m_mapEntries.end() ? std::u16string(svText) : it->second;
}

std::u16string CTranslationService::GetLanguages() const
{
    std::lock_guard lock(m_mutex);
    std::u16string strList;
    for (const auto& language : m_aLanguages) {
        if (!strList.empty())
            strList += u'|';
        strList += language.m_strName;
    }
    return strList;
}

int CTranslationService::GetCurrentLanguageIndex() const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_aLanguages.size(); ++i) {
        if (EqualsNoCaseUnits(m_aLanguages[i].m_strName, m_spCurrent->m_strLanguage))
            return static_cast<int>(i);
    }
    return 0;
}

std::u16string CTranslationService::GetLanguageName() const
{
    std::lock_guard lock(m_mutex);
    return m_spCurrent->m_strLanguage;
}

std::u16string CTranslationService::GetLinkText() const
{
    std::lock_guard lock(m_mutex);
    return m_spCurrent->m_strLink;
}

bool CTranslationService::SwitchLanguage(std::u16string_view svName)
{
    // The name only selects among the scanned catalogues: it never becomes a path.
    SLanguage language;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_aLanguages.begin(), m_aLanguages.end(),
            [&](const SLanguage& candidate) { return EqualsNoCaseUnits(candidate.m_strName, svName); });
        if (it == m_aLanguages.end())
            return false;
        language = *it;
    }
    auto spCatalogue = std::make_shared<SCatalogue>();
    spCatalogue->m_strLanguage = language.m_strName;
    if (!language.m_strPath.empty()) {
        pugi::xml_document doc;
        if (!doc.load_file(language.m_strPath.c_str()))
            return false;
        const pugi::xml_node root = CatalogueRoot(doc);
        if (!root)
            return false;
        spCatalogue->m_strLink = Utf8ToText(root.attribute("link").as_string());
        for (const pugi::xml_node& entry : root.children("Entry")) {
            std::u16string strFrom = Utf8ToText(entry.attribute("from").as_string());
            if (strFrom.empty() || !entry.attribute("to"))
                continue;
            spCatalogue->m_mapEntries[std::move(strFrom)] = Utf8ToText(entry.attribute("to").as_string());
        }
    }
    std::lock_guard lock(m_mutex);
    m_spCurrent = std::move(spCatalogue);
    return true;
}
