#pragma once
// Paths of library files built from path rules: a base folder, a directory rule and a
// file-name rule, each an expression over the file's fields ("[Artist]\[Album]",
// "[Track #] - [Name]"). The rename dialog, ripping, recording, downloads and device transfers
// name their files with BuildFilePathFromRules.
//
// Rulings on Linux:
// - In the base path and the directory rule "\" and "/" are both folder levels; the rules are
//   worked in the "\" form and the result uses "/".
// - Inside a field value "\" and "/" become "_", so a value never adds a folder level; a value
//   ".." or "../x" loses its leading dots like any folder name, so no "." or ".." component
//   survives and the result stays under its base.
// - A base path is absolute when it starts with "/" (or a volume drive such as
//   "(0x1234ABCD):"); otherwise the present file's folder is the base. Folders taken from the
//   present path, and the present file name when there is no file-name rule, are kept as they
//   are on disk: cleaning touches only what the rules built.
// - A leading "//" has no network meaning here and collapses like any doubled separator.
// - Besides the maximum length in UTF-16 units, the file name is cut to 255 UTF-8 bytes (the
//   file systems' limit); both cuts take the title, never the folders or the extension.
// - Each rule text is compiled once per thread and library, not once per file.
// Thread: any thread; the caller holds no library lock (the rules of one file are evaluated
// under it, taken once).

#include "core/WString.h"
#include "library/Forward.h"

// The longest file name the file systems take, in UTF-8 bytes.
inline constexpr int kMaxFileNameBytes = 255;

enum EFileRuleMode : int {
    eFileRuleName = 0,      // a file-name rule
    eFileRuleDirectory = 1, // the base path or a directory rule: "/" is a level, one trailing "\"
};

// One rule evaluated for one file. With bFilePathMode an empty field reads as "Unknown <field>"
// and "\" or "/" inside a value becomes "_"; "Track #" reads as two digits ("07", "00" when
// empty); with bSmartMultiArtist "Artist" reads "Assorted" on a "Mix Album".
CWString& ExpandFileRule(CMediaFile* pFile, CWString& strResult, const CWString& strRule, bool bSmartMultiArtist,
                         bool bFilePathMode, EFileRuleMode eMode);

// Builds the new path of pFile (present path strCurrentPath) and returns it in strResult.
// An empty file-name rule keeps the present name and extension; strNewExtension may have a
// leading "."; with bKeepFileType and no new extension the present extension is kept. With
// bMakeUnique " (n)" is counted up until no file has the path. A path that cannot be brought
// under nMaxLength UTF-16 units stays too long. Never fails.
CWString& BuildFilePathFromRules(const CWString& strBasePath, CWString& strResult, const CWString& strCurrentPath,
                                 CMediaFile* pFile, const CWString& strDirectoryRule, const CWString& strFileRule,
                                 CWString strNewExtension, bool bMakeUnique, bool bSmartMultiArtist, int nMaxLength,
                                 bool bKeepFileType);
