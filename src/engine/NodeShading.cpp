/*
 * Defines the pointer, null at first, that mesh drawing tests for a shading node.
 */
#include "engine/NodeShading.h"

NodeShading* nodeShading = nullptr;
