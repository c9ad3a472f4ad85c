#pragma once
// The program's help: every Help button and help command names a topic number (0-46), which
// becomes a page of the help site. The product definition's text 13 is the help address; it
// carries the marker "&command=&" where the page name goes. A product without a help address
// opens the page installed with the program ("Help/<page>.html" among the web pages), as the
// Help menu does. Pages open in the desktop's browser, the address as one argument (OpenUrl).
// Thread: the UI thread (the opener may be replaced by tests from the same thread).

#include <functional>

#include "core/WString.h"

inline constexpr int kHelpTopicCount = 47;
inline constexpr int kProductHelpAddressString = 13;

// The page name of a topic: true for 0..46 (empty for 0), false with strName untouched.
bool GetHelpTopicName(int nTopic, CWString& strName);
// The address a topic opens; empty for an unknown topic or when there is nothing to open.
CWString GetHelpTopicAddress(int nTopic);
// The address of a help page by its name (empty: the start page); empty when there is none.
CWString GetHelpPageAddress(const CWString& strPage);
// True when a page was opened.
bool OpenHelpTopic(int nTopic);
bool OpenHelpPage(const CWString& strPage);
// The topic of a command-line help name (no case), -1 for an unknown one.
int GetHelpTopicForCommand(const CWString& strCommand);
bool OpenHelpForCommand(const CWString& strCommand);

// Tests: what opens an address (null restores OpenUrl).
void SetHelpAddressOpener(std::function<bool(const CWString& strAddress)> fnOpener);
