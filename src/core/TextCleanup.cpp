/*
 * Tidies names and titles (letter case, blanks, dashes, empty brackets), converts HTML entities
 * both ways and answers small questions about a text. The functions that change a text edit or
 * build a UTF-16 copy and store it back at the end; case is mapped unit by unit, so positions hold
 * while words are being recased. CleanUpName runs the spacing, casing and article steps in a set
 * order. Rules whose result can trigger another rule are repeated until a pass changes nothing.
 * Entity names are looked up in a table sorted on first use.
 */
#include "core/TextCleanup.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unicode/uchar.h>
#include <vector>

#include "core/CharCase.h"

namespace {

using std::u16string;
using std::u16string_view;

void LowerAll(u16string& str)
{
    for (auto& ch : str)
        ch = ToLowerUnit(ch);
}

void UpperAll(u16string& str)
{
    for (auto& ch : str)
        ch = ToUpperUnit(ch);
}

// Folds only A to Z in sv, so svLower must already be lower-case ASCII; an accented letter in sv
// never matches.
bool IsAsciiCaseEqual(u16string_view sv, std::string_view svLower)
{
    if (sv.size() != svLower.size())
        return false;
    for (size_t i = 0; i < sv.size(); ++i) {
        char16_t ch = sv[i];
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch + (u'a' - u'A'));
        if (ch != static_cast<unsigned char>(svLower[i]))
            return false;
    }
    return true;
}

// One left-to-right pass replacing every occurrence; true when something changed.
bool ReplaceAll(u16string& str, u16string_view svFind, u16string_view svReplace)
{
    bool bChanged = false;
    size_t nPos = 0;
    // svFind must not be empty, or the search would match for ever.
    while ((nPos = str.find(svFind, nPos)) != u16string::npos) {
        str.replace(nPos, svFind.size(), svReplace);
        // Goes on after the inserted text, which is not searched again: with two blanks replaced
        // by one, three blanks come out as two. Callers that need a full collapse therefore repeat
        // the call.
        nPos += svReplace.size();
        bChanged = true;
    }
    return bChanged;
}

// ---- Title case ----

bool IsTitleSeparator(char16_t ch)
{
    // The apostrophe is not in the list, so "don't" stays one word.
    return u16string_view(u". \\-&()_[];/").find(ch) != u16string_view::npos;
}

bool IsApostrophe(char16_t ch)
{
    return ch == u'\'' || ch == u'\u2019';
}

bool InList(u16string_view svWord, const std::string_view* pList, size_t nCount)
{
    return std::any_of(pList, pList + nCount, [&](std::string_view sv) { return IsAsciiCaseEqual(svWord, sv); });
}

// Small words that title case leaves in lower case inside a text. "feat.", "pres." and "vs."
// end in a separator, so they are matched as the word plus the "." that follows it.
constexpr std::string_view kSmallWords[] = {"a",  "an", "and", "as", "at", "but",   "by",  "feat.", "for", "from",
                                            "in", "n'", "of",  "on", "or", "pres.", "the", "to",    "vs.", "with"};
// Written whole in upper case; "ac/dc" comes out so through "ac" and "dc".
constexpr std::string_view kUpperWords[] = {"ac",   "dc", "usa", "dj",  "ii",   "iii", "iv",  "vi", "vii",
                                            "viii", "ix", "xi",  "xii", "ub40", "zz",  "dvd", "cd", "uk"};

// A run of word units or of separators, held as a position in the text, so it stays valid only
// while edits keep the length.
struct SPiece {
    size_t m_nStart;
    size_t m_nLength;
    bool m_bSeparator;
};

// Words and separators alternate and together cover the text: "ac/dc" gives "ac", "/", "dc". Each
// turn takes at least one unit, since str[i] matches its own kind.
std::vector<SPiece> SplitPieces(const u16string& str)
{
    std::vector<SPiece> aPieces;
    for (size_t i = 0; i < str.size();) {
        const bool bSeparator = IsTitleSeparator(str[i]);
        size_t j = i;
        while (j < str.size() && IsTitleSeparator(str[j]) == bSeparator)
            ++j;
        aPieces.push_back({i, j - i, bSeparator});
        i = j;
    }
    return aPieces;
}

