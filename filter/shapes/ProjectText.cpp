/*
 * Small text helpers that cut a string into tokens and trim blanks from its ends.
 */
#include "ProjectText.h"

#include <cstring>

bool SplitText(const std::string& text, const char* delimiters, std::vector<std::string>& out)
{
    out.clear();
    std::string token;
    for (char c : text) {
        // strchr also matches the terminating zero, so the c != 0 test keeps a zero character
        // inside its token.
        if (std::strchr(delimiters, c) && c != 0) {
            if (!token.empty())
                out.push_back(token);
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    if (!token.empty())
        out.push_back(token);
    return !out.empty();
}

void StripBlankEnds(std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
