#pragma once
// VXKeyboard and VXKeyboardKey: the on-screen keyboards of the full-screen interface, read from
// "Keyboards.xml". A keyboard has keys (each types a text, switches to another keyboard or
// opens the keyboard chooser) and may hold further keyboards, one of them current. The name of
// the current top-level choice is remembered as "Keyboards XML - Current Keyboard" in the
// settings key "Properties".
//
// The file: a root "Keyboards" with version="1" (anything else gives no keyboards) carrying the
// top-level keyboard's attributes; "Keyboard" elements with "Name", "Default",
// "SwitchAfterInput", "SwitchAfterSpace" and "NoSaveAsCurrent"; "Key" elements with "Display"
// and "Action". Nested keyboards are read only after the last key of their parent. Actions
// (prefixes compared ignoring case): "Output: <text>" types the text, "[Space]" standing for a
// blank; "Keyboard: <name>" switches; "Action: Choose Keyboard" opens the chooser; anything
// else types the key's display text.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CXmlDocument;

struct VXKeyboardKey {
    enum EKind { Type = 1, Switch = 2, Choose = 3 };

    CWString strDisplay;
    EKind eKind = Type;
    // The text typed or the keyboard's name; empty for the chooser.
    CWString strArgument;

    // The kind and argument an action gives a key that shows strDisplay.
    static VXKeyboardKey FromAction(const CWString& strDisplay, const CWString& strAction);
};

class VXKeyboard {
public:
    VXKeyboard() = default;
    VXKeyboard(const VXKeyboard&) = delete;
    VXKeyboard& operator=(const VXKeyboard&) = delete;

    // Reads the file as the top-level keyboard (cleared first). False, leaving it empty, for a
    // missing or unreadable file, a missing root or a version other than 1.
    bool Load(const CWString& strPath);
    // The same from a parsed document.
    bool LoadDocument(CXmlDocument& doc);
    // Reads the document's current element as this keyboard, nested keyboards included; the
    // cursor is back at that element afterwards.
    void Read(CXmlDocument& doc);

    // Makes the child keyboard of that name (exact) current; with bUpwards a name that no child
    // has is looked for among the parent's children, and so on up. With bRemember a choice
    // made at the top level is stored unless that keyboard says "NoSaveAsCurrent". 1 when the
    // current keyboard changed; 0 when it was current already or nothing has the name.
    int SelectKeyboard(const CWString& strName, bool bUpwards, bool bRemember);
    // The child keyboards' names in order, for the chooser.
    void GetKeyboardNames(CWStringArray& astrNames) const;

    VXKeyboard* GetParent() const { return m_pParent; }
    const std::vector<VXKeyboardKey>& GetKeys() const { return m_aKeys; }
    int GetChildCount() const { return static_cast<int>(m_aspChildren.size()); }
    VXKeyboard* GetChild(int nIndex) const;
    // -1 without child keyboards.
    int GetCurrentChildIndex() const { return m_nCurrentChild; }
    VXKeyboard* GetCurrentChild() const { return GetChild(m_nCurrentChild); }
    const CWString& GetName() const { return m_strName; }
    const CWString& GetDefault() const { return m_strDefault; }
    const CWString& GetSwitchAfterInput() const { return m_strSwitchAfterInput; }
    const CWString& GetSwitchAfterSpace() const { return m_strSwitchAfterSpace; }
    bool IsNoSaveAsCurrent() const { return m_nNoSaveAsCurrent != 0; }

private:
    void Clear();

    VXKeyboard* m_pParent = nullptr;
    std::vector<VXKeyboardKey> m_aKeys;
    std::vector<std::unique_ptr<VXKeyboard>> m_aspChildren;
    CWString m_strName;
    CWString m_strDefault;
    CWString m_strSwitchAfterInput;
    CWString m_strSwitchAfterSpace;
    int m_nNoSaveAsCurrent = 0;
    int m_nCurrentChild = -1;
};

// The full-screen keyboard knows a keyboard set by this name.
using CKeyboardNode = VXKeyboard;
