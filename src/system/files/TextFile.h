#pragma once
// Whole files: a byte buffer, a text in a chosen encoding, a text read from a file or an
// address with its encoding detected. Writes go through a temporary file and a rename, so a
// file is always the old one or the whole new one. Thread: any.
//
// Rulings:
// - SaveTextFile takes (text, path, mode), as most callers pass them.
// - Loading: a UTF-16 byte-order mark wins over every mode; mode 2 then forces UTF-8.
// - A UTF-16 file with an odd number of bytes loses its last byte.

#include "core/ByteBuffer.h"
#include "core/WString.h"

enum ETextFileMode : int {
    eTextFileAnsi = 1, // Windows-1252; a character it cannot hold becomes "?"
    eTextFileUtf8 = 2, // UTF-8 without a byte-order mark
};

// Creates the file's folder when missing, then writes the whole buffer in place of the file.
// 1 when every byte was written.
[[nodiscard]] int WriteBufferToFile(const CWString& strPath, const CByteBuffer& buffer);

// Writes the text in place of the file, its folder created first. Modes other than 1 and 2
// are refused (false).
bool SaveTextFile(const CWString& strText, const CWString& strPath, int nMode);

// Reads a local file, or an address ("://") through the core hooks' URL loader, as text:
// UTF-16 when the bytes begin with a byte-order mark (either order), else UTF-8 when every
// multi-byte sequence is valid (a UTF-8 byte-order mark is skipped), else Windows-1252.
// nMode 2 forces UTF-8 (bad sequences become U+FFFD). An empty path gives an empty text and
// success; what cannot be read gives an empty text and 0.
[[nodiscard]] int LoadTextFromFileOrUrl(const CWString& strPathOrUrl, CWString& strText, int nMode = 0);
// The same, giving the text (empty when it cannot be read).
CWString LoadTextFromFileOrUrl(const CWString& strPathOrUrl);

// The text of a file's bytes, detected as LoadTextFromFileOrUrl does.
CWString DecodeTextFileBytes(const unsigned char* pBytes, size_t nLength, int nMode = 0);
