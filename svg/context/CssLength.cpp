/*
 * Splits text such as "10mm" into a number and a unit name with one regular expression, then
 * converts between absolute units by way of pixels. Parsing also accepts relative units, angles,
 * times and resolutions; these have no entry in the factor table, so conversion gives 0 for them.
 */
#include "CssLength.h"

#include <charconv>
#include <cmath>
#include <system_error>

// Definition order matters: the pattern is built from the names.
const std::map<std::string, double> cssUnitFactors = {
    {"in", 96.0},
    {"pt", 1.3333333333333333},
    {"px", 1.0},
    {"mm", 3.779527559055118},
    {"cm", 37.79527559055118},
    {"m", 3779.527559055118},
    {"km", 3779527.559055118},
    {"Q", 0.94488188976378},
    {"pc", 16.0},
    {"yd", 3456.0},
    {"ft", 1152.0},
    {"", 1.0},
};

const std::vector<std::string> cssUnitNames = {
    "in",  "pt",   "px", "mm",   "cm",  "m",    "km",   "Q",    "pc",   "yd", "ft",
    "",    "%",    "em", "ex",   "ch",  "rem",  "vw",   "vh",   "vmin", "vmax",
    "deg", "grad", "rad", "turn", "s",  "ms",   "Hz",   "kHz",  "dpi",  "dpcm", "dppx",
};

std::string joinUnitNames(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            out += '|';
        out += names[i];
    }
    return out;
}

std::string buildLengthPattern()
{
    return std::string(R"(^\s*([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)\s*()") + joinUnitNames(cssUnitNames)
        + R"()\s*$)";
}

const std::regex lengthPattern(buildLengthPattern(), std::regex::ECMAScript);

std::optional<std::pair<double, std::string>> parseLength(const std::string& text,
                                                          const std::string& defaultUnit,
                                                          std::optional<double> fallback)
{
    std::smatch m;
    // The whole text must match, so the empty name or "m" cannot cut a longer unit short: "5ms"
    // fails at "m" and goes on to "ms". "2em" keeps its unit, since an exponent needs digits.
    if (std::regex_match(text, m, lengthPattern)) {
        std::string number = m[1].str();
        // from_chars takes a leading minus but rejects a plus.
        if (!number.empty() && number[0] == '+')
            number.erase(0, 1);
        // from_chars ignores the process locale; a number beyond the range of a double reads as 0.
        double value = 0.0;
        const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
        if (res.ec != std::errc() || !std::isfinite(value))
            value = 0.0;
        return std::make_pair(value, m[3].str());
    }
    if (fallback)
        return std::make_pair(*fallback, defaultUnit);
    return std::nullopt;
}

double lengthToUnit(const std::string& text, const std::string& target)
{
    // The fallback of 0 means there is a result to dereference even for unreadable text.
    const auto parsed = parseLength(text, "px", 0.0);
    const auto from = cssUnitFactors.find(parsed->second);
    if (from == cssUnitFactors.end())
        return 0.0;
    const auto to = cssUnitFactors.find(target);
    if (to == cssUnitFactors.end())
        return 0.0;
    // For "1in" to "pt" this is 1 * 96 / 1.3333, or 72.
    return parsed->first * from->second / to->second;
}
