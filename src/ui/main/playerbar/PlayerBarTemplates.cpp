/*
 * Turns the bar's title and status templates into display text and formats several of the values
 * they can show. Load takes the first preset of each of six keyword sets. Expand then asks Compile
 * for the cached expression, fills the pseudo-fields it reads from the source, evaluates it and
 * tidies the result. Because cached expressions keep their locals between calls, Load empties the
 * cache whenever the texts are read again. The free functions at the end keep no state.
 */
#include "ui/main/playerbar/PlayerBarTemplates.h"

#include <cmath>

#include "core/TextCleanup.h"
#include "library/expressions/Expression.h"
#include "library/root/HVDB.h"
#include "playback/dialogs/PlayerTemplateDlg.h"
#include "system/tools/Translation.h"

namespace {

// The dialog's table holds the presets in the order normal, status, alternate title and
// status, stopped title and status.
constexpr int kTitleRows[3] = {0, 2, 4};
// Both arrays are indexed by EPlayerTemplate: the stopped display, 2, takes its title from row 4
// and its status from row 5.
constexpr int kStatusRows[3] = {1, 3, 5};

// Gives an empty text when the set has no presets, so a missing preset shows nothing instead of
// reading past the array.
CWString FirstPreset(int nRow)
{
    const SPlayerTemplate& entry = kPlayerTemplates[size_t(nRow)];
    const CWStringArray aPresets = LoadKeywordPresets(entry.pszSetName, entry.pszDefaultPresets);
    return aPresets.IsEmpty() ? CWString() : aPresets[0];
}

} // namespace

// Defined here because the header only forward-declares CExpression, and unique_ptr needs the
// complete type to delete it.
CPlayerBarTemplates::SCompiled::~SCompiled() = default;

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const CWStringArray& GetPlayerBarPseudoFields()
{
    // "Artist", "Album" and "Name" always stand as locals: a template first compiled while
    // stopped would otherwise read them from the library record for good, and a stream's
    // titles would never show.
    static const CWStringArray s_aNames = [] {
        CWStringArray aNames;
        for (const char16_t* psz :
             {u"Bitrate", u"Bitrate (Labeled)", u"Library", u"Elapsed Time", u"Remaining Time", u"Total Time",
              u"PN Position", u"PN Tracks", u"Sample Rate", u"Channels", u"App Name", u"Playstate", u"View Filter",
              u"Zone", u"Alternate Settings", u"Artist", u"Album", u"Name"})
            aNames.Add(psz);
        return aNames;
    }();
    return s_aNames;
}

CPlayerBarTemplates::CPlayerBarTemplates() : m_mapCompiled(1, EOwnership::Owned)
{
}

CPlayerBarTemplates::~CPlayerBarTemplates() = default;

// Must run again after the presets change: the texts are copied here, and Expand does not look at
// the presets.
void CPlayerBarTemplates::Load()
{
    for (int i = 0; i < 3; ++i) {
        m_astrTitle[i] = FirstPreset(kTitleRows[i]);
        m_astrStatus[i] = FirstPreset(kStatusRows[i]);
    }
    m_mapCompiled.RemoveAll();
}

// The cache is keyed by text alone, so a hit also has to match the database. The same text used
// with another database is compiled again and takes the old entry's place.
CPlayerBarTemplates::SCompiled& CPlayerBarTemplates::Compile(HVDB* pDatabase, const CWString& strTemplate)
{
    if (auto* pNode = m_mapCompiled.Find(strTemplate);
        pNode && pNode->m_value->spExpression->GetDatabase() == pDatabase)
        return *pNode->m_value;
    auto* pCompiled = new SCompiled;
    pCompiled->spExpression = std::make_unique<CExpression>(pDatabase, strTemplate, true);
    // The locals must exist before GetLocalNames is asked which names the template uses; they
    // start out empty.
    for (int i = 0; i < GetPlayerBarPseudoFields().GetCount(); ++i)
        pCompiled->spExpression->SetLocalValue(GetPlayerBarPseudoFields()[i], CWString());
    pCompiled->spExpression->GetLocalNames(pCompiled->aUsedFields);
    m_mapCompiled.SetAt(strTemplate, pCompiled);
    return *pCompiled;
}

void CPlayerBarTemplates::Expand(HVDB* pDatabase, CMediaFile* pFile, const CWString& strTemplate,
                                 IPlayerBarFieldSource& source, CWString& strOut)
{
    SCompiled& compiled = Compile(pDatabase, strTemplate);
    CWString strValue;
    for (int i = 0; i < compiled.aUsedFields.GetCount(); ++i) {
        const CWString& strName = compiled.aUsedFields[i];
        // When the source answers false, the local keeps the value of the previous Expand of this
        // same template, or the empty text if it never had one.
        if (source.GetPseudoFieldValue(strName, strValue))
            compiled.spExpression->SetLocalValue(strName, strValue);
    }
    compiled.spExpression->Evaluate(strOut, pFile);
    CleanUpSeparators(strOut);
}

void FormatBitrateTexts(int nKbps, CWString& strBitrate, CWString& strLabeled)
{
    if (nKbps == 0) {
        strBitrate.Empty();
        strLabeled.Empty();
        return;
    }
    if (nKbps == 10000 || nKbps == 10001) {
        strBitrate = Translate(nKbps == 10000 ? u"Analog (CD)" : u"Digital (CD)");
        strLabeled = strBitrate;
        return;
    }
    strBitrate = CWString::FormatNew(u"%d", nKbps);
    // 320 gives "320" and "320 kbps".
    strLabeled = strBitrate + u" kbps";
}

CWString FormatSampleRate(int nHz)
{
    // The formatter writes numbers in the "C" form whatever LC_NUMERIC says.
    return CWString::FormatNew(u"%.1f", double(nHz) / 1000.0);
}

CWString FormatVolumeText(bool bUnavailable, bool bMuted, double dVolume)
{
    if (bUnavailable)
        return Translate(u"N/A");
    if (bMuted)
        return Translate(u"Muted");
    // Rounds instead of truncating: 0.29 times 100 comes out just under 29 in floating point, and
    // a plain cast would show 28%.
    return CWString::FormatNew(u"%d%%", int(std::lround(dVolume * 100.0)));
}

// The server test comes before the party mode test, so a client in party mode still shows the
// server's library name.
CWString GetDisplayLibraryName(HVDB* pDatabase)
{
    if (!pDatabase)
        return CWString();
    if (pDatabase->IsServerClient())
        return pDatabase->GetLibraryName();
    if (pDatabase->IsPartyMode())
        return Translate(u"Party Mode");
    const CWString strName = pDatabase->GetLibraryName();
    return strName == u"Default" ? CWString() : strName;
}
