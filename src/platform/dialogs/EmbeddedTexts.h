#pragma once
// Texts built into the program from resources/ (cmake/EmbedTexts.cmake writes the arrays).
// Thread: any (constant data).

struct SEmbeddedText {
    const char16_t* m_pszTitle; // the file name without folder and extension
    const char* m_pszText;      // the file's bytes (UTF-8)
};

// The dialog templates of resources/dialogs/, ending with a null entry.
extern const SEmbeddedText g_aEmbeddedDialogTemplates[];
extern const int g_aEmbeddedDialogTemplatesCount;
