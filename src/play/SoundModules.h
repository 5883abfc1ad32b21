#pragma once
// Loads the sound layer with the game's parts: the synthesizer wrapper, the
// piano key names and the settings' SoundFont. The library entry runs it once;
// tests run it after a reset, with a plug-in of their own when they give one.
#include <memory>

class FluidPlugin;

void loadSoundModules(std::shared_ptr<FluidPlugin> plugin = nullptr);
