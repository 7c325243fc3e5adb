#pragma once
// Audio source: plays clips once (effects) or loops its clip while active (music objects).

#include "platform/Component.h"

namespace sufia {

class AudioSource : public Behaviour<AudioSource> {
public:
    SoundClip clip;      // = none; looped while active when loop is set (music)
    bool loop = false;   // = false
    float volume = 1.f;  // = 1

    void play(SoundClip c) const;  // plays c once; skipped when unset
    void on_activate() override;
    void on_deactivate() override;
};

}  // namespace sufia
