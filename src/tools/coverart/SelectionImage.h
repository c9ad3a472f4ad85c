#pragma once
// What a selection of library files has in common, for the side panel and the tools: the
// picture they share with a one-line description (GetSelectionImage, LoadFileImage), one
// field's edit state and the setting of a field for all of them, and the format line of a
// single file.
//
// Rulings:
// - Picture locations are told apart exactly: 'A.jpg' and 'a.jpg' are two pictures.
// - A single file whose picture does not load loses its "Image File" only when the picture
//   is provably gone: an external file that is missing from a folder that exists. A picture
//   that does not decode, one inside the file, or one on a volume that is not there is kept.
// - The picture is read once: its checksum and its decoding share the bytes.
// Thread: the UI thread, or a worker that holds no window (the cover-art lookup).

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "system/modules/IToolsImage.h"
#include "tools/Forward.h"

// Out values of GetSelectionImage beyond the picture, path and description.
struct SSelectionImageExtra {
    uint64_t* pChecksum = nullptr; // the picture file's CRC-64, when wanted
    int64_t nFileSize = 0;         // the loaded picture file's size; 0 when none loaded
    int nDecodeBox = 0;            // a positive box decodes a large picture scaled to fit it
};

// Loads the picture the context's files share and describes their pictures; 1.
int GetSelectionImage(CLibraryToolContext& context, std::unique_ptr<CVXImage>& spImage, CWString& strPath,
                      CWString& strDescription, SSelectionImageExtra* pExtra = nullptr);
// The record's picture: 1 with the image, else 0 and no image.
int LoadFileImage(std::unique_ptr<CVXImage>& spImage, CMediaFile* pFile, uint64_t* pChecksum = nullptr,
                  int64_t* pFileSize = nullptr);

// Button kinds of GetFieldEditState.
inline constexpr int kFieldButtonNone = 0;
inline constexpr int kFieldButtonRename = 1;
inline constexpr int kFieldButtonCaption = 2;

// 0 without files; else 1 with the field's common value or "[Varies]", whether it may be
// edited, and its button.
int GetFieldEditState(CLibraryToolContext& context, const CWString& strFieldName, CWString& strValue, int& bEditable,
                      int& nButtonKind, CWString& strButtonCaption, bool bCheckReadOnly);
// 0 without files; else 1, with *pbChanged set when any record changed.
int SetFieldValueForSelection(CLibraryToolContext& context, const CWString& strFieldName, CWString strValue,
                              int* pbChanged);
// 0 without files; else 1 with the title and text of the format line.
int GetFormatSummary(CLibraryToolContext& context, CWString& strTitle, CWString& strText);
