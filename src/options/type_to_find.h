#pragma once
// Type-to-find for long drop-down lists: the characters typed in a short burst (blanks
// included) select the first entry that starts with them, without regard to case.
class QComboBox;

// Installs the search on `list` once; calling it again changes nothing.
void EnableTypeToFind(QComboBox* list);
