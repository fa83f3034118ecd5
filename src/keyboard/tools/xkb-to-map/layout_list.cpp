/*
 * Turns the layout section of an XKB rules file into a flat, sorted vector. ReadLayoutList parses
 * the file into a libxml2 tree and hands each layout element to AddLayout, which appends the
 * layout and then its variants. The helpers look only at direct children and copy text into
 * std::string, so nothing in the result points into the tree once it is freed.
 */
#include "layout_list.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

namespace {

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only: a configItem inside variantList is not found from the layout
// node, so a variant's name cannot be taken for the layout's.
const xmlNode* FirstChild(const xmlNode* parent, const char* name) {
  for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
    if (IsElement(node, name))
      return node;
  }
  return nullptr;
}

// The text of the child element `name` with surrounding blanks removed; empty when absent.
std::string ChildText(const xmlNode* parent, const char* name) {
  const xmlNode* child = FirstChild(parent, name);
  if (child == nullptr)
    return {};
  // xmlNodeGetContent returns an allocated copy that the caller owns, so it is freed as soon as
  // the std::string holds the text.
  xmlChar* content = xmlNodeGetContent(child);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void AddLayout(const xmlNode* layoutNode, std::vector<XkbLayout>& layouts) {
  const xmlNode* item = FirstChild(layoutNode, "configItem");
  if (item == nullptr)
    return;
  XkbLayout base{ChildText(item, "name"), "", ChildText(item, "description"),
                 ChildText(item, "shortDescription")};
  if (base.layout.empty())
    return;
  layouts.push_back(base);
  const xmlNode* variants = FirstChild(layoutNode, "variantList");
  if (variants == nullptr)
    return;
  for (const xmlNode* node = variants->children; node != nullptr; node = node->next) {
    const xmlNode* variantItem =
        IsElement(node, "variant") ? FirstChild(node, "configItem") : nullptr;
    if (variantItem == nullptr)
      continue;
    XkbLayout variant{base.layout, ChildText(variantItem, "name"),
                      ChildText(variantItem, "description"),
                      ChildText(variantItem, "shortDescription")};
    if (variant.variant.empty())
      continue;
    // A variant without a short description of its own shows the layout's, which may be empty too.
    if (variant.shortDescription.empty())
      variant.shortDescription = base.shortDescription;
    layouts.push_back(variant);
  }
}

}  // namespace

bool ReadLayoutList(const std::string& path, std::vector<XkbLayout>& layouts, std::string& error) {
  // No network, no external entities, no DTD loading: the file is read as it stands.
  xmlDoc* doc =
      xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    error = "cannot read " + path;
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  const xmlNode* list = root != nullptr ? FirstChild(root, "layoutList") : nullptr;
  if (list == nullptr) {
    xmlFreeDoc(doc);
    error = path + " has no layoutList";
    return false;
  }
  for (const xmlNode* node = list->children; node != nullptr; node = node->next) {
    if (IsElement(node, "layout"))
      AddLayout(node, layouts);
  }
  xmlFreeDoc(doc);
  // An empty variant compares lowest, so "de" itself comes before "de" with "nodeadkeys". Entries
  // already in the vector on entry are sorted along with the new ones.
  std::sort(layouts.begin(), layouts.end(), [](const XkbLayout& a, const XkbLayout& b) {
    return a.layout != b.layout ? a.layout < b.layout : a.variant < b.variant;
  });
  return true;
}