// svNext is the separator run after the word. "feat" followed by ". " is looked up as "feat." and
// found; "feat" alone is not in the list.
bool IsSmallWord(u16string_view svWord, u16string_view svNext)
{
    if (InList(svWord, kSmallWords, std::size(kSmallWords)))
        return true;
    if (svNext.empty() || svNext.front() != u'.')
        return false;
    const u16string strWithPoint = u16string(svWord) + u".";
    return InList(strWithPoint, kSmallWords, std::size(kSmallWords));
}

void Capitalise(u16string& str, size_t nStart, size_t nLength)
{
    const size_t nEnd = nStart + nLength;
    size_t i = nStart;
    // Passes over opening marks such as a quote to reach the first letter. A digit found first
    // ends the search, so "2nd" keeps its small letters.
    while (i < nEnd && !u_isalpha(str[i]) && !u_isdigit(str[i]))
        ++i;
    if (i == nEnd || u_isdigit(str[i]))
        return;
    str[i] = ToUpperUnit(str[i]);
    if (str[i] != u'I' && i + 2 < nEnd && IsApostrophe(str[i + 1]))
        str[i + 2] = ToUpperUnit(str[i + 2]);
}

// ---- Separators ----

struct SReplacement {
    const char16_t* m_pszFind;
    const char16_t* m_pszReplace;
};

// Applied in this order, each over the whole text, until nothing changes.
constexpr SReplacement kSeparatorRules[] = {
    // Empty brackets.
    {u"()", u""},
    {u"[]", u""},
    {u"( )", u""},
    {u"[ ]", u""},
    // A doubled separator.
    {u" -  - ", u" - "},
    {u" - - ", u" - "},
    // Separators next to brackets.
    {u"( - ", u"("},
    {u"[ - ", u"["},
    {u" - )", u")"},
    {u" - ]", u"]"},
    // Double blanks.
    {u"  ", u" "},
};
// Dangling separators at the ends.
constexpr const char16_t* kLeadingSeparators[] = {u" ", u"- ", u": "};
constexpr const char16_t* kTrailingSeparators[] = {u" ", u" -"};

// ---- HTML entities ----

struct SEntity {
    std::string_view m_svName;
    char16_t m_ch;
};

