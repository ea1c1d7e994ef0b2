#pragma once
// The placeholder skeletons of the asset pack: every skeleton the game loads,
// with every animation, skin, bone, slot and event the game uses, in both
// forms and with atlases for each picture scale.
#include <string>

// Writes, under `outputRoot` (created when missing), for each skeleton of
// folder F (such as "spine/railgun/") and name N:
//   F N.json, F N.skel                  the skeleton in both forms
//   F S/N.atlas, F S/N.png              its atlas and page, S in "1", "0.5", "0.25"
// Returns false when a file could not be written (each failure is logged).
bool writeSkeletonPack(const std::string& outputRoot);
