#pragma once

// Registers the front end's pages and images (":/ztqml/", ":/images/",
// ":/ztimages/"), which live in this static library.
void initFrontEndResources();