// The HTML 4 set, and "apos" from XML, which feeds use.
constexpr SEntity kEntities[] = {
    {"quot", 34},      {"amp", 38},      {"apos", 39},      {"lt", 60},       {"gt", 62},       {"nbsp", 160},
    {"iexcl", 161},    {"cent", 162},    {"pound", 163},    {"curren", 164},  {"yen", 165},     {"brvbar", 166},
    {"sect", 167},     {"uml", 168},     {"copy", 169},     {"ordf", 170},    {"laquo", 171},   {"not", 172},
    {"shy", 173},      {"reg", 174},     {"macr", 175},     {"deg", 176},     {"plusmn", 177},  {"sup2", 178},
    {"sup3", 179},     {"acute", 180},   {"micro", 181},    {"para", 182},    {"middot", 183},  {"cedil", 184},
    {"sup1", 185},     {"ordm", 186},    {"raquo", 187},    {"frac14", 188},  {"frac12", 189},  {"frac34", 190},
    {"iquest", 191},   {"Agrave", 192},  {"Aacute", 193},   {"Acirc", 194},   {"Atilde", 195},  {"Auml", 196},
    {"Aring", 197},    {"AElig", 198},   {"Ccedil", 199},   {"Egrave", 200},  {"Eacute", 201},  {"Ecirc", 202},
    {"Euml", 203},     {"Igrave", 204},  {"Iacute", 205},   {"Icirc", 206},   {"Iuml", 207},    {"ETH", 208},
    {"Ntilde", 209},   {"Ograve", 210},  {"Oacute", 211},   {"Ocirc", 212},   {"Otilde", 213},  {"Ouml", 214},
    {"times", 215},    {"Oslash", 216},  {"Ugrave", 217},   {"Uacute", 218},  {"Ucirc", 219},   {"Uuml", 220},
    {"Yacute", 221},   {"THORN", 222},   {"szlig", 223},    {"agrave", 224},  {"aacute", 225},  {"acirc", 226},
    {"atilde", 227},   {"auml", 228},    {"aring", 229},    {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},
    {"eacute", 233},   {"ecirc", 234},   {"euml", 235},     {"igrave", 236},  {"iacute", 237},  {"icirc", 238},
    {"iuml", 239},     {"eth", 240},     {"ntilde", 241},   {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},
    {"otilde", 245},   {"ouml", 246},    {"divide", 247},   {"oslash", 248},  {"ugrave", 249},  {"uacute", 250},
    {"ucirc", 251},    {"uuml", 252},    {"yacute", 253},   {"thorn", 254},   {"yuml", 255},    {"OElig", 338},
    {"oelig", 339},    {"Scaron", 352},  {"scaron", 353},   {"Yuml", 376},    {"fnof", 402},    {"circ", 710},
    {"tilde", 732},    {"Alpha", 913},   {"Beta", 914},     {"Gamma", 915},   {"Delta", 916},   {"Epsilon", 917},
    {"Zeta", 918},     {"Eta", 919},     {"Theta", 920},    {"Iota", 921},    {"Kappa", 922},   {"Lambda", 923},
    {"Mu", 924},       {"Nu", 925},      {"Xi", 926},       {"Omicron", 927}, {"Pi", 928},      {"Rho", 929},
    {"Sigma", 931},    {"Tau", 932},     {"Upsilon", 933},  {"Phi", 934},     {"Chi", 935},     {"Psi", 936},
    {"Omega", 937},    {"alpha", 945},   {"beta", 946},     {"gamma", 947},   {"delta", 948},   {"epsilon", 949},
    {"zeta", 950},     {"eta", 951},     {"theta", 952},    {"iota", 953},    {"kappa", 954},   {"lambda", 955},
    {"mu", 956},       {"nu", 957},      {"xi", 958},       {"omicron", 959}, {"pi", 960},      {"rho", 961},
    {"sigmaf", 962},   {"sigma", 963},   {"tau", 964},      {"upsilon", 965}, {"phi", 966},     {"chi", 967},
    {"psi", 968},      {"omega", 969},   {"thetasym", 977}, {"upsih", 978},   {"piv", 982},     {"ensp", 8194},
    {"emsp", 8195},    {"thinsp", 8201}, {"zwnj", 8204},    {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},
    {"ndash", 8211},   {"mdash", 8212},  {"lsquo", 8216},   {"rsquo", 8217},  {"sbquo", 8218},  {"ldquo", 8220},
    {"rdquo", 8221},   {"bdquo", 8222},  {"dagger", 8224},  {"Dagger", 8225}, {"bull", 8226},   {"hellip", 8230},
    {"permil", 8240},  {"prime", 8242},  {"Prime", 8243},   {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
    {"frasl", 8260},   {"euro", 8364},   {"image", 8465},   {"weierp", 8472}, {"real", 8476},   {"trade", 8482},
    {"alefsym", 8501}, {"larr", 8592},   {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},
    {"crarr", 8629},   {"lArr", 8656},   {"uArr", 8657},    {"rArr", 8658},   {"dArr", 8659},   {"hArr", 8660},
    {"forall", 8704},  {"part", 8706},   {"exist", 8707},   {"empty", 8709},  {"nabla", 8711},  {"isin", 8712},
    {"notin", 8713},   {"ni", 8715},     {"prod", 8719},    {"sum", 8721},    {"minus", 8722},  {"lowast", 8727},
    {"radic", 8730},   {"prop", 8733},   {"infin", 8734},   {"ang", 8736},    {"and", 8743},    {"or", 8744},
    {"cap", 8745},     {"cup", 8746},    {"int", 8747},     {"there4", 8756}, {"sim", 8764},    {"cong", 8773},
    {"asymp", 8776},   {"ne", 8800},     {"equiv", 8801},   {"le", 8804},     {"ge", 8805},     {"sub", 8834},
    {"sup", 8835},     {"nsub", 8836},   {"sube", 8838},    {"supe", 8839},   {"oplus", 8853},  {"otimes", 8855},
    {"perp", 8869},    {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},  {"lfloor", 8970}, {"rfloor", 8971},
    {"lang", 9001},    {"rang", 9002},   {"loz", 9674},     {"spades", 9824}, {"clubs", 9827},  {"hearts", 9829},
    {"diams", 9830},
};

constexpr size_t kMaxEntityName = 10; // "&thetasym;" is the longest name

// Built once, on the first call. Sorting a copy frees the table above from any order and gives the
// binary search the one it needs. Upper case counts, so "Dagger" and "dagger" stay distinct.
const std::vector<SEntity>& SortedEntities()
{
    static const std::vector<SEntity> s_aSorted = [] {
        std::vector<SEntity> a(std::begin(kEntities), std::end(kEntities));
        std::sort(a.begin(), a.end(), [](const SEntity& x, const SEntity& y) { return x.m_svName < y.m_svName; });
        return a;
    }();
    return s_aSorted;
}

bool FindNamedEntity(u16string_view svName, char16_t& ch)
{
    std::string strName;
    for (char16_t c : svName) {
        // Without this check the cast would fold other units onto ASCII, such as U+0161 onto 'a'.
        if (c > 0x7F)
            return false;
        strName += static_cast<char>(c);
    }
    // 0 can mean "unknown" because no table entry has that value.
    ch = HtmlEntityCharacter(strName);
    return ch != 0;
}

// Gives -1 for a unit that is no digit in this radix: 'a' is 10 in radix 16 but -1 in radix 10.
int DigitValue(char16_t ch, int nRadix)
{
    int n = -1;
    if (ch >= u'0' && ch <= u'9')
        n = ch - u'0';
    else if (ch >= u'a' && ch <= u'f')
        n = ch - u'a' + 10;
    else if (ch >= u'A' && ch <= u'F')
        n = ch - u'A' + 10;
    return n < nRadix ? n : -1;
}

// "#65" or "#x41": appends the character; false when it is no character.
bool AppendNumericEntity(u16string_view svBody, u16string& strOut)
{
    int nRadix = 10;
    size_t i = 1;
    if (i < svBody.size() && (svBody[i] == u'x' || svBody[i] == u'X')) {
        nRadix = 16;
        ++i;
    }
    if (i == svBody.size())
        return false;
    uint32_t nCode = 0;
    for (; i < svBody.size(); ++i) {
        const int n = DigitValue(svBody[i], nRadix);
        if (n < 0)
            return false;
        nCode = nCode * static_cast<uint32_t>(nRadix) + static_cast<uint32_t>(n);
        // Checked at each digit, so nCode is at most 0x10FFFF before the next product and 32 bits
        // suffice however long the number.
        if (nCode > 0x10FFFF)
            return false;
    }
    // Zero and single surrogates are no characters. strOut is still untouched here, so the caller
    // can copy the source text instead.
    if (nCode == 0 || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return false;
    if (nCode <= 0xFFFF) {
        strOut += static_cast<char16_t>(nCode);
        return true;
    }
    // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose top part 0x3D gives 0xD83D and
    // whose low ten bits 0x200 give 0xDE00.
    nCode -= 0x10000;
    strOut += static_cast<char16_t>(0xD800 + (nCode >> 10));
    strOut += static_cast<char16_t>(0xDC00 + (nCode & 0x3FF));
    return true;
}

bool IsEntityNameUnit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'#';
}

} // namespace

