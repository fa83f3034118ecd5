#pragma once
// The lists of keyboards, skins and languages found under the user's data folder and the
// install folder.
class QComboBox;

// Folders under LAYOUT/VGA (HiRes set) or LAYOUT/QVGA, plus "Standard" when no folder
// has that name in any case. Selects the entry equal to `current` (ignoring case) when one
// is given; nothing is selected when there is no such entry.
void FillKeyboardList(QComboBox* list, const char16_t* current);
// Folders under the keyboard's folder, an empty entry, and "Default" for the "Standard"
// keyboard (any case) when no folder has that name. An empty `current` selects the empty
// entry; nullptr selects nothing.
void FillSkinList(QComboBox* list, const char16_t* keyboard, const char16_t* current);
// Base names of the LANGUAGE/*.map files (cut before the last '.'), plus "English".
void FillLanguageList(QComboBox* list, const char16_t* current);
