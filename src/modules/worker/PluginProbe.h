#pragma once
// VXWorker's plug-in work: an input or DSP plug-in library is loaded only here, so one that
// crashes or hangs never takes the program with it.
//   VXWorker /ProbePlugin "<library>" "<output>"
// writes what the library offers, one "<key> <value>" line each (values escaped: "\\", "\n",
// "\r", "\t"): "loaded 1", "own 1" (GetInputSource), "classic 1" (winampGetInModule2), "dsp 1"
// (winampDSPGetHeader2), "getdsp 1" (GetDSPPlugin), "vis 1" (winampVisGetHeader); with an own
// source "source 1", "text<N> <text>" for the texts it gave (2, 4, 25), "about 1" and "config 1"
// when it has those dialogs; with a classic input module "indesc <description>" and one
// "pair <extensions>\t<description>" per pair; with a DSP header "dspdesc <description>".
//   VXWorker /PluginDialog "<library>" <about|configure|dspconfigure>
// shows the plug-in's dialog. Exit codes: 0 done, 1 bad command line, 2 the library does not
// load, 3 the plug-in has no such dialog, 4 not a plug-in of that kind, 5 output not written.

int ProbePlugin(const char* pszLibrary, const char* pszOutput);
int ShowPluginDialog(const char* pszLibrary, const char* pszAction);
