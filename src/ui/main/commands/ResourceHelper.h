#pragma once
// CHVResourceHelper: the keyboard shortcuts and the display texts of command codes, read from
// "Resource.xml" (ours in "Data/Default Resources/", the user's in "Data/Custom Resources/",
// whose entries win). It turns key presses into command-bus commands or program starts,
// registers the shortcuts marked global as hot keys of the main frame (ids 1000 + index), gives
// menus the text of a command with its shortcut, and answers the focus questions the input
// handling asks before it acts on a key.
// A "Program" shortcut starts its program with its parameter text split into arguments, never
// through a shell. Bracketed product names in command texts are replaced in one pass, so a
// value that itself holds brackets is never expanded again.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame/FrameServices.h"
#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"

// Bits of an accelerator's key word above its virtual key.
inline constexpr uint32_t kShortcutCtrl = 1u << 16;
inline constexpr uint32_t kShortcutShift = 1u << 17;
inline constexpr uint32_t kShortcutAlt = 1u << 18;
inline constexpr uint32_t kShortcutWin = 1u << 19;

// Translate flags: every set bit's condition must hold for the shortcut to run.
inline constexpr uint32_t kTranslateNotInTextInput = 0x01;
inline constexpr uint32_t kTranslateNotDisplayModes = 0x02;
inline constexpr uint32_t kTranslateNotInCaptionedPopup = 0x04;
inline constexpr uint32_t kTranslateDisplayModeOnly = 0x08;
inline constexpr uint32_t kTranslateNotInForeignControl = 0x10;
inline constexpr uint32_t kTranslateZoneVideo = 0x20;
inline constexpr uint32_t kTranslateInActionWindow = 0x40;

// The first id of the global shortcuts' hot keys; ids below belong to the hot-key helper.
inline constexpr int kGlobalShortcutFirstId = 1000;
inline constexpr int kGlobalShortcutLastId = 1999;
// The command whose parameter text is a playlist path.
inline constexpr int kPlayPlaylistCommand = 30007;
// The zone commands of its video window: the display click (with -2 for Escape) and the menu.
inline constexpr int kZoneDisplayClickCommand = 10038;
inline constexpr intptr_t kZoneEscapeValue = 0xFFFFFE;
inline constexpr int kZoneContextMenuCommand = 10024;

// Classes the focus tests know.
inline constexpr const char16_t* kVantrelEditClass = u"Vantrel Edit Class";
inline constexpr const char16_t* kVantrelSearchClass = u"Vantrel Search Class";
inline constexpr const char16_t* kVantrelComboBoxClass = u"Vantrel ComboBox Class";

struct SAccelerator {
    uint32_t nKey = 0;
    CWString strType;    // "Program" starts a program; anything else posts a command
    CWString strCommand; // the code in decimal, or the program
    CWString strParam;   // the parameter in decimal, or the program's arguments
    int nCode = 0;       // strCommand read as a number; 0 for a program
    uint32_t nTranslateFlags = 0;
    bool bHidden = false;
    bool bGlobal = false;
};

struct SCommandText {
    int nCode = 0;
    int nParam = 0;
    CWString strText;
};

// What the helper asks of the running program; tests replace it.
class IHVResourceHelperServices {
public:
    virtual ~IHVResourceHelperServices() = default;
    // The base UI mode (0-3).
    virtual int GetUIMode();
    virtual LRESULT SendCommand(const HVCommand& command);
    // Starts the program with its arguments text, not waiting; false when it did not start.
    virtual bool RunProgram(const CWString& strProgram, const CWString& strArguments);
    // The ID of the playlist at that path; false when there is none.
    virtual bool FindPlaylistId(const CWString& strPath, int& nId);
    // The text the command router has for the code; empty when none.
    virtual CWString GetRouterText(int nCode);
    // A product value by name ("Product Name", "Web Address", ...); empty when unknown.
    virtual CWString GetProductValue(const CWString& strName);
    virtual CWString TranslateText(const CWString& strText);
    virtual bool IsMessageBoxShowing();
    // The current zone's conditions of a zone shortcut (translate flag 0x20).
    virtual bool IsZoneShortcutEnabled(int nCode, intptr_t nParam, HWND hFocus);
    // The window whose inside counts as the action window (flag 0x40); null: none.
    virtual HWND GetActionWindow() { return nullptr; }
    // The main frame; null before it exists.
    virtual HWND GetFrameWindow();

