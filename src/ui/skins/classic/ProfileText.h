#pragma once
// Reading of the classic skins' INI-style text files ("Region.txt", "PLEdit.txt"): "[Section]"
// lines and "Key=Value" lines, names matched ignoring case, blanks around names and values
// dropped, ";" lines skipped. A value is cut to the reader's limit as a fixed buffer would.
// Thread: any.

#include "core/WString.h"

class CProfileText {
public:
    // Reads the file as UTF-8 (Windows-1252 when it is not); false when it cannot be read.
    bool LoadFile(const CWString& strPath);
    void SetText(const CWString& strText) { m_strText = strText; }
    // The value of the key in the section, at most nMaxChars characters; the default when the
    // section or key is missing.
    CWString GetValue(const CWString& strSection, const CWString& strKey, const CWString& strDefault,
                      int nMaxChars) const;

private:
    CWString m_strText;
};
