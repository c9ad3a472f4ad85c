#pragma once
// Which files of a drop from another program are read: a drop host's and a place's answer
// (GetDropFileMode). A place that copies files on disk takes the dropped paths as they are.

inline constexpr int kDropFilesAny = 1;   // every file becomes a library file
inline constexpr int kDropFilesMedia = 2; // only files that hold media
inline constexpr int kDropFilesPaths = 3; // none: the payload keeps the dropped paths
