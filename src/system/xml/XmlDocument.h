#pragma once
// CXmlDocument: an XML tree with a cursor, over pugixml (kept out of this header).
// The cursor is a level (the parent whose children are searched; the document itself at
// the top), a current element of that level and a current child of the current element.
// - Names (elements and attributes) match as whole names ignoring case unless
//   SetNameCase(Exact) is called. A query name is compared up to its first blank, "=",
//   "/", "[" or "]"; an empty query or "*" matches any element.
// - Bytes (files, ParseUtf8) are UTF-8 unless a UTF-16 byte-order mark or a declaration
//   naming ISO-8859-1 or Windows-1252 says otherwise. A text must be well formed with at most
//   one root element and no text outside it. A text without an element (empty, or only a
//   declaration) parses to
//   a document without content (HasContent false). DTDs are skipped: no entity of a DTD
//   is ever expanded and nothing outside the text is read.
// - The document text is written without indentation; a carriage return in element text
//   is written as "&#13;" so that it survives a reload. Empty elements are written with
//   an end tag ("<a></a>").
// - Positions are checked handles into the document's element table: 0 is none, and a
//   position from before the last Parse (or from another document) is none.
// Rulings:
// - AddElement takes (text, name, flags); "no text" is an empty text.
// - AddElement with flag 0 appends at the end of the current level; with eXmlAddChild it
//   appends as the last child of the current element (of the level when there is no
//   current element, as just after EnterElement). A document holds at most one root.
// - An element name given to AddElement may carry attribute text after a blank
//   ("a xsi:nil=\"true\""): those attributes are set on the new element.
// - Copying a document copies its tree, its cursor and its positions.
// - Large documents (feeds) are read through CXmlElementView: no position table, no copies.
// Thread: the owner's.

#include <memory>
#include <span>
#include <string_view>

#include "core/WString.h"

enum EXmlAddFlags : int {
    eXmlAddAtLevel = 0,
    eXmlAddChild = 0x4000, // as the last child of the current element
};

enum class EXmlNameCase {
    Ignore,
    Exact,
};

// A look at one element of a parsed document for walks over large documents: no cursor, no
// position, nothing copied until a text is asked for. Names are ASCII and compared ignoring
// case. Valid while its document is neither parsed again, changed nor destroyed.
// Whether an element's name (GetNameUtf8) is the name, as NameIs compares them.
bool XmlNameIs(std::string_view svName, std::string_view svWanted);

class CXmlElementView {
public:
    CXmlElementView() = default;

    explicit operator bool() const { return m_pNode != nullptr; }
    bool NameIs(std::string_view svName) const;
    // Whether the name holds the ASCII text, ignoring case.
    bool NameContains(std::string_view svPart) const;
    CWString GetName() const;
    // The name as the document holds it, for a walk that holds one element against many names
    // (XmlNameIs); empty for none.
    std::string_view GetNameUtf8() const;
    // The text nodes directly inside the element, in order.
    CWString GetData() const;
    // The attribute's value; empty when missing.
    CWString GetAttribute(std::string_view svName) const;
    // The same as the document's UTF-8, valid as long as the view.
    std::string_view GetAttributeUtf8(std::string_view svName) const;
    // Several at once, in one pass over the attributes: asvValues[i] for asvNames[i].
    void GetAttributesUtf8(std::span<const std::string_view> asvNames, std::span<std::string_view> asvValues) const;
    // The same as the document's terminated texts, nullptr for a missing one: no length is
    // taken, for a reader that only compares or scans its values.
    void GetAttributeTexts(std::span<const std::string_view> asvNames, std::span<const char*> apszValues) const;
    // The first child element (of that name when one is given).
    CXmlElementView FirstChild(std::string_view svName = {}) const;
    // The next sibling element (of that name when one is given).
    CXmlElementView NextSibling(std::string_view svName = {}) const;

    template <class Visit>
    void ForEachChild(Visit&& fnVisit) const
    {
        for (CXmlElementView child = FirstChild(); child; child = child.NextSibling())
            fnVisit(child);
    }

private:
    friend class CXmlDocument;
    explicit CXmlElementView(void* pNode) : m_pNode(pNode) {}

    void* m_pNode = nullptr;
};

class CXmlDocument {
public:
    using Pos = int; // 0: none

