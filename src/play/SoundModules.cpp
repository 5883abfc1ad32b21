/*
 * Loads the synthesizer wrapper first, then gives the sound manager callbacks that reach the
 * synthesizer, key names and settings when called.
 */
#include "play/SoundModules.h"

#include "ZirvoUtils/SoundManager.h"
#include "frame/Application.h"
#include "play/KSFluidSynth.h"
#include "play/PianoNotes.h"

void loadSoundModules(std::shared_ptr<FluidPlugin> plugin) {
    KSFluidSynth::load(std::move(plugin));
    zirvo::SoundLayerParts parts;
    parts.synthesizer = []() -> zirvo::SynthesizerWrapper* { return &KSFluidSynth::get(); };
    parts.keyIndex = [](std::string_view name) { return PianoNotes::getIndex(name); };
    // Reads the settings at each call, so a later choice is picked up; no choice gives an empty
    // result.
    parts.soundfontSetting = []() -> std::optional<zirvo::SoundFontChoice> {
        const auto& chosen = Application::get().settings.soundfontFile;
        if (!chosen) return std::nullopt;
        return zirvo::SoundFontChoice{chosen->name, chosen->path};
    };
    zirvo::SoundManager::load(std::move(parts));
}
