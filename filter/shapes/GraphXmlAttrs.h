#pragma once
#include "filter/core/SXmlElem.h"
#include "LeadParams.h"

class GGraph;

// The common graph attributes and the lead attributes of a project-file element.
class GraphXmlAttrs {
public:
    // Without pathName the caller writes "GraphPathName" itself.
    static void WriteCommon(GGraph& g, SXmlElem& element, bool pathName = true);
    // "GraphPathName" as UTF-8 of at most maxBytes bytes.
    static void WritePathName(GGraph& g, SXmlElem& element, uint32_t maxBytes);
    // Missing attributes: the parent's layer id, lock and process, else the table's defaults.
    static void ReadCommon(const SXmlElem& element, const GGraph* parent, GGraph& g);
    static void WriteLead(const LeadParams& p, SXmlElem& element);
    static LeadParams ReadLead(const SXmlElem& element);

    // Single values: "%d", "true"/"false", a number in the given printf format.
    static void WriteInt(SXmlElem& element, const char* name, int32_t value);
    static void WriteBool(SXmlElem& element, const char* name, uint32_t value);
    static void WriteNumber(SXmlElem& element, const char* name, const char* format, double value);
    // Toward zero, held in the 32-bit range; NaN gives 0 (a cast would be undefined).
    static int32_t Truncate(double value);
};
