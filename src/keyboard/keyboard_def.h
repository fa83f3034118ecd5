#pragma once
// The keyboard.def and .map grammars over an opened TextReader (used by the loaders and
// by the fuzz targets). Wide (UTF-16) data is accepted and contributes nothing.
class CKeyboard;
class TextReader;
struct LanguageMap;

// Interprets every line into the keyboard's definition and its SIZE, BMPOFFSET,
// BMPSEPARATE and TYPE members, on top of their current state.
void ParseKeyboardDefinition(CKeyboard& keyboard, TextReader& reader);
// Interprets every DISP and entry line into the map, on top of its current state.
void ParseLanguageMap(TextReader& reader, LanguageMap& map);
// Lays down the built-in US-English map (default entries and built-in rows).
void LoadBuiltinMap(LanguageMap& map);
