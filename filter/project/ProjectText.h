#pragma once
#include <string>
#include <vector>

// Text helpers of the project-file attribute readers.
// Splits text at any of the delimiters; consecutive delimiters give no empty tokens.
// Returns whether at least one token was found.
bool SplitText(const std::string& text, const char* delimiters, std::vector<std::string>& out);
// Removes every blank (space, tab, CR, LF) from the text.
void RemoveBlanks(std::string& text);
