#pragma once
// IContextMenuServices: what the right-click menus of files, views, columns and the mini
// player ask of parts of the program that later subsystems own: the library tools, the
// cover-art tools, the user's links, the expression editor and the text boxes. The program's
// services reach what exists (the library's rights, the settings, the view tabs' locate
// shows, the text box) and answer "not available" for the tools that are not built, so
// their items are offered and tell the user instead of doing nothing. Tests install their own.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"

class CMediaInfoArray;

// A link of the user's links file that matches the files.
struct SMenuLink {
    // The link's identity in the file (its stored name and address), so a reloaded file that
    // changed order never runs another link.
    CWString strName;
    CWString strAddress;
};

class IContextMenuServices {
public:
    virtual ~IContextMenuServices() = default;

    // The current library may not be changed.
    virtual bool IsLibraryReadOnly() = 0;
    // A setting of the settings helper by its number.
    virtual int GetSetting(int nId) = 0;
    virtual void SetSetting(int nId, int nValue) = 0;

    // Whether the library tool, the cover-art action or the links manager of the menu
    // identifier exists; the menus offer the others greyed.
    virtual bool HasLibraryTool(int /*nTool*/) { return true; }
    virtual bool HasCoverArtAction(int /*nAction*/) { return true; }
    virtual bool CanManageLinks() { return true; }
    // Runs the library tool of the menu identifier on the files; the tool's result.
    virtual int RunLibraryTool(int nTool, CMediaInfoArray& files) = 0;
    // Runs the cover-art action of the menu identifier on the files; the action's result.
    virtual int RunCoverArtAction(int nAction, CMediaInfoArray& files) = 0;
    // Shows in the active view tab what the locate parameter names for the files' first file:
    // a field's index (the library's files with its value), -1 its folder, -2 the desktop's
    // file manager.
    virtual void LocateFile(int nParameter, CMediaInfoArray& files) = 0;

    // The user's links whose filter matches the files, in the file's order.
    virtual void GetLinks(const CMediaInfoArray& files, std::vector<SMenuLink>& aLinks) = 0;
    // Runs the link for the files; false when the file no longer holds it.
    virtual bool RunLink(const SMenuLink& link, CMediaInfoArray& files) = 0;
    virtual void ManageLinks() = 0;

    // The expression editor on a column's name and expression; true when confirmed.
    virtual bool EditExpression(CWString& strName, CWString& strExpression) = 0;
    // A text box: true with the entered text when confirmed.
    virtual bool AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption) = 0;
    // A yes/no question (default yes); true for yes.
    virtual bool AskYesNo(const CWString& strText, const CWString& strCaption) = 0;
};

// The library tools that the program's services run, installed by the tools subsystem at
// start-up: whether the tool of a menu identifier exists, and running it. Without them every
// library tool is offered greyed.
struct SProgramLibraryTools {
    std::function<bool(int nTool)> fnHas;
    std::function<int(int nTool, CMediaInfoArray& files)> fnRun;
};
void SetProgramLibraryTools(SProgramLibraryTools tools);

// The program's.
IContextMenuServices& GetProgramContextMenuServices();
// The installed services, else the program's; null puts the program's back (tests).
IContextMenuServices& GetContextMenuServices();
void SetContextMenuServices(IContextMenuServices* pServices);
