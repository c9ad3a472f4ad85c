#pragma once
// The value side of the universal in-place editor (VXEditFrame): how owners put values in
// and take them out for each kind, and the tag list's tri-state value. A value is a list of
// strings; its text is the list joined with the editor's separator. The tag list's value is
// the XML text of a property holder with "UEM Ver" (always 1), "UEM Checked List" (tags set
// on every item) and "UEM Greyed List" (tags set on some items); its edit line shows the
// checked tags joined with ";", or "[Varies]" while any row is greyed.
//
// Rulings:
// - The value operations are the editor's members, defined here apart from its window code;
//   the tag list's rows are the check states of the list window the editor holds (any kit
//   list). GetJoinedValues is the values' text: GetValueText stays the edit's or combo box's
//   own text, which the editor's owners and its container read.
// - The tag-list value's lists are split at the editor's separator and joined with ";", as
//   the tag editors write them; both are ";" unless an owner changes the separator.
// - Setting a tag-list value leaves the editor's initial value alone: it is the edit text
//   of the line kinds and the combo box's, which the tag list never writes directly.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/framework/kit/UniversalEdit.h"

class VXItemView;

inline constexpr const char16_t* kVXTagListVaries = u"[Varies]";
inline constexpr const char16_t* kVXTagListVersion = u"UEM Ver";
inline constexpr const char16_t* kVXTagListChecked = u"UEM Checked List";
inline constexpr const char16_t* kVXTagListGreyed = u"UEM Greyed List";

// The tag list's rows: the item view of the editor's list window, null without one.
VXItemView* GetVXEditFrameTagRows(const VXEditFrame& frame);
// The tag-list value text.
CWString MakeVXTagListValue(const CWStringArray& aChecked, const CWStringArray& aGreyed);
// False when the text is empty, no property holder or not of version 1.
bool ParseVXTagListValue(const CWString& strValue, const CWString& strSeparator, CWStringArray& aChecked,
                         CWStringArray& aGreyed);
