#pragma once
// Forward declarations shared by the headers of the import, tagging and library tools.

class CImportFolderSettings;
class CImportReadAhead;
class CLibraryCheck;
class ILibraryCheckHost;
class CLibraryList;
class CLibraryManagerDlg;
class CSynchronizeDatabaseImpl;
class CSynchronizeDatabaseProcess;
class CWatchFoldersThread;
struct CLibraryToolContext;
struct SImportSearch;
struct SListedFile;
