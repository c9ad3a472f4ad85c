#pragma once
// The Tag Info field selection: which library fields get a row in the tag panel, and in which
// order. The user picks one of four visible-field modes ("Tag Info - Visible Fields Mode") and
// pins extra fields per combination of media types ("Tag Info - Always Show Fields (%d)", the
// names joined by U+0001); both live in the main preferences key. The tag panel's section of
// the action window's menu changes them.
//
// Rulings:
// - Whether a field has a value for the selected files (mode 1) is asked of the panel's value
//   reader, which keeps what it read: the rows then reuse it instead of reading again.
// - The current view's columns (mode 2) are its "List" columns, its "Default" columns when
//   those do not load, and the library views' "Default" columns without a view.
// Thread: the UI thread.

#include <cstdint>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

class CTagFileValues;

inline constexpr char16_t kTagVisibleFieldsModeSetting[] = u"Tag Info - Visible Fields Mode";
inline constexpr char16_t kTagAlwaysShowSetting[] = u"Tag Info - Always Show Fields (%d)";
inline constexpr char16_t kTagAlwaysShowUnset[] = u"<unknown>";
inline constexpr char16_t kTagAlwaysShowSeparator = u'\u0001';
inline constexpr char16_t kSpecialFieldPlaylists[] = u"Special Field: Playlists";
inline constexpr char16_t kSpecialFieldFormat[] = u"Special Field: Format";

enum ETagVisibleFieldsMode : int {
    TagFieldsDefault = 0,
    TagFieldsWithValues = 1,
    TagFieldsInCurrentView = 2,
    TagFieldsAll = 3,
    TagFieldsModeCount = 4,
};

// Whose fields are shown: the panel's files (may be null for none), their media-type mask and
// the library whose field table names the fields (null: the current library).
struct STagFieldContext {
    CTagFileValues* pValues = nullptr;
    uint32_t nMediaMask = 0;
    HVDB* pLibrary = nullptr;
};

int GetTagVisibleFieldsMode();
void SetTagVisibleFieldsMode(int nMode);

// The ordered field names of the tag panel's rows.
void BuildVisibleFields(const STagFieldContext& context, CWStringArray& aOut);
CWString GetVisibleFieldsModeName(int nMode);

void GetDefaultFields(const STagFieldContext& context, CWStringArray& aOut);
void GetFieldsWithValues(const STagFieldContext& context, CWStringArray& aOut);
void GetFieldsInCurrentView(const STagFieldContext& context, CWStringArray& aOut);
void GetAllFields(const STagFieldContext& context, CWStringArray& aOut);
void GetFormatFields(CWStringArray& aOut);
void GetFormatDetailFields(CWStringArray& aOut);

// Appends the always-show list of the context's mask (its default when none is stored).
void LoadAlwaysShowFields(const STagFieldContext& context, CWStringArray& aOut);
void ToggleAlwaysShowField(const STagFieldContext& context, const CWString& strName);
void ResetAlwaysShowFields(const STagFieldContext& context);

// Drops empty names, later duplicates (ignoring case) and names that are neither a field of the
// library nor a special name; sorts by label when asked.
void CleanFieldList(CWStringArray& aNames, const STagFieldContext& context, bool bSort);
CWString GetFieldLabel(const CWString& strName, HVDB* pLibrary);
bool IsSpecialTagField(const CWString& strName);
