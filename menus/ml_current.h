// The level select's mark of the current level, the one Play would start: a
// coloured rim around that cell, apart from the looks of the finished and
// locked cells. It finds the cell the grid made for that level and follows
// it; with no such cell (the game finished) it stays away.
#pragma once

#include "engine/Behaviour.h"

class ml_current : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    int level() const { return current; } // the level number marked, 0 for none

private:
    static constexpr float kBehindFace = 0.3f; // behind the cell's face, before its shadow
    static constexpr float kAway = 1000.0f;

    int current = 0;
};
