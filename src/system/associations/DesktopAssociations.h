#pragma once
// The program as the desktop's handler of MIME types and protocols, written only into the
// user's own folders:
// - the desktop file "halvora.desktop" in the applications folder beside the data folder
//   ($XDG_DATA_HOME/applications/, or <HALVORA_HOME>/applications/) lists our MIME types
//   ("x-scheme-handler/<protocol>" for a protocol) in MimeType=;
// - "mimeapps.list" beside the settings folder ($XDG_CONFIG_HOME/, or <HALVORA_HOME>/) gets
//   "<type>=halvora.desktop;" under [Default Applications]; every other line is kept.
// Taking a default records the one it replaces (settings key "File Associations\Previous
// Defaults"); removing puts that back when ours is still the default, or removes our line.
// FinishFileAssociationChanges writes what changed (temporary file and rename) and then runs
// update-desktop-database on the applications folder (an argument vector, no shell) when the
// desktop file changed and the tool is on PATH.
//
// A MIME type or protocol is checked before use (type/subtype of letters, digits and
// "!#$&^_.+-"; a protocol of a letter then letters, digits and "+-.", with "://" or ":"
// after it dropped), so a name from outside can never add lines to either file.
// Ruling: RegisterProtocolHandlers outside Begin/Finish applies at once, as its own batch.
// Thread: any; one process-wide batch, guarded by a lock.

#include "core/WString.h"
#include "core/WStringArray.h"

inline constexpr char16_t kDesktopFileName[] = u"halvora.desktop";

CWString GetDesktopApplicationsFolder();
CWString GetDesktopFilePath();
CWString GetMimeAppsListPath();

void BeginFileAssociationChanges();
// False for a name that is neither a MIME type nor a protocol (nothing changes).
[[nodiscard]] bool RegisterProtocolHandlers(const CWString& strMimeTypeOrProtocol, bool bRegister);
// False when a file could not be written.
bool FinishFileAssociationChanges();

// Makes the program the default of exactly the MIME types of the table's entries that list
// one of the extensions, and gives up those of the other entries that are ours now; one batch.
// False when a file could not be written.
bool SetAssociatedExtensions(const CWStringArray& aExtensions);

// True when mimeapps.list names our desktop file as the default of the MIME type or protocol.
bool IsMimeTypeAssociated(const CWString& strMimeTypeOrProtocol);
// True when any MIME type of the extension's table entry is ours.
bool IsExtensionAssociated(const CWString& strExtension);

// mimeapps.list read once, for checking many types together (a whole table at a time).
class CAssociationCheck {
public:
    CAssociationCheck();
    bool IsMimeTypeAssociated(const CWString& strMimeTypeOrProtocol) const;
    bool IsExtensionAssociated(const CWString& strExtension) const;

private:
    CWStringArray m_aMimeAppsLines;
};
