#pragma once
// Keyword edits: a dialog's edit whose text is a template with fields ("[Name] ([Album])"),
// with a list of presets kept under "Properties\Keywords" in the value named by its preset
// set. The first preset is the template in use; presets and keywords are "|"-separated.
// The kit's keyword control (its drop-down that inserts a keyword) lives in the user
// interface above this layer; it plugs in through SetKeywordEditFactory. Without it the
// dialog's own edit holds the text and the presets work the same.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"

class CDialog;

inline constexpr char16_t kKeywordsSettingsKey[] = u"Properties\\Keywords";

// A preset list as stored: the presets joined with "|", a "|" inside a preset doubled ("||"),
// so such a preset comes back whole; a value written before holds no "||" and reads as it
// always did.
CWString JoinPresets(const CWStringArray& aPresets);
CWStringArray SplitPresets(const CWString& strJoined);

// The saved presets of the set, else the default presets; empty ones are left out.
CWStringArray LoadKeywordPresets(const CWString& strSetName, const CWString& strDefaultPresets);
// Puts the text first (an equal preset moves there) and writes the list back; an empty text
// changes nothing.
void SaveKeywordPreset(const CWString& strSetName, const CWString& strText, const CWString& strDefaultPresets);

class IKeywordEdit {
public:
    virtual ~IKeywordEdit() = default;
    // Takes the place of the dialog's edit nId, offers the keywords, loads the presets and
    // shows the first; false when the dialog has no such edit.
    virtual bool Initialize(int nId, CDialog* pDialog, const CWString& strDefaultPresets, const CWString& strKeywords,
                            const CWString& strPresetSetName, int nOption, bool bMarkDefault) = 0;
    // Stores the text shown as the first preset.
    virtual void SavePresets() = 0;
    virtual CWString GetKeywords() const = 0;
};

using CKeywordEditFactory = std::function<std::unique_ptr<IKeywordEdit>()>;
// Replaces the maker of keyword edits (null: the plain one). Gives the previous one.
CKeywordEditFactory SetKeywordEditFactory(CKeywordEditFactory fnFactory);
std::unique_ptr<IKeywordEdit> CreateKeywordEdit();
