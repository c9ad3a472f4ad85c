#pragma once
// Text entry, file and folder choosers and busy displays of the tools module. Headless, the
// module's responders answer (tests set them); without a responder or without the module a
// chooser is cancelled and a text box answers Cancel.
// Ruling: AskForText takes (out text, prompt, caption, default text, flags).
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "system/modules/IToolsMessageBox.h"

// A text-entry box: IDOK (1) with the entered text in strText, else IDCANCEL (2) with strText
// unchanged. nFlags is kept for the window kit.
[[nodiscard]] int AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption,
                             const CWString& strDefault, int nFlags = 0);

// A file chooser (EFileDialogMode as int: 0 save, 1 open, 2 folder, 3 several files).
// strPath: in, the proposed file of a save; out, the chosen path, several joined by "|".
// 1 when something was chosen, else 0 with strPath unchanged.
[[nodiscard]] int ShowFileDialog(int nMode, CWString& strPath, const CWString& strTitle, const CWString& strFolder,
                                 const CWString& strFilter, HWND hOwner = nullptr,
                                 const CWString& strDefaultName = CWString());

// Open (strFolderOrPath: the start folder) or save (the proposed path, split into folder and
// name) with a default extension: the chosen path, empty when cancelled.
CWString RunFileDialog(EFileDialogMode eMode, const CWString& strFolderOrPath, const CWString& strFilter,
                       const CWString& strDefaultExtension);

// A folder picker: the chosen folder, empty when cancelled.
CWString BrowseForFolder(HWND hOwner, const CWString& strTitle, const CWString& strFolder, int nFlags = 1);

// A busy display (see CBusyDisplay); null without the tools module.
std::unique_ptr<CBusyDisplay> CreateBusyDisplay(HWND hParent, const CWString& strText, int nDelayMs = 0, int nFlags = 0,
                                                IBusyCancelListener* pListener = nullptr);

// Tests: the answers of headless choosers (an empty responder cancels them).
void SetFileDialogResponder(FileDialogResponder fnResponder);
