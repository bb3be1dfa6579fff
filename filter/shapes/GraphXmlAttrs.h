#pragma once
#include "filter/core/SXmlElem.h"
#include "LeadParams.h"

class GGraph;

// The common graph attributes and the lead attributes of a project-file element.
class GraphXmlAttrs {
public:
    static void WriteCommon(GGraph& g, SXmlElem& element);
    // Missing attributes: the parent's layer id, lock and process, else the table's defaults.
    static void ReadCommon(const SXmlElem& element, const GGraph* parent, GGraph& g);
    static void WriteLead(const LeadParams& p, SXmlElem& element);
    static LeadParams ReadLead(const SXmlElem& element);
};
