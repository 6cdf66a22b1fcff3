#include "platform/Preferences.h"

prefs globalPrefs = {};
float fps = 0.0f;
int32_t trackNum = 0;
int32_t shipNum = 0;
bool autopilot = false;
