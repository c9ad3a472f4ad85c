/*
 * Translates two-letter language codes, as DVD attribute bytes hold them, into names to show. A
 * fixed table is searched from top to bottom without regard to case, and a code that is not in it
 * gives "Undefined". The byte version only builds a two-character string and passes it on, so both
 * entry points follow the same rules. The table is constant and the functions keep no state, so no
 * set-up call is needed.
 */
#include "disc/dvd/LanguageNames.h"

#include <array>

namespace {

// One table row. The array below states its size, which must be kept in step with the rows: one
// row too many does not compile, while one too few leaves a row of null pointers at the end for
// the search to run into.
struct SLanguage {
    // Each code appears once, so the order of the rows affects only the speed of the search. A
    // name may appear twice, since older and newer codes are both listed: "iw" and "he" are
    // Hebrew, "in" and "id" Indonesian, "ji" and "yi" Yiddish. A name therefore cannot be turned
    // back into one code.
    const char16_t* pszCode;
    // Some names are in the language itself ("Dansk", "Suomi"), others in English. This text goes
    // unchanged into the stream properties and their description.
    const char16_t* pszName;
};

// Searched from the top: the first three rows and "  " come before the alphabetical rest.
constexpr std::array<SLanguage, 142> kLanguages{{
    {u"en", u"English"},        {u"es", u"Espanol"},        {u"fr", u"Francais"},
    {u"  ", u"Not Specified"},  {u"aa", u"Afar"},           {u"ab", u"Abkhazian"},
    {u"af", u"Afrikaans"},      {u"am", u"Amharic"},        {u"ar", u"Arabic"},
    {u"as", u"Assamese"},       {u"ay", u"Aymara"},         {u"az", u"Azerbaijani"},
    {u"ba", u"Bashkir"},        {u"be", u"Byelorussian"},   {u"bg", u"Bulgarian"},
    {u"bh", u"Bihari"},         {u"bi", u"Bislama"},        {u"bn", u"Bengali; Bangla"},
    {u"bo", u"Tibetan"},        {u"br", u"Breton"},         {u"ca", u"Catalan"},
    {u"co", u"Corsican"},       {u"cs", u"Czech(Ceske)"},   {u"cy", u"Welsh"},
    {u"da", u"Dansk"},          {u"dz", u"Bhutani"},        {u"el", u"Greek"},
    {u"eo", u"Esperanto"},      {u"et", u"Estonian"},       {u"eu", u"Basque"},
    {u"fa", u"Persian"},        {u"fi", u"Suomi"},          {u"fj", u"Fiji"},
    {u"fo", u"Faroese"},        {u"fy", u"Frisian"},        {u"ga", u"Irish"},
    {u"gd", u"Scots Gaelic"},   {u"gl", u"Galician"},       {u"gn", u"Guarani"},
    {u"gu", u"Gujarati"},       {u"ha", u"Hausa"},          {u"he", u"Hebrew"},
    {u"hi", u"Hindi"},          {u"hr", u"Hrvatski"},       {u"hu", u"Magyar"},
    {u"hy", u"Armenian"},       {u"ia", u"Interlingua"},    {u"id", u"Indonesian"},
    {u"ie", u"Interlingue"},    {u"ik", u"Inupiak"},        {u"in", u"Indonesian"},
    {u"is", u"Islenska"},       {u"it", u"Italiano"},       {u"iu", u"Inuktitut"},
    {u"iw", u"Hebrew"},         {u"ja", u"Japanese"},       {u"ji", u"Yiddish"},
    {u"jw", u"Javanese"},       {u"ka", u"Georgian"},       {u"kk", u"Kazakh"},
    {u"kl", u"Greenlandic"},    {u"km", u"Cambodian"},      {u"kn", u"Kannada"},
    {u"ko", u"Korean"},         {u"ks", u"Kashmiri"},       {u"ku", u"Kurdish"},
    {u"ky", u"Kirghiz"},        {u"la", u"Latin"},          {u"ln", u"Lingala"},
    {u"lo", u"Laothian"},       {u"lt", u"Lithuanian"},     {u"lv", u"Latvian, Lettish"},
    {u"mg", u"Malagasy"},       {u"mi", u"Maori"},          {u"mk", u"Macedonian"},
    {u"ml", u"Malayalam"},      {u"mn", u"Mongolian"},      {u"mo", u"Moldavian"},
    {u"mr", u"Marathi"},        {u"ms", u"Malay"},          {u"mt", u"Maltese"},
    {u"my", u"Burmese"},        {u"na", u"Nauru"},          {u"ne", u"Nepali"},
    {u"nl", u"Nederlands"},     {u"no", u"Norsk"},          {u"oc", u"Occitan"},
    {u"om", u"(Afan) Oromo"},   {u"or", u"Oriya"},          {u"pa", u"Punjabi"},
    {u"pl", u"Polish"},         {u"ps", u"Pashto, Pushto"}, {u"pt", u"Portugues"},
    {u"qu", u"Quechua"},        {u"rm", u"Rhaeto-Romance"}, {u"rn", u"Kirundi"},
    {u"ro", u"Romanian"},       {u"ru", u"Russian"},        {u"rw", u"Kinyarwanda"},
    {u"sa", u"Sanskrit"},       {u"sd", u"Sindhi"},         {u"sg", u"Sangho"},
    {u"sh", u"Serbo-Croatian"}, {u"si", u"Sinhalese"},      {u"sk", u"Slovak"},
    {u"sl", u"Slovenian"},      {u"sm", u"Samoan"},         {u"sn", u"Shona"},
    {u"so", u"Somali"},         {u"sq", u"Albanian"},       {u"sr", u"Serbian"},
    {u"ss", u"Siswati"},        {u"st", u"Sesotho"},        {u"su", u"Sundanese"},
    {u"sv", u"Svenska"},        {u"sw", u"Swahili"},        {u"ta", u"Tamil"},
    {u"te", u"Telugu"},         {u"tg", u"Tajik"},          {u"th", u"Thai"},
    {u"ti", u"Tigrinya"},       {u"tk", u"Turkmen"},        {u"tl", u"Tagalog"},
    {u"tn", u"Setswana"},       {u"to", u"Tonga"},          {u"tr", u"Turkish"},
    {u"ts", u"Tsonga"},         {u"tt", u"Tatar"},          {u"tw", u"Twi"},
    {u"ug", u"Uighur"},         {u"uk", u"Ukrainian"},      {u"ur", u"Urdu"},
    {u"uz", u"Uzbek"},          {u"vi", u"Vietnamese"},     {u"vo", u"Volapuk"},
    {u"wo", u"Wolof"},          {u"xh", u"Xhosa"},          {u"yi", u"Yiddish"},
    {u"yo", u"Yoruba"},         {u"za", u"Zhuang"},         {u"zh", u"Chinese"},
    {u"zu", u"Zulu"},
}};

} // namespace

// The result is never empty, so a caller cannot detect an unknown code by testing for empty text.
CWString GetLanguageName(const CWString& strCode)
{
    // Ignoring case lets "EN" find the same row as "en".
    for (const SLanguage& language : kLanguages)
        if (strCode.CompareNoCase(language.pszCode) == 0)
            return language.pszName;
    return u"Undefined";
}

// Example: the bytes 0x65 and 0x6E form "en" and give "English"; two spaces, 0x20 0x20, have a row
// of their own and give "Not Specified".
CWString GetLanguageNameFromChars(unsigned char chFirst, unsigned char chSecond)
{
    // The parameters are unsigned, so a byte from 0x80 up widens to the same value and not to a
    // sign-extended one.
    const char16_t aCode[] = {static_cast<char16_t>(chFirst), static_cast<char16_t>(chSecond)};
    // The array has no terminating zero, so the length 2 must be given.
    return GetLanguageName(CWString(std::u16string_view(aCode, 2)));
}
