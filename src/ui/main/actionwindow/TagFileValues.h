#pragma once
// CTagFileValues: what the tag panel reads of the files the action window holds: each field's
// value for editing (the files' common value or "[Varies]", whether it may be edited, its
// button text), expressions evaluated over the files as one, and the media-type tests of the
// format row. SetFieldValueForFiles writes an edited text back into every file.
//
// Rulings:
// - The files are resolved to records once; every read of an update runs under one hold of
//   the library lock, compares stored texts and stops at the first difference, and each
//   field is read at most once per update (the rows, the field selection and the editor share
//   the answers), so a selection change reads only the fields that are shown.
// - Several files are evaluated as one aggregate: "Duration", "File Size" and "Number Plays"
//   are summed, a timestamp is the latest of the files, any other field is the files' common
//   value, else empty. Each field of the expression is read in the mode the expression asks.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"

inline constexpr char16_t kCannotRenameText[] = u"<can't be renamed>";

struct SFieldEditValue {
    CWString strValue; // display text of the common value, "[Varies]", or "<can't be renamed>"
    bool bEditable = false;
    CWString strButton; // "Clear", "Edit" or empty
};

class CTagFileValues {
public:
    explicit CTagFileValues(const CMediaInfoArray& files);
    ~CTagFileValues();
    CTagFileValues(const CTagFileValues&) = delete;
    CTagFileValues& operator=(const CTagFileValues&) = delete;

    const CMediaInfoArray& GetFiles() const { return m_files; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    int GetCount() const { return static_cast<int>(m_apFiles.size()); }
    uint32_t GetMediaTypeMask() const { return m_nMediaMask; }
    CLibraryField* FindField(const CWString& strName) const;

    // GetFieldValueForEditing: empty and not editable without files or for an unknown field.
    // bCheckReadOnly also refuses the edit when any file has "Read Only" = "1".
    SFieldEditValue GetEditValue(const CWString& strFieldName, bool bCheckReadOnly);
    // The expression over the files: empty for none, the file itself for one, the aggregate
    // for several.
    CWString Evaluate(const CWString& strExpression);
    // Whether every file's "Media Type" is the text (ignoring case); false without files.
    bool AllFilesOfMediaType(const CWString& strMediaType);
    // Whether the field is empty for every file.
    bool AllFilesEmpty(const CWString& strFieldName);

private:
    struct SCommonValue {
        int nFirstIndex = -1; // a file holding the value; -1 without files
        bool bVaries = false;
    };
    // The files' common stored value of the field (read once and kept).
    const SCommonValue& GetCommonValue(CLibraryField* pField);
    bool AnyFileReadOnly();
    CWString AggregateValue(CLibraryField* pField, int nMode);
    CWString ReadWithMode(CMediaFile* pFile, CLibraryField* pField, int nMode);

    CMediaInfoArray m_files;
    HVDB* m_pLibrary = nullptr;
    std::vector<CMediaFile*> m_apFiles;
    uint32_t m_nMediaMask = 0;
    std::unique_ptr<CStringMapNoCase<SCommonValue>> m_spCommon;
    int m_nReadOnly = -1; // -1 not read yet
};

// Writes the text into the field of every file in one change group (the user is asked above
// 100 files) and announces the change (34007). Nothing for "[Varies]", an unknown field, or a
// text the field's edit type refuses; the field's name or display name counts as empty.
// True when the write ran.
bool SetFieldValueForFiles(const CMediaInfoArray& files, const CWString& strFieldName, CWString strText);
