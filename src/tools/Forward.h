#pragma once
// Forward declarations shared by the headers of the import, tagging and library tools.

class CLibraryCheck;
class ILibraryCheckHost;
class CLibraryList;
class CLibraryManagerDlg;
struct CLibraryToolContext;
