#pragma once

#include <QStringList>

// "title|text" of each message box that opened, in order.
QStringList &shownBoxes();
