#pragma once
// The file form of a settings tree: UTF-8 XML, parsed from and written to memory.
//
//   <HalvoraSettings Version="1" OldestReader="1">
//     <Key Name="Properties">
//       <Value Name="Volume" Type="DWORD" Data="80"/>
//       <Value Name="Stamp" Type="QWORD" Data="1700000000"/>
//       <Value Name="Folder" Type="String" Data="/home/a/Music"/>
//       <Value Name="Odd" Type="String" Encoding="UTF-16LE" Data="(Base64)"/>
//       <Value Name="Placement" Type="Binary" Data="(Base64)"/>
//       <Key Name="Confirm"/>
//     </Key>
//   </HalvoraSettings>
//
// Numbers are decimal. A text that UTF-8 cannot carry unchanged (a lone surrogate, U+0000)
// is kept as Base64 of its UTF-16LE units. Values live in attributes, whose white space and
// line breaks survive a round trip.
// "Version" is the form a file was written in; "OldestReader" the oldest form a program must
// read to understand it. A file older than kRegistryOldestReadVersion, or one that needs a
// newer reader than kRegistryFormatVersion, is refused with an error naming both numbers.
// Thread: any.

#include <memory>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "platform/registry/RegistryTree.h"

inline constexpr int kRegistryFormatVersion = 1;
inline constexpr int kRegistryOldestReadVersion = 1;

// The root key (unnamed) of the tree the text holds; an error for damaged text or another version.
CResult<std::unique_ptr<CRegistryKeyNode>> ParseRegistryText(std::string_view svText);
std::string FormatRegistryText(const CRegistryKeyNode& root);
