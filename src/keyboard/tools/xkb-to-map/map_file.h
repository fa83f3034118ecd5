#pragma once
// Writing generated language maps: the file's text and its name.
#include <string>
#include <vector>

#include "keymap_entries.h"
#include "layout_list.h"

// The first comment line of every generated map; the converter replaces only files
// that carry it.
extern const char kGeneratedMark[];

// The whole .map text (8-bit, CR LF line ends) for one layout.
std::string MapText(const XkbLayout& layout, const std::vector<GeneratedEntry>& entries);

// The display name for the language key: the short description in capitals, or the
// layout name when there is none; blanks and non-ASCII characters dropped, at most 15.
std::string DisplayName(const XkbLayout& layout);

// A description made safe as one file name: no '/' or '\', no control characters, no
// leading dot or blanks, no trailing blanks, at most `limit` bytes (whole UTF-8
// characters). Empty when nothing is left.
std::string SafeFileName(const std::string& description, size_t limit);
