#pragma once
// Which entry of a drop-down list with an edit field counts as selected.
#include <string>
#include <vector>

// The entry picked from the list stays selected while the edit field shows its
// text. Typing instead selects the first entry that starts with the typed text
// (letter case ignored), and nothing (-1) when the field is empty or no entry
// matches.
int combo_selection(const std::vector<std::string>& entries, const std::string& text, int picked);
