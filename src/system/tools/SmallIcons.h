#pragma once
// The small icon list of the user interface: the interface registers the index of each named
// icon when it builds its list, and views ask for an index by name (names ignore case).
// Thread: any.

#include "core/WString.h"

class CVXImage;

// The index of the named icon; -1 when none is registered under that name.
int GetSmallIconIndex(const CWString& strName);

// The interface registers its icons (a name registered again takes the new index).
void RegisterSmallIcon(const CWString& strName, int nIndex);
// Registers a picture file under the name: the picture, fitted into one square of the strip's
// height (16 pixels when no strip is set yet), is added to the strip and the name gets its
// index, which GetSmallIconIndex answers from then on. A name already registered keeps its
// index and takes the new picture. -1, and nothing changed, when the file is no picture or the
// image module is missing.
int RegisterSmallIconFile(const CWString& strName, const CWString& strPath);
// Forgets every registered icon and the strip (the interface rebuilds its list; tests).
void ClearSmallIcons();

// The icon strip: every small icon side by side, each as wide as the strip is high. The
// interface sets it when it builds its list; CopySmallIconStrip fills the caller's image and
// answers false when no strip is set.
void SetSmallIconStrip(const CVXImage& strip);
bool CopySmallIconStrip(CVXImage& target);
