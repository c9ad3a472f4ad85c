#pragma once
// The tools module's translation service (reached through GetTranslationHelper).
//
// Catalogues are files "<Language>.xml" in a languages folder:
//   <Translation version="1" language="Spanish" link="Traducción al español">
//       <Entry from="Information" to="Información"/>
//   </Translation>
// A catalogue with a newer version than 1, a wrong root or bad XML is skipped. "English" is
// always the first language: the identity, built in.
// Thread: any; a switch takes effect for translations that start after it.

#include <string>
#include <string_view>

class CTranslationHelper {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CTranslationHelper() = default;

    // Reads the catalogues of the folder (names only; entries load on switching). Keeps the
    // current language when the folder still has it, else returns to English.
    virtual void LoadLanguages(std::u16string_view strFolder) = 0;

    // The translation of a text; the text itself when it has none. A "|"-joined list is one text.
    virtual std::u16string Translate(std::u16string_view strText) const = 0;

    // The languages joined by "|", English first.
    virtual std::u16string GetLanguages() const = 0;
    virtual int GetCurrentLanguageIndex() const = 0;
    // The untranslated name of the current language ("Spanish").
    virtual std::u16string GetLanguageName() const = 0;
    // Switches by untranslated name (no case); false, and nothing changed, when the name is
    // not among the languages or its catalogue cannot be read.
    virtual bool SwitchLanguage(std::u16string_view strName) = 0;
    // The current catalogue's link text for the language notice; empty for English.
    virtual std::u16string GetLinkText() const = 0;
};
