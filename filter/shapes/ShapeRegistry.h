#pragma once

// Registers the shape classes with the record factory and the group's kind
// questions. Safe to call more than once; the library does it when it loads.
void RegisterShapeClasses();
