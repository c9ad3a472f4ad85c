#pragma once
// Which files of a drop from another program are read: a drop host's and a place's answer
// (GetDropFileMode).

inline constexpr int kDropFilesAny = 1;   // every file becomes a library file
inline constexpr int kDropFilesMedia = 2; // only files that hold media
