/*
 * Defines the shared debug settings and frame rate, both starting at zero.
 */
#include "platform/Preferences.h"

prefs globalPrefs = {};
float fps = 0.0f;
