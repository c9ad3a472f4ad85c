/*
 * Finds translation catalogues in a folder, keeps one of them loaded and looks texts up in it. A
 * scan records just names and paths; switching to a language reads its file again, builds a new
 * catalogue aside and then swaps the shared pointer under the mutex that also guards the language
 * list. Lookups copy that pointer and search without the lock. English is built in, has no file
 * and comes first in the list, so it serves before any scan and as the fallback after one.
 */
#include "modules/tools/TranslationService.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/CharCase.h"
#include "core/WString.h"
#include "modules/tools/DefinitionNumber.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr long long kCatalogueVersion = 1;
constexpr char16_t kEnglish[] = u"English";

// Loads a catalogue and makes its root current; false when the file is not a catalogue we
// can read.
bool LoadCatalogue(CXmlDocument& doc, const std::string& strPath)
{
    doc.SetNameCase(EXmlNameCase::Exact);
    // FindElement leaves the root as the current element, which the attribute reads here and in
    // the callers depend on.
    if (!doc.LoadFile(CWString::FromUtf8(strPath)) || !doc.FindElement(CWString(u"Translation")))
        return false;
    long long nVersion = 0;
    // The version must parse and lie from 1 to kCatalogueVersion, so 0 and 2 are both refused.
    return ParseDefinitionNumber(doc.GetAttribute(CWString(u"version")).ToUtf8(), nVersion) && nVersion >= 1 &&
           nVersion <= kCatalogueVersion;
}

// Needs the root current, as LoadCatalogue leaves it. Without a language attribute, "de.xml" is
// listed as "de".
std::u16string LanguageOf(const CXmlDocument& doc, const std::filesystem::path& path)
{
    const CWString strName = doc.GetAttribute(CWString(u"language"));
    return std::u16string(strName.IsEmpty() ? CWString::FromUtf8(path.stem().string()).View() : strName.View());
}

} // namespace

CTranslationService::CTranslationService()
{
    m_aLanguages.push_back({kEnglish, {}});
    auto spEnglish = std::make_shared<SCatalogue>();
    spEnglish->m_strLanguage = kEnglish;
    m_spCurrent = spEnglish;
}

void CTranslationService::LoadLanguages(std::u16string_view svFolder)
{
    // English goes in first, so a file that also calls itself English counts as a duplicate, and
    // the sort below can skip the first element.
    std::vector<SLanguage> aFound{{kEnglish, {}}};
    std::error_code error;
    const std::filesystem::path folder(CWString(svFolder).ToUtf8());
    // With the error code, a folder that cannot be opened gives an empty loop and leaves English
    // alone in the list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".xml" || !entry.is_regular_file(error))
            continue;
        CXmlDocument doc;
        if (!LoadCatalogue(doc, path.string()))
            continue;
        std::u16string strName = LanguageOf(doc, path);
        // Names are compared without case, as SwitchLanguage does; of two files with one name, the
        // first met is kept.
        const bool bKnown = std::any_of(aFound.begin(), aFound.end(), [&](const SLanguage& language) {
            return EqualsNoCaseUnits(language.m_strName, strName);
        });
        if (!bKnown)
            aFound.push_back({std::move(strName), path.string()});
    }
    // Sorted after English so the index list is the same on every system.
    std::sort(aFound.begin() + 1, aFound.end(),
              [](const SLanguage& a, const SLanguage& b) { return CompareNoCaseUnits(a.m_strName, b.m_strName) < 0; });

    // GetLanguageName and SwitchLanguage lock m_mutex themselves, so both are called outside the
    // locked block.
    const std::u16string strCurrent = GetLanguageName();
    {
        std::lock_guard lock(m_mutex);
        m_aLanguages = std::move(aFound);
    }
    // Reloads the current language from the new list; if it is gone or unreadable, English takes
    // over, which needs no file.
    if (!SwitchLanguage(strCurrent))
        SwitchLanguage(kEnglish);
}

std::u16string CTranslationService::Translate(std::u16string_view svText) const
{
    std::shared_ptr<const SCatalogue> spCatalogue;
    {
        std::lock_guard lock(m_mutex);
        // This copy keeps the catalogue alive if another thread switches language during the
        // lookup.
        spCatalogue = m_spCurrent;
    }
    const auto it = spCatalogue->m_mapEntries.find(std::u16string(svText));
    return it == spCatalogue->m_mapEntries.end() ? std::u16string(svText) : it->second;
}

std::u16string CTranslationService::GetLanguages() const
{
    std::lock_guard lock(m_mutex);
    std::u16string strList;
    // The order matches GetCurrentLanguageIndex: in "English|French", French is index 1.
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
    // The current name can be missing from the list while LoadLanguages has swapped it but not yet
    // switched; index 0 is English.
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
        const auto it = std::find_if(m_aLanguages.begin(), m_aLanguages.end(), [&](const SLanguage& candidate) {
            return EqualsNoCaseUnits(candidate.m_strName, svName);
        });
        if (it == m_aLanguages.end())
            return false;
        // Copied because the list may be replaced once the lock is released.
        language = *it;
    }
    auto spCatalogue = std::make_shared<SCatalogue>();
    spCatalogue->m_strLanguage = language.m_strName;
    if (!language.m_strPath.empty()) {
        CXmlDocument doc;
        // Nothing has been published yet, so a failed load leaves the current language in place.
        if (!LoadCatalogue(doc, language.m_strPath))
            return false;
        spCatalogue->m_strLink = doc.GetAttribute(CWString(u"link")).View();
        doc.EnterElement();
        while (doc.FindElement(CWString(u"Entry"))) {
            // An empty "to" is an entry not translated yet: the text stays itself.
            std::u16string strFrom(doc.GetAttribute(CWString(u"from")).View());
            std::u16string strTo(doc.GetAttribute(CWString(u"to")).View());
            if (strFrom.empty() || strTo.empty())
                continue;
            // When a source text occurs twice, the later entry wins.
            spCatalogue->m_mapEntries[std::move(strFrom)] = std::move(strTo);
        }
    }
    std::lock_guard lock(m_mutex);
    m_spCurrent = std::move(spCatalogue);
    return true;
}
