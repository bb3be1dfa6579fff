#pragma once

#include <QMutex>

// Serialises every call into the online nesting client across the job
// dialog and its polling thread.
QMutex &nestingMutex();