    // ---- The player zones, for the clicks and Escape on their video windows
    // 0 without a player core.
    virtual int GetZoneCount();
    // The zone's video window; null when its engine shows none.
    virtual HWND GetZoneVideoWindow(int nZone);
    // The zone's own window, which takes its context-menu command.
    virtual HWND GetZoneWindow(int nZone);
    // The zone's click rule: a release starts its single-click wait, a double click acts.
    virtual void ZoneDisplayClick(int nZone, bool bDouble);
    virtual BOOL PostCommand(int nCode, intptr_t nParam);
};

// CInputHook: the clicks and Escape on a player zone's video window, seen before the window
// gets them, unless a modal popup shows or text is being typed: a release starts the zone's
// single-click wait, a double click acts at once, a right release asks for the zone's menu
// at the cursor, Escape leaves the zone's display.
class CInputHook {
public:
    CInputHook(IHVKeyboardShortcuts& shortcuts, IHVResourceHelperServices& services)
        : m_shortcuts(shortcuts), m_services(services)
    {
    }

    // True when the message was handled.
    bool Translate(const MSG& msg);

private:
    IHVKeyboardShortcuts& m_shortcuts;
    IHVResourceHelperServices& m_services;
};

class CHVResourceHelper final : public IHVKeyboardShortcuts {
public:
    // Null services: the running program's. The services must outlive the helper.
    explicit CHVResourceHelper(IHVResourceHelperServices* pServices = nullptr);
    ~CHVResourceHelper() override;
    CHVResourceHelper(const CHVResourceHelper&) = delete;
    CHVResourceHelper& operator=(const CHVResourceHelper&) = delete;

    // Reads one resource file; without merge the texts, global hot keys and shortcuts are
    // cleared first. False when the file is missing, does not parse or is not ours.
    bool Load(const CWString& strPath, bool bMerge);
    bool LoadText(const CWString& strXml, bool bMerge);
    // The defaults, then the user's file merged over them.
    void LoadResourceFiles() override;

    // A WM_KEYDOWN or WM_SYSKEYDOWN: true when a shortcut ran.
    bool TranslateKey(const MSG& msg, bool bForceAlt);
    // The index of the first shortcut with that key word at or after nFrom; -1 when none.
    int FindAccelerator(uint32_t nKey, int nFrom = 0) const;
    bool RunAccelerator(int nIndex);
    bool RunGlobalShortcut(int nIndex) override { return RunAccelerator(nIndex); }
    void RegisterGlobalHotKeys(bool bRegister) override;

    CWString GetCommandText(int nCode, intptr_t nParam, bool bWithShortcut, bool bTranslate) override;
    bool AppendShortcutText(CWString& strText, int nCode, intptr_t nParam) const;
    void BindCommandKey(const CWString& strKey, int nCode, intptr_t nParam) override;
    bool TranslateShortcutKey(const MSG& msg, bool bForceAlt) override { return TranslateKey(msg, bForceAlt); }

    // The message loop asks it first.
    CInputHook& GetInputHook() { return m_inputHook; }

    bool IsModalPopupShowing() override { return GetIsModalPopupShowing(); }
    bool IsTextInputFocused() override;
    bool IsForeignControlFocused() override;
    bool GetIsModalPopupShowing();

    const std::vector<SAccelerator>& GetAccelerators() const { return m_aAccelerators; }
    const std::vector<SCommandText>& GetCommandTexts() const { return m_aCommandTexts; }

    // A "Key" text ("ctrl;shift;page up") as its key word; the low 16 bits 0 when it names no key.
    static uint32_t ParseKey(const CWString& strKey);
    // A key word as menus show it ("Ctrl+Shift+Page Up").
    static CWString KeyText(uint32_t nKey);

private:
    void LoadCommands(class CXmlDocument& xml);
    void LoadAccelerators(CXmlDocument& xml);
    void AddCommandText(const CWString& strCode, const CWString& strParam, const CWString& strText);
    CWString ExpandProductNames(CWString strText, const CWString& strParam);
    bool ConditionsHold(const SAccelerator& accelerator, int nCode);
    int ParameterValue(const SAccelerator& accelerator) const;

    IHVResourceHelperServices m_defaultServices;
    IHVResourceHelperServices* m_pServices;
    CInputHook m_inputHook;
    std::vector<SAccelerator> m_aAccelerators;
    std::vector<SCommandText> m_aCommandTexts;
    CThreadChecker m_threadChecker;
};
