#pragma once
// The keyboard layouts and variants that an XKB rules file lists (evdev.xml), read with
// libxml2.
#include <string>
#include <vector>

struct XkbLayout {
  std::string layout;            // "de"
  std::string variant;           // "nodeadkeys"; empty for the layout itself
  std::string description;       // "German (no dead keys)"
  std::string shortDescription;  // the variant's, else the layout's ("de"); may be empty
};

// Every layout and each of its variants, sorted by layout and variant name. False with a
// message in `error` when the file cannot be read or is not a rules listing.
bool ReadLayoutList(const std::string& path, std::vector<XkbLayout>& layouts, std::string& error);
