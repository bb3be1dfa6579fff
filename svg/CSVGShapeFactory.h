#pragma once

#include <QtGlobal>

class CSVGDocument;
class CSVGElement;

// The drawable element classes of the factory: a new element for the type id, or null
// when the type id has no shape class here.
CSVGElement *createShapeElement(CSVGDocument *document, int typeId);
