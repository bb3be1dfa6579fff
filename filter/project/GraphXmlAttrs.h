#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "filter/core/GPoint.h"
#include "filter/core/SXmlElem.h"
#include "filter/shapes/LeadParams.h"

class ProjectXml;
class GGraph;

// The common graph attributes, the lead attributes and the value encodings of the
// project file's elements.
class GraphXmlAttrs {
public:
    // The orders in which the element writers set the common block.
    enum class Order {
        FlagsFirst,        // layer, lock, process, path optimisation, label flag, names, nesting
        FlagsLast,         // layer, names, nesting, then lock, process, path optimisation, label flag
        DefaultAfterName,  // as FlagsFirst with "DefaultName" right after "GraphName"
        Compound,          // "Mix" and "GGPath": lock and process always, no path optimisation or default name
        Delay,             // the reduced block of "Delay"
        Group,             // a nested "group": as FlagsFirst without "DefaultName", the path name last
    };
    struct ReadRules {
        bool colour = true;        // the colour step after the layer id
        bool countsZero = false;   // a missing "NumberLmt"/"TotalNumber" reads as 0
        bool compound = false;     // "Mix"/"GGPath": no path optimisation or default name; path name read here
        bool delay = false;        // the reduced block of "Delay"
    };
    static constexpr uint32_t kTextLimit = 255;
    static constexpr uint32_t kPathLimit = 259;

    // lineHook runs right after the flags of the FlagsFirst order ("work_method" of a line).
    static void WriteCommon(const GGraph* parent, GGraph& g, SXmlElem& e, Order order, uint32_t nameLimit = kTextLimit,
                            void (*lineHook)(GGraph&, SXmlElem&) = nullptr);
    static void ReadCommon(const ProjectXml& project, const SXmlElem& e, const GGraph* parent, GGraph& g,
                           const ReadRules& rules);
    static void WritePathName(const GGraph& g, SXmlElem& e);
    static void ReadPathName(const SXmlElem& e, GGraph& g);
    static void WriteLead(const LeadParams& p, SXmlElem& e);
    static LeadParams ReadLead(const SXmlElem& e);

    // ---- writing values ----
    static void WriteInt(SXmlElem& e, const char* name, int32_t value);
    static void WriteBool(SXmlElem& e, const char* name, uint32_t value);
    // A non-finite value is written as 0 ("%f" would give "nan").
    static void WriteReal(SXmlElem& e, const char* name, const char* format, double value);
    static void WriteColour(SXmlElem& e, const char* name, uint32_t value);
    // UTF-16 to UTF-8 unit by unit (each surrogate half by itself); a unit is begun
    // while fewer than limit bytes are written and completed once begun.
    // With wholeUnits only units that fit within limit bytes are written (layer names).
    static std::string Utf8(const char16_t* text, uint32_t limit, bool wholeUnits = false);
    static void WriteText(SXmlElem& e, const char* name, const char16_t* text, uint32_t limit);
    // Toward zero, held in the 32-bit range; NaN gives 0 (a cast would be undefined).
    static int32_t Truncate(double value);
    static std::string Hex(const uint8_t* bytes, size_t count);
    // "%d,%d;" of x and y of each point, truncated.
    static SString PairsText(const GPoint* points, uint32_t count);

    // ---- reading values ----
    static bool Has(const SXmlElem& e, const char* name) { return e.HasAttr(name) != 0; }
    static int32_t Int(const SXmlElem& e, const char* name, int32_t missing);
    static uint32_t Bool(const SXmlElem& e, const char* name, uint32_t missing);
    // A value that reads as a non-finite number takes the missing value.
    static double Real(const SXmlElem& e, const char* name, double missing);
    // At most maxUnits UTF-16 units; empty when missing.
    static std::u16string Text(const SXmlElem& e, const char* name, uint32_t maxUnits);
    // The list rule: "," and ";" end a number; a number counts only when a separator follows it.
    static std::vector<int32_t> IntList(const char* text, size_t maxCount);
    static std::vector<double> RealList(const char* text, size_t maxCount);
    // Numbers separated by ","; the end of the text also ends one. Missing ones are 0.
    static void CommaInts(const char* text, int32_t* out, uint32_t count);
    // Points separated by ";", x and y by ","; a point counts when its ";" is reached.
    static uint32_t SemicolonPoints(const char* text, GPoint* out, uint32_t maxPoints);
    // Two hexadecimal digits per byte, at most count bytes; returns the bytes read.
    static size_t HexBytes(const char* text, size_t length, uint8_t* out, size_t count);
};
