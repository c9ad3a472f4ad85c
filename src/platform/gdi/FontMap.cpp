#include "platform/gdi/FontMap.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/CharCase.h"
#include "core/Utf8.h"

namespace {

// Windows interface faces that are seldom installed, and their stand-ins, metric-compatible
// ones first.
struct SFaceMap {
    const char16_t* m_pszFace;
    // Tried from left to right. Full rows have no terminating null, so loops must go by the
    // array's size and skip nulls.
    const char* m_aCandidates[4];
};
const SFaceMap kFaceMap[] = {
    {u"MS Shell Dlg", {"DejaVu Sans", "Noto Sans", "Liberation Sans", nullptr}},
    {u"MS Shell Dlg 2", {"DejaVu Sans", "Noto Sans", "Liberation Sans", nullptr}},
    {u"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans", "Noto Sans", nullptr}},
    {u"Tahoma", {"DejaVu Sans", "Noto Sans", "Liberation Sans", nullptr}},
    {u"Verdana", {"DejaVu Sans", "Noto Sans", "Liberation Sans", nullptr}},
    {u"Segoe UI", {"Noto Sans", "DejaVu Sans", "Liberation Sans", nullptr}},
    {u"System", {"DejaVu Sans", "Noto Sans", "Liberation Sans", nullptr}},
    {u"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans"}},
    {u"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif", "Noto Serif"}},
    {u"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Sans Mono"}},
};

struct CFcPatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CFcObjectSetFree {
    void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
};
struct CFcFontSetFree {
    void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};

std::string LowerAscii(std::string str)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // UTF-8 bytes can have as plain char.
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return str;
}

// The installed families by lower-case name, and fontconfig's default sans-serif family.
struct SInstalled {
    std::unordered_map<std::string, std::string> m_mapFamilies;
    std::string m_strDefault;
};

SInstalled ScanInstalled()
{
    SInstalled installed;
    std::unique_ptr<FcPattern, CFcPatternFree> spAll(FcPatternCreate());
    std::unique_ptr<FcObjectSet, CFcObjectSetFree> spObjects(FcObjectSetBuild(FC_FAMILY, nullptr));
    std::unique_ptr<FcFontSet, CFcFontSetFree> spFonts(FcFontList(nullptr, spAll.get(), spObjects.get()));
    for (int i = 0; spFonts && i < spFonts->nfont; ++i) {
        FcChar8* pszFamily = nullptr;
        // A font can carry several family names, so the index runs until fontconfig reports no
        // further match, and each name becomes a key.
        for (int n = 0; FcPatternGetString(spFonts->fonts[i], FC_FAMILY, n, &pszFamily) == FcResultMatch; ++n) {
            const std::string strFamily(reinterpret_cast<const char*>(pszFamily));
            // emplace keeps the first spelling met; further fonts of the same family change
            // nothing.
            installed.m_mapFamilies.emplace(LowerAscii(strFamily), strFamily);
        }
    }

    std::unique_ptr<FcPattern, CFcPatternFree> spSans(FcNameParse(reinterpret_cast<const FcChar8*>("Sans")));
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, spSans.get(), FcMatchPattern);
    FcDefaultSubstitute(spSans.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, CFcPatternFree> spMatch(FcFontMatch(nullptr, spSans.get(), &result));
    FcChar8* pszDefault = nullptr;
    if (spMatch && FcPatternGetString(spMatch.get(), FC_FAMILY, 0, &pszDefault) == FcResultMatch)
        installed.m_strDefault = reinterpret_cast<const char*>(pszDefault);
    else
        installed.m_strDefault = "Sans";
    return installed;
}

std::mutex g_mutex;
std::optional<SInstalled> g_installed;

// An empty result means not installed; otherwise the name comes back in fontconfig's spelling, not
// the caller's.
std::string FindInstalled(const SInstalled& installed, const std::string& strFamily)
{
    const auto it = installed.m_mapFamilies.find(LowerAscii(strFamily));
    return it == installed.m_mapFamilies.end() ? std::string() : it->second;
}

} // namespace

std::string MapFaceToFamily(std::u16string_view strFace)
{
    std::lock_guard lock(g_mutex);
    if (!g_installed)
        g_installed = ScanInstalled();
    // Valid only while the lock is held, since a refresh destroys the object; results are
    // therefore returned as copies.
    const SInstalled& installed = *g_installed;

    std::string strFamily = FindInstalled(installed, TextToUtf8(strFace));
    if (!strFamily.empty())
        return strFamily;
    // Example: with only Noto Sans installed, "Tahoma" is not found itself, DejaVu Sans misses,
    // and Noto Sans is returned.
    for (const SFaceMap& map : kFaceMap) {
        if (!EqualsNoCaseUnits(map.m_pszFace, strFace))
            continue;
        for (const char* pszCandidate : map.m_aCandidates) {
            if (pszCandidate && !(strFamily = FindInstalled(installed, pszCandidate)).empty())
                return strFamily;
        }
        // Each face has one row, so the search ends here and falls to the default.
        break;
    }
    return installed.m_strDefault;
}

void RefreshInstalledFamilies()
{
    // Only drops the cache; the next lookup pays for the new scan.
    std::lock_guard lock(g_mutex);
    g_installed.reset();
}
