#pragma once
// Saved views (".zvs") and the settings of a view: a view's lists, library layout and scheme
// made into a saved view, and a template taken over by a view's settings.
// Rulings:
// - A template's scheme replaces the categories and properties of the view's scheme copy, not
//   its name; a template without a scheme leaves the scheme alone.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/main/editors/SavedViewFile.h"

class CHVViewInfo;
class CViewSettings;

SSavedView SavedViewFromSettings(CViewSettings& settings, const CHVViewInfo& viewInfo, const CWString& strName,
                                 const CWString& strDescription);
// Takes the template into the settings loaded from the place (the caller applies them);
// false, and nothing changed, when it does not fit the place's kind and media types.
bool ApplySavedViewToSettings(const SSavedView& view, CViewSettings& settings, CHVViewInfo& viewInfo);
