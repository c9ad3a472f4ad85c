#pragma once
// CPlayerBarTemplates: the player bar's six display templates (a title and a status line for
// the normal, the alternate and the stopped display) and their compiled forms. Each distinct
// template text is compiled once, with the pseudo-fields of the bar registered as locals, and
// remembers which of them it reads, so a paint computes only those. The texts come from the
// keyword presets under "Properties\Keywords" (the first preset of each).
// Thread: the UI thread.

#include <memory>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class CExpression;
class CMediaFile;
class HVDB;

enum EPlayerTemplate { ePlayerTemplateNormal = 0, ePlayerTemplateAlternate = 1, ePlayerTemplateStopped = 2 };

inline constexpr char16_t kAlternateDisplaySetting[] = u"Player Window - Alternate Display Text";

// Where the values of the pseudo-fields come from (the bar, from its zone).
class IPlayerBarFieldSource {
public:
    virtual ~IPlayerBarFieldSource() = default;
    // The value of one registered pseudo-field the template uses; false leaves the local as
    // it is.
    virtual bool GetPseudoFieldValue(const CWString& strName, CWString& strValue) = 0;
};

// The pseudo-fields every template gets as locals, in registration order.
const CWStringArray& GetPlayerBarPseudoFields();

class CPlayerBarTemplates {
public:
    CPlayerBarTemplates();
    ~CPlayerBarTemplates();
    CPlayerBarTemplates(const CPlayerBarTemplates&) = delete;
    CPlayerBarTemplates& operator=(const CPlayerBarTemplates&) = delete;

    // Reads the six templates and empties the compile cache.
    void Load();
    const CWString& GetTitle(EPlayerTemplate eWhich) const { return m_astrTitle[eWhich]; }
    const CWString& GetStatus(EPlayerTemplate eWhich) const { return m_astrStatus[eWhich]; }

    // Evaluates the template for the file (may be null) in the library, then tidies the
    // separators that empty values leave behind.
    void Expand(HVDB* pDatabase, CMediaFile* pFile, const CWString& strTemplate, IPlayerBarFieldSource& source,
                CWString& strOut);
    int GetCompiledCount() const { return m_mapCompiled.GetCount(); }

private:
    struct SCompiled {
        std::unique_ptr<CExpression> spExpression;
        CWStringArray aUsedFields;
        ~SCompiled();
    };
    SCompiled& Compile(HVDB* pDatabase, const CWString& strTemplate);

    CWString m_astrTitle[3];
    CWString m_astrStatus[3];
    CStringMap<SCompiled*> m_mapCompiled;
};

// ---- The pseudo-fields' texts

// Bitrate in kbit/s: 0 gives two empty texts; 10000 "Analog (CD)" and 10001 "Digital (CD)"
// for both; else "%d" and "%d kbps".
void FormatBitrateTexts(int nKbps, CWString& strBitrate, CWString& strLabeled);
// Hz as kHz with one decimal, always with a point ("44.1"), whatever the user's locale.
CWString FormatSampleRate(int nHz);
// "N/A", "Muted" or the volume in percent ("50%").
CWString FormatVolumeText(bool bUnavailable, bool bMuted, double dVolume);
// The library's name for the display: the server's while connected to one, "Party Mode" in
// party mode, empty for the library named "Default".
CWString GetDisplayLibraryName(HVDB* pDatabase);
