#pragma once
// What the service uploads share: a file's name and title from its path, the type a file part
// is sent with, and a service setting read with its default.

#include "core/WString.h"

// The part after the last "/": a service never needs to learn where the file lies.
CWString ServiceFileName(const CWString& strPath);
// The file's name without its extension.
CWString ServiceFileTitle(const CWString& strPath);
// The first MIME type the file associations give for the file's extension; empty when none.
CWString ServiceContentType(const CWString& strPath);
// The setting of "Properties"; the default when it is missing or empty.
CWString ReadServiceSetting(const char16_t* pszName, const char16_t* pszDefault);
