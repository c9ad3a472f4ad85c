#pragma once
// The version block of a file. Only our own program has one here: its version comes from the
// build; any other file has none (Load fails, texts are empty, numbers 0).
// Thread: one object per thread.

#include <cstdint>

#include "core/WString.h"

class CVersionInfo {
public:
    CVersionInfo() = default;

    // True when strPath is our own program, whose version block is then loaded.
    bool Load(const CWString& strPath);
    bool IsLoaded() const { return m_bLoaded; }

    // The fixed file version, "%d.%d.%d.%d"; empty when none is loaded.
    CWString GetFileVersion() const;
    // The product version as four 16-bit parts; 0 when none is loaded.
    uint64_t GetProductVersion() const;
    // A named value such as "\StringFileInfo\%04x%04x\ProductVersion": "%04x%04x" stands for
    // the block's first language and code page (ours is "040904b0", US English, Unicode), which
    // may also be written out. Values: "ProductVersion", "FileVersion", "ProductName"; empty
    // for any other.
    CWString GetString(const CWString& strName) const;

    // Our own program's version as four 16-bit parts.
    static uint64_t GetOwnVersion();

private:
    bool m_bLoaded = false;
};
