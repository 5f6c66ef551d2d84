#include "EngineLink.h"

// Test and bench programs run the engine of their own build, wherever they
// lie; set before main, so that the program entry finds it set.
namespace {
const bool gBuiltEngine = (EngineLink::SetProgram(QUORVEL_ENGINE_PROGRAM), true);
}