void ToTitleCase(CWString& strText, int nStyle)
{
    if (nStyle < kTitleCaseTitle || nStyle > kTitleCaseLower)
        return;
    u16string str(strText.View());
    // Lowering first makes the result independent of the input's case: words that are not raised
    // below stay lower.
    LowerAll(str);
    if (nStyle == kTitleCaseUpper)
        UpperAll(str);
    if (nStyle == kTitleCaseUpper || nStyle == kTitleCaseLower) {
        strText = CWString(str);
        return;
    }
    const std::vector<SPiece> aPieces = SplitPieces(str);
    bool bFirstWord = true;
    for (size_t k = 0; k < aPieces.size(); ++k) {
        const SPiece& piece = aPieces[k];
        if (piece.m_bSeparator)
            continue;
        const u16string_view svWord(str.data() + piece.m_nStart, piece.m_nLength);
        bool bCapitalise = nStyle == kTitleCaseEveryWord || bFirstWord;
        if (nStyle == kTitleCaseTitle && !bCapitalise) {
            const bool bInner = k + 1 < aPieces.size();
            // A small word stays lower only between a single blank and a further piece. "walk on
            // the wild side" gives "Walk on the Wild Side", but "live (in rio)" gives "Live (In
            // Rio)", as "in" follows " (". A last word with nothing after it is raised.
            const bool bAfterBlank = k > 0 && aPieces[k - 1].m_nLength == 1 && str[aPieces[k - 1].m_nStart] == u' ';
            const u16string_view svNext = bInner ? u16string_view(str.data() + aPieces[k + 1].m_nStart,
                                                                  aPieces[k + 1].m_nLength)
                                                 : u16string_view();
            bCapitalise = !(bInner && bAfterBlank && IsSmallWord(svWord, svNext));
        }
        bFirstWord = false;
        if (InList(svWord, kUpperWords, std::size(kUpperWords))) {
            for (size_t i = piece.m_nStart; i < piece.m_nStart + piece.m_nLength; ++i)
                str[i] = ToUpperUnit(str[i]);
            continue;
        }
        if (bCapitalise)
            Capitalise(str, piece.m_nStart, piece.m_nLength);
    }
    strText = CWString(str);
}

