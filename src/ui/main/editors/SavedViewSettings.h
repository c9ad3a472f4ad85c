#pragma once
// Saved views (".zvs") and the settings of a view: a view's lists, library layout and scheme
// made into a saved view, and a template taken over by a view's settings. Saving from the view
// options and loading onto a place go through here, so every saved view has the one form that
// the templates list reads and the Save View dialog offers.
// Rulings:
// - A template's scheme replaces the categories and properties of the view's scheme copy, not
//   its name; a template without a scheme leaves the scheme alone.
// - Loading a file starts from the default layout settings: what the file does not name keeps
//   its default, not the place's current value.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "ui/main/editors/SavedViewFile.h"

class CHVViewInfo;
class CViewSettings;

CSavedView SavedViewFromSettings(CViewSettings& settings, const CHVViewInfo& viewInfo, const CWString& strName,
                                 const CWString& strDescription);
// Takes the template into the settings loaded from the place (the caller applies them);
// false, and nothing changed, when it does not fit the place's kind and media types.
bool ApplySavedViewToSettings(const CSavedView& view, CViewSettings& settings, CHVViewInfo& viewInfo);

// Writes the settings of the place as a saved view, with the picture when one is given. 1 when
// the file was written.
int SaveSavedView(CViewSettings& settings, const CHVViewInfo& viewInfo, const CWString& strFile,
                  const CWString& strName, const CWString& strDescription, const std::vector<uint8_t>& aPreview = {});
// Loads a saved view into the settings, bound to the place first (the caller applies them).
// 1 when loaded; 0, and the place's own settings, when the file cannot be read or does not
// fit the place.
int LoadSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile);
