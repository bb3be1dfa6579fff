/*
 * Cuts attribute text into tokens and strips blanks, working on single chars.
 */
#include "ProjectText.h"

#include <algorithm>
#include <cstring>

bool SplitText(const std::string& text, const char* delimiters, std::vector<std::string>& out)
{
    out.clear();
    std::string token;
    for (char c : text) {
        // strchr also matches the terminating zero, so without the first test a zero char would
        // count as a delimiter.
        if (c != 0 && std::strchr(delimiters, c)) {
            if (!token.empty())
                out.push_back(token);
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    // The last token has no delimiter behind it.
    if (!token.empty())
        out.push_back(token);
    return !out.empty();
}

void RemoveBlanks(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
}