void TidyTextSpacing(CWString& strText)
{
    u16string str(strText.View());
    // "a - - b" becomes "a - b" here, before the blanks are looked at.
    ReplaceAll(str, u"--", u"-");
    ReplaceAll(str, u"- -", u"-");
    bool bChanged = true;
    while (bChanged) {
        // Each round may expose more work: "(   a" goes to "(  a", then "( a", and the next round
        // gives "(a". The |= runs each rule regardless, where || would skip it after a change.
        bChanged = ReplaceAll(str, u"  ", u" ");
        bChanged |= ReplaceAll(str, u"( ", u"(");
        bChanged |= ReplaceAll(str, u" )", u")");
    }
    strText = CWString(str);
}

void CleanUpName(CWString& strText, const SCleanUpNameOptions& options)
{
    u16string str(strText.View());
    // Must precede the spacing step, so that the blanks made here are tidied too.
    if (options.m_bUnderscoresToSpaces)
        std::replace(str.begin(), str.end(), u'_', u' ');
    if (options.m_bSingleSpacing) {
        CWString strTidy(str);
        TidyTextSpacing(strTidy);
        str = strTidy.View();
    }
    if (options.m_bTrimBlanksAndDashes) {
        // A text of blanks and dashes alone becomes empty. Otherwise a last kept unit exists as
        // well, so the length is at least 1.
        const size_t nFirst = str.find_first_not_of(u" -");
        str = nFirst == u16string::npos ? u16string() : str.substr(nFirst, str.find_last_not_of(u" -") - nFirst + 1);
    }
    if (options.m_nCaseStyle >= 0) {
        u16string strCased;
        size_t nStart = 0;
        while (true) {
            // Each line is cased alone, so its first word counts as a first word. The newline is
            // put back between lines, and a text ending in one keeps it through an empty last
            // line.
            const size_t nEnd = str.find(u'\n', nStart);
            CWString strLine(
                u16string_view(str).substr(nStart, nEnd == u16string::npos ? u16string::npos : nEnd - nStart));
            ToTitleCase(strLine, options.m_nCaseStyle);
            strCased += strLine.View();
            if (nEnd == u16string::npos)
                break;
            strCased += u'\n';
            nStart = nEnd + 1;
        }
        str = strCased;
    }
    if (options.m_bMoveArticle) {
        // The length includes the blank: "The Wall" gives 4, so "Wall" is followed by ", " and the
        // first 3 units, making "Wall, The".
        const size_t nArticle = static_cast<size_t>(LeadingArticleLength(CWString(str), options.m_bOnlyTheArticle));
        // A text that is only the article keeps it in front.
        if (nArticle > 0 && str.find_first_not_of(u' ', nArticle) != u16string::npos)
            str = str.substr(nArticle) + u", " + str.substr(0, nArticle - 1);
    }
    strText = CWString(str);
}

void CleanUpSeparators(CWString& strText)
{
    u16string str(strText.View());
    bool bChanged = true;
    // Ends because each rule and each trim shortens the text. "Song ( - )" becomes "Song ()" in
    // the first round; the second drops "()" and the blank left behind, giving "Song".
    while (bChanged) {
        bChanged = false;
        for (const auto& rule : kSeparatorRules)
            bChanged |= ReplaceAll(str, rule.m_pszFind, rule.m_pszReplace);
        for (const char16_t* pszLeading : kLeadingSeparators) {
            // Only a dash with a blank after it goes; "-Song" keeps its dash.
            if (str.starts_with(pszLeading)) {
                str.erase(0, u16string_view(pszLeading).size());
                bChanged = true;
            }
        }
        for (const char16_t* pszTrailing : kTrailingSeparators) {
            if (str.ends_with(pszTrailing)) {
                str.erase(str.size() - u16string_view(pszTrailing).size());
                bChanged = true;
            }
        }
    }
    strText = CWString(str);
}