    CXmlDocument();
    // Loads the file (LoadFile); a file that cannot be read leaves the document empty.
    explicit CXmlDocument(const CWString& strPath);
    CXmlDocument(const CXmlDocument& other);
    CXmlDocument& operator=(const CXmlDocument& other);
    CXmlDocument(CXmlDocument&& other) noexcept;
    CXmlDocument& operator=(CXmlDocument&& other) noexcept;
    ~CXmlDocument();

    void SetNameCase(EXmlNameCase eCase);
    EXmlNameCase GetNameCase() const;
    // From the next load on, the named HTML entities XML does not define ("&eacute;", "&nbsp;")
    // read as their characters, as feeds and guides use them undeclared; each text is still
    // decoded once.
    void ReadHtmlEntities();

    // ---- Loading and saving. Each load resets the cursor to the top level.
    // A local path or an address ("://", through the core hooks' URL loader); false when
    // it cannot be read or does not parse (the document is then empty).
    [[nodiscard]] bool LoadFile(const CWString& strPathOrUrl);
    // Assigns a text to parse later; the document is empty until Parse.
    void SetText(const CWString& strText);
    // Parses the assigned text; false (and an empty document) when it is not well formed.
    [[nodiscard]] bool Parse();
    [[nodiscard]] bool Parse(const CWString& strText);
    // Parses a document's bytes (a byte order mark is skipped); UTF-8 ones without a copy.
    [[nodiscard]] bool ParseUtf8(std::string_view svText);
    // The root element, for walks with CXmlElementView; empty without one.
    CXmlElementView GetRootView() const;
    // True when the document has a root element.
    bool HasContent() const;
    // The document as text: the tree once parsed or built, else the assigned text.
    CWString GetText() const;
    // Writes the text as UTF-8 in place of the file (temporary file and rename).
    [[nodiscard]] bool SaveFile(const CWString& strPath) const;

    // ---- Cursor
    // The next element of the current level after the current one that matches; it
    // becomes current (its current child none). A "/"-path ("a/b/c") then finds each
    // further step as the first matching child; a leading "/" searches from the top.
    // False, with the cursor unchanged, when nothing matches.
    bool FindElement(const CWString& strName = CWString());
    // The next child of the current element after the current child that matches.
    bool FindChildElement(const CWString& strName = CWString());
    // The next FindElement starts at the level's first element again.
    void RewindLevel();
    // The next FindChildElement starts at the first child again.
    void RewindChild();
    // The current element becomes the level; its current child becomes the current
    // element. False without a current element.
    bool EnterElement();
    // Back to the parent's level, the element left becoming the current child. False at
    // the top.
    bool LeaveElement();
    // The first element after posAfter (or the first child of posParent when posAfter is
    // 0) that matches; it becomes current with posParent as the level. 0 when none.
    // posParent 0 means the top level.
    Pos FindNextMatch(Pos posAfter, Pos posParent, const CWString& strName = CWString());
    Pos GetPosition() const;       // the current element
    Pos GetChildPosition() const;  // the current child
    Pos GetParentPosition() const; // the level (0 at the top)

    // ---- Reading the current element; empty when missing.
    // The current element as a view, for reading its names and texts without copies; empty
    // without one. Valid while the view rules hold (the cursor may move on).
    CXmlElementView GetCurrentView() const;
    CWString GetNodeName() const;
    CWString GetData() const;
    CWString GetAttribute(const CWString& strName) const;
    CWString GetAttributeCopy(const CWString& strName) const;
    // The text of the current element's first child of that name.
    CWString GetChildData(const CWString& strName) const;
    // The text at a path from the root ("/*/Package/HasActions"); the cursor stays.
    CWString FindElementData(const CWString& strPath) const;

    // ---- Writing. False for a bad name or attribute text, or a second root.
    bool AddElement(const CWString& strText, const CWString& strName, int nFlags = eXmlAddAtLevel);
    bool AddElementInt(const CWString& strName, int nValue, int nFlags = eXmlAddAtLevel);
    // Sets an attribute of the current element (an existing one of that name is replaced).
    bool SetAttribute(const CWString& strName, const CWString& strValue);
    bool SetAttribute(const CWString& strName, int nValue);
    // Appends the nodes of an XML fragment inside the current element; false, changing
    // nothing, when the fragment does not parse.
    bool AddRawXml(const CWString& strXml);

private:
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
