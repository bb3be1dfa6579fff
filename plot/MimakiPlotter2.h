#pragma once

#include "MimakiPlotter.h"

// The newer Mimaki models: interface {FE95693E-6C2F-4E29-9C72-DFD6FE223641}.
class MimakiPlotter2 : public MimakiPlotter
{
public:
    explicit MimakiPlotter2(const QByteArray &data);
};