// The blank is part of each article, so "Theme" does not match. The result counts that blank: 4, 3
// or 2, and 0 for none.
int LeadingArticleLength(const CWString& strText, bool bOnlyThe)
{
    const u16string_view sv = strText.View();
    for (std::string_view svArticle : {"the ", "an ", "a "}) {
        if (bOnlyThe && svArticle != "the ")
            continue;
        if (sv.size() >= svArticle.size() && IsAsciiCaseEqual(sv.substr(0, svArticle.size()), svArticle))
            return static_cast<int>(svArticle.size());
    }
    return 0;
}

CWString AfterLastChar(const CWString& strText, char16_t chSeparator)
{
    const u16string_view sv = strText.View();
    const size_t nPos = sv.rfind(chSeparator);
    // No separator returns the whole text; one at the very end returns an empty text.
    return nPos == u16string_view::npos ? strText : CWString(sv.substr(nPos + 1));
}

bool IsUrlText(const CWString& strText)
{
    return strText.View().find(u"://") != u16string_view::npos;
}

bool IsVolumeIdPath(const CWString& strPath, char16_t chSeparator)
{
    const u16string_view sv = strPath.View();
    // The layout is "(0x", eight units, ")" at 11, ":" at 12 and the separator at 13, hence at
    // least 14 units. The eight units are not checked to be hex digits. The size test must come
    // first, as it guards the indexing.
    return sv.size() >= 14 && sv.starts_with(u"(0x") && sv[11] == u')' && sv[12] == u':' && sv[13] == chSeparator;
}

// Not to be applied twice: the '&' of an entity is itself escaped, so "&lt;" becomes "&amp;lt;".
void EscapeHtmlEntities(CWString& strText)
{
    // Views strText, which must therefore stay unchanged until the final assignment.
    const u16string_view sv = strText.View();
    if (sv.find_first_of(u"&\"<>") == u16string_view::npos)
        return;
    u16string str;
    str.reserve(sv.size() + 16);
    for (char16_t ch : sv) {
        switch (ch) {
        case u'&':
            str += u"&amp;";
            break;
        case u'"':
            str += u"&quot;";
            break;
        case u'<':
            str += u"&lt;";
            break;
        case u'>':
            str += u"&gt;";
            break;
        default:
            str += ch;
            break;
        }
    }
    strText = CWString(str);
}

char16_t HtmlEntityCharacter(std::string_view svName)
{
    const auto& aSorted = SortedEntities();
    const auto it = std::lower_bound(aSorted.begin(), aSorted.end(), svName,
                                     [](const SEntity& e, std::string_view sv) { return e.m_svName < sv; });
    return it == aSorted.end() || it->m_svName != svName ? u'\0' : it->m_ch;
}

// One pass, and decoded text is not read again: "&amp;lt;" becomes "&lt;", not "<".
void DecodeHtmlEntities(CWString& strText)
{
    const u16string_view sv = strText.View();
    if (sv.find(u'&') == u16string_view::npos)
        return;
    u16string str;
    str.reserve(sv.size());
    for (size_t i = 0; i < sv.size();) {
        if (sv[i] == u'&') {
            size_t j = i + 1;
            // Collects up to kMaxEntityName units after the '&'; '#' is taken only in first place.
            // Numbers share the limit, and "#1114111", with 8 units, fits.
            while (j < sv.size() && j - i - 1 < kMaxEntityName && IsEntityNameUnit(sv[j]) &&
                   (sv[j] != u'#' || j == i + 1))
                ++j;
            if (j < sv.size() && sv[j] == u';' && j > i + 1) {
                const u16string_view svBody = sv.substr(i + 1, j - i - 1);
                char16_t ch = 0;
                // The numeric form appends its own units, perhaps two, and leaves ch at 0; a name
                // only sets ch, so it is appended below.
                if (svBody[0] == u'#' ? AppendNumericEntity(svBody, str) : FindNamedEntity(svBody, ch)) {
                    if (ch != 0)
                        str += ch;
                    i = j + 1;
                    continue;
                }
            }
        }
        // Anything not decoded is copied one unit at a time, so after a stray '&' the search
        // resumes at the very next unit: in "&&lt;" the second '&' still decodes.
        str += sv[i++];
    }
    strText = CWString(str);
}
