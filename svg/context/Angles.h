#pragma once

// Pi of the program, in radians. kModelPi is the drawing model's: stored
// drawings hold angles made with 3.1415926, so the model's rotations, arcs and
// polygons keep it and stay comparable with them. kPi is the exact value for
// everything else (plotter arcs, rulers, traces, nesting turns).
constexpr double kPi = 3.14159265358979323846;
constexpr double kModelPi = 3.1415926;
