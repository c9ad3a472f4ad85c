#pragma once
// Library fields filled from a file's path by a template of the user's naming convention:
// folder components, then the file name, each a run of literal texts and field names in
// brackets ("[Artist]\[Album]\[Track #] - [Name]"). The template's components pair with the
// path's from the file name upwards; a field named in several components ends with the value
// of the highest folder. In the template "\" and "/" both separate components; the path's
// separator is "/".
// Thread: the UI thread (the fields are set through the library's change tracking).

#include <vector>

#include "core/WString.h"
#include "library/Forward.h"

// The tokens of one template component.
class CFillTokenList {
public:
    struct SToken {
        bool bLiteral = true;
        CWString strText;
    };

    // 1 when the component is well formed (every "[" that opens a field has its "]").
    int Tokenize(const CWString& strComponent);
    // Matches the path component and sets the named fields of the file; 1 when every literal
    // was found (fields set before a missing literal keep their values).
    int MatchAndSet(const CWString& strComponent, CMediaFile* pFile) const;
    const std::vector<SToken>& GetTokens() const { return m_aTokens; }

private:
    std::vector<SToken> m_aTokens;
};

// Sets the fields of pFile from strPath by the template.
void FillFieldsFromFilename(const CWString& strPath, CMediaFile* pFile, const CWString& strTemplate);
