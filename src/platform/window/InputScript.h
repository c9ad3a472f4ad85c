#pragma once
// Scripted input for the headless desktop: a reader takes lines from a file or named pipe and
// feeds them to the UI thread as device input, in order. This is how a test drives the built
// program from outside (HALVORA_INPUT names the pipe). Lines:
//   press <vk> | release <vk> | type <vk>   a key by its virtual-key code (decimal or 0x..)
//   background                              the desktop gives the keyboard to another program
// Unknown lines are logged to standard error and skipped.
// Thread: any; the input runs on the UI thread.

#include <string>

// One line's input, run now on the calling (UI) thread; false when the line is not known.
bool RunInputScriptLine(const std::string& strLine);

// Starts a reader of the path that posts each line to the UI thread; it ends at the end of the
// input. False when the reader could not start.
bool StartInputScriptReader(const std::string& strPath);
