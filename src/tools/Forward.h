#pragma once
// Forward declarations shared by the headers of the tools area.

class CImportFolderSettings;
class CSynchronizeDatabaseImpl;
class CSynchronizeDatabaseProcess;
class CWatchFoldersThread;
struct SImportSearch;
