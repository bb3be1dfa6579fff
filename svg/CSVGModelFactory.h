#pragma once

class CSVGDocument;
class CSVGElement;

// The element classes of groups, references, text, style sheets, paint servers and the
// nodes that keep markup: a new element for the type id, or null when it has none here.
CSVGElement *createModelElement(CSVGDocument *document, int typeId);
