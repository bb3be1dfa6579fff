#pragma once

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

// Lengths written with a CSS unit, converted at 96 pixels per inch.
// The tables are built once during static initialisation and only read afterwards.

// The 32 unit names, the empty name among them so a bare number is a length.
extern const std::vector<std::string> cssUnitNames;
// Pixels per unit for the absolute units (12 entries).
extern const std::map<std::string, double> cssUnitFactors;
// "^\s*(number)\s*(unit|unit|...)\s*$"; group 1 the number, group 3 the unit.
extern const std::regex lengthPattern;

std::string joinUnitNames(const std::vector<std::string>& names);
std::string buildLengthPattern();

// A value and its unit name, or nothing when the text is no length and no fallback is given.
std::optional<std::pair<double, std::string>> parseLength(const std::string& text,
                                                          const std::string& defaultUnit,
                                                          std::optional<double> fallback);

// The length text expressed in the target unit; 0 for texts or units that cannot be converted.
double lengthToUnit(const std::string& text, const std::string& target = "px");
