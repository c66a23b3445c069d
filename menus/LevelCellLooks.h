// The looks of a level-select cell, each decided once on its first frame
// from the number of unlocked levels: `ml_on` (the unlocked look) goes from a
// locked cell, `ml_off` (the locked look) from an unlocked one, and `ml_text`
// shows the level number, in black on an unlocked cell and in the scene's
// colour on a locked one.
#pragma once

#include "engine/Behaviour.h"

class ml_on : public engine::Behaviour {
public:
    int Level = 0;
    void onStart() override;
};

class ml_off : public engine::Behaviour {
public:
    int Level = 0;
    void onStart() override;
};

class ml_text : public engine::Behaviour {
public:
    int Level = 0;
    void onStart() override;
};
