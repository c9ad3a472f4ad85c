#pragma once
// The "Details" side of the customisation panel: one editor for the selected line. A library
// item edits its view node's name, file-display rules and categories; a web page its name and
// address; an external program its name, program, arguments and whether the program hides
// while it runs; a plug-in shows its name and asks it to configure itself. A line without an
// editor, or no selection, shows a short message. Names, addresses, rules and categories are
// written at once; the external program's value only when the editor commits.
//
// Rulings:
// - A node that no longer exists leaves the library item editor empty and disabled.
// - A program path that is not an executable file is refused with a message, and the entry
//   keeps its program.
// Thread: the UI thread.

#include "ui/framework/ContainerWnd.h"
#include "ui/framework/lists/ListEditor.h"

class CBrowserScheme;
class CDivantaCustomizePanel;
class CDivantaEntry;

class CDivantaItemEditor : public VXContainerWnd {
public:
    explicit CDivantaItemEditor(CDivantaCustomizePanel& panel) : m_panel(panel) {}
    const char* GetTypeName() const override { return "CDivantaItemEditor"; }

    bool Create(const VXWndRef& refParent);
    virtual bool Commit() { return true; }

protected:
    // Rows of a label column and a control, from the top.
    void LayoutRows(VXLayoutRect& area, std::initializer_list<std::pair<VXWndRef, VXWndRef>> rows);

    CDivantaCustomizePanel& m_panel;
};

class CDivantaMessageEditor final : public CDivantaItemEditor {
public:
    CDivantaMessageEditor(CDivantaCustomizePanel& panel, const CWString& strText)
        : CDivantaItemEditor(panel), m_strText(strText)
    {
    }
    const char* GetTypeName() const override { return "CDivantaMessageEditor"; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    const CWString& GetMessageText() const { return m_strText; }

private:
    VXWndRef m_refLabel;
    CWString m_strText;
};

class CDivantaLibraryItemEditor final : public CDivantaItemEditor, public VXListEditorHandler {
public:
    CDivantaLibraryItemEditor(CDivantaCustomizePanel& panel, int nNodeId)
        : CDivantaItemEditor(panel), m_nNodeId(nNodeId)
    {
    }
    const char* GetTypeName() const override { return "CDivantaLibraryItemEditor"; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

    // The node's categories.
    int GetCount(VXListEditor* pEditor) override;
    CWString GetText(VXListEditor* pEditor, int nIndex) override;
    bool Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex) override;
    bool Edit(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Remove(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Move(VXListEditor* pEditor, int nFrom, int nTo) override;

    // The name edit's text to the node, and to its root entry when it has one.
    void OnNameChanged();
    // "Set rules for file display...": the node's "Extra Search".
    void EditRules();
    bool ShowsCategories() const;
    VXWndRef GetNameEdit() const { return m_refName; }

private:
    CRefPtr<CBrowserScheme> GetNode() const;

    int m_nNodeId;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refCategories;
    VXWndRef m_refRules;
};

class CDivantaWebPageEditor final : public CDivantaItemEditor {
public:
    CDivantaWebPageEditor(CDivantaCustomizePanel& panel, int nEntry) : CDivantaItemEditor(panel), m_nEntry(nEntry) {}
    const char* GetTypeName() const override { return "CDivantaWebPageEditor"; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    VXWndRef GetNameEdit() const { return m_refName; }
    VXWndRef GetAddressEdit() const { return m_refAddress; }

private:
    int m_nEntry;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refAddressLabel;
    VXWndRef m_refAddress;
};

class CDivantaProgramEditor final : public CDivantaItemEditor {
public:
    CDivantaProgramEditor(CDivantaCustomizePanel& panel, int nEntry) : CDivantaItemEditor(panel), m_nEntry(nEntry) {}
    const char* GetTypeName() const override { return "CDivantaProgramEditor"; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    // The program, the arguments and the hide box into the entry's value.
    bool Commit() override;
    VXWndRef GetNameEdit() const { return m_refName; }
    VXWndRef GetProgram() const { return m_refProgram; }
    VXWndRef GetArguments() const { return m_refArguments; }
    VXWndRef GetHideBox() const { return m_refHide; }

private:
    int m_nEntry;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refProgramLabel;
    VXWndRef m_refProgram;
    VXWndRef m_refArgumentsLabel;
    VXWndRef m_refArguments;
    VXWndRef m_refHide;
};

class CDivantaPluginEditor final : public CDivantaItemEditor {
public:
    CDivantaPluginEditor(CDivantaCustomizePanel& panel, int nEntry) : CDivantaItemEditor(panel), m_nEntry(nEntry) {}
    const char* GetTypeName() const override { return "CDivantaPluginEditor"; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    // Asks the plug-in of the entry's name to configure itself.
    void Configure();

private:
    int m_nEntry;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refConfigure;
};

// The editor of a root line by its entry's kind (web page, external program, plug-in); null
// for the other kinds.
VXWndPtr<CDivantaItemEditor> MakeDivantaEntryEditor(CDivantaCustomizePanel& panel, int nEntry);
