#pragma once
// "state.xml" of a skin: where its windows were, the State and rectangle of their items, and
// the named values its script keeps ("Values"). Nothing is cached; every call reads or
// writes the file in the skin's folder.
// Rulings:
// - Window and value names are element names in the file. A name that is no valid XML name
//   (a blank, a leading digit, a sign) is written with each offending character as
//   "_xHHHH_" (and an "_" that would read as such as "_x005F_"), and read back the same way,
//   so every name survives the round trip.
// - Doubles are written and read with "." whatever the locale.
// - Write failures are logged and answered with false; loading stays as quiet as before.
// Thread: the UI thread.

#include <map>

#include "core/WString.h"
#include "platform/com/Variant.h"
#include "ui/skins/engine/ScriptSkinModel.h"

// The script's named values (ordinal names).
using CSkinStateValues = std::map<CWString, CVariant>;

class CSkinStateFile {
public:
    static constexpr const char16_t* kFileName = u"state.xml";

    explicit CSkinStateFile(ISkinScriptEngine& engine) : m_engine(engine) {}

    // Writes the windows and their items in place of the file, then the values.
    bool SaveSkinState(const CSkinStateValues& values) const;
    // Adds the values to the file as it stands (a new one when it does not load).
    bool SaveSkinStateValues(const CSkinStateValues& values) const;
    // Applies the windows' part; false (nothing moved) for a missing or other-version file,
    // or a shown window that would lie more than 50 pixels beyond its nearest monitor.
    bool LoadSkinState() const;
    // The values of the file (empty when it does not load or has none).
    CSkinStateValues LoadSkinStateValues() const;

    // The reversible element name of a window or value name, and back.
    static CWString EncodeName(const CWString& strName);
    static CWString DecodeName(const CWString& strElement);

private:
    CWString GetPath() const;

    ISkinScriptEngine& m_engine;
};
