#pragma once

class CSVGDocument;
class EditSession;

// Deleting marked parts: the marked vertices of the selected shape, or the group
// members (holes, details) marked by a band. One undo step each, ending at tool 0;
// nothing marked records nothing.
class CSVGPointDeletion
{
public:
    static void deletePoints(CSVGDocument *document, EditSession &session);
    static void deleteFeatures(CSVGDocument *document, EditSession &session);
};
