#pragma once
// The headless desktop's input from outside the process, for end-to-end tests of the built
// program: a reader thread takes lines from a file (usually a named pipe that the test writes)
// and hands each to the UI thread as the desktop would deliver it:
//   drop <x> <y> <path>[<tab><path>...]   files dropped from another program at a screen point
//   type <vk> | press <vk> | release <vk>  a key by its virtual-key code (decimal or 0x..):
//                                          pressed and released, pressed, released
//   text <text>                            characters (UTF-8) as an input method delivers them
//                                          to the keyboard's window, keys not involved
//   background                             the desktop gives the keyboard to another program
//   click|rclick|dblclick <x> <y>          a left, right or double left click at a screen point
//   move <x> <y>                           the pointer moves to a screen point
//   hid <page> <usage> <byte>...           a report of a HID device's top-level collection
//                                          (numbers decimal or 0x..), as raw input delivers it
//   snapshot <path>                        the program writes what it shows there (the
//                                          handler the program installed; none: skipped)
//   mark <text>                            the program notes the text (its mark handler; none:
//                                          skipped), so a test knows the lines before it acted
//   command <code> [<parameter>]           the program gives the command to its command bus (its
//                                          command handler; none: skipped)
//   choose <path>                          the next file chooser the program shows is answered
//                                          with the path, as the user picks it there (its choose
//                                          handler; none: skipped)
// Each line acts once the input of the lines before it has been retrieved, so a snapshot after
// a click shows what the click opened. Lines it does not know are reported in the debug output and skipped. The reader
// ends at the end of a file; a named pipe it opens again for its next writer. Thread: StartDesktopInputScript on the UI
// thread; the reader on its own (detached) thread.

#include <functional>
#include <string>

// What "snapshot <path>" runs on the UI thread; empty: nothing. Set on the UI thread.
void SetDesktopSnapshotHandler(std::function<void(const std::string& strPath)> fnHandler);
// What "mark <text>" runs on the UI thread; empty: nothing. Set on the UI thread.
void SetDesktopMarkHandler(std::function<void(const std::string& strText)> fnHandler);
// What "command <text>" runs on the UI thread; empty: nothing. Set on the UI thread.
void SetDesktopCommandHandler(std::function<void(const std::string& strText)> fnHandler);
// What "choose <path>" runs on the UI thread; empty: nothing. Set on the UI thread.
void SetDesktopChooseHandler(std::function<void(const std::string& strPath)> fnHandler);
// False when the reader cannot start.
bool StartDesktopInputScript(const std::string& strPath);
// One line as the reader hands it over; false for a line it does not know. For tests.
bool RunDesktopInputLine(const std::string& strLine);
