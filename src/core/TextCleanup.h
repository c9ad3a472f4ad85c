#pragma once
// Clean-up of names and display texts (letter case, spacing, separators, articles), HTML
// entities, and small predicates on path texts. Case mapping is per UTF-16 unit.
// Thread: every function is safe on any thread.
//
// Ruling: IsVolumeIdPath takes the separator that follows "(0x" + 8 hex digits + "):";
// file paths use '/' here, other path texts may pass '\\'.

#include <string_view>

#include "core/WString.h"

// Letter-case styles of ToTitleCase.
enum ETitleCaseStyle : int {
    kTitleCaseTitle = 0,     // every word but inner small words ("of", "the", "feat.")
    kTitleCaseEveryWord = 1, // every word
    kTitleCaseFirstWord = 2, // the first word only
    kTitleCaseUpper = 3,     // all upper case
    kTitleCaseLower = 4,     // all lower case
};

// Letter case of one line, in place. The text splits into words and runs of the separators
// . blank \ - & ( ) _ [ ] ; / and every piece is lower-cased first. Capitalising upper-cases
// the first letter of a word (a word starting with a digit stays) and, unless that letter is
// "I", the letter after an apostrophe that follows it ("O'Brien", "I'm"). Styles 0-3 write
// known abbreviations ("usa", "dj", "iv", "dvd") in upper case. An unknown style leaves the
// text unchanged.
void ToTitleCase(CWString& strText, int nStyle);

// Options of CleanUpName, in the order callers pass them. The steps run as: underscores,
// spacing, trimming, letter case per line, article.
struct SCleanUpNameOptions {
    bool m_bSingleSpacing = false;       // TidyTextSpacing
    int m_nCaseStyle = -1;               // ToTitleCase style per line, -1 for none
    bool m_bUnderscoresToSpaces = false; // "_" -> " "
    bool m_bTrimBlanksAndDashes = false; // blanks and "-" off both ends
    bool m_bMoveArticle = false;         // "The Beatles" -> "Beatles, The"
    bool m_bOnlyTheArticle = false;      // with m_bMoveArticle: leave "a" and "an" in front
};

// Tidies an artist, album or title text in place with the steps the options ask for.
void CleanUpName(CWString& strText, const SCleanUpNameOptions& options);

// "--" -> "-" and "- -" -> "-" once over the text, then "  " -> " ", "( " -> "(" and
// " )" -> ")" until none is left.
void TidyTextSpacing(CWString& strText);

// Tidies an expanded display text in place until nothing changes: empty brackets go,
// doubled " - " separators collapse, separators inside brackets next to them go, double
// blanks collapse, and dangling separators (blanks, "- ", ": " in front, " -" at the end)
// are trimmed.
void CleanUpSeparators(CWString& strText);

// Length of a leading "the ", "an " or "a " (any case; only "the " when bOnlyThe), else 0.
int LeadingArticleLength(const CWString& strText, bool bOnlyThe = false);

// The text after the last chSeparator; the whole text when there is none.
CWString AfterLastChar(const CWString& strText, char16_t chSeparator);

// True when the text contains "://".
bool IsUrlText(const CWString& strText);

// True for a path whose drive is a volume id: "(0x" at the start, at least 14 units, and
// ")", ":" and chSeparator at indexes 11, 12 and 13. The digits are not checked.
bool IsVolumeIdPath(const CWString& strPath, char16_t chSeparator = u'/');

// "&", the quotation mark, "<" and ">" become "&amp;", "&quot;", "&lt;" and "&gt;", in place.
void EscapeHtmlEntities(CWString& strText);

// Named (the HTML 4 set, and "&apos;") and numeric ("&#65;", "&#x41;") entities become their
// characters, in place, in one pass. A code point above U+FFFF becomes a surrogate pair. An
// unknown name, a missing ";" or a code point that is no character leaves the entity as it is.
void DecodeHtmlEntities(CWString& strText);

// The character of a named entity of that set ("eacute", without "&" and ";"); 0 for none.
char16_t HtmlEntityCharacter(std::string_view svName);
