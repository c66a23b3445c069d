#include "level/inf_star.h"

#include <string>

#include "level/GamePole.h"
#include "level/Star_save.h"
#include "level/bell.h"

void inf_star::onUpdate()
{
    std::string& shown = object().drawable().text.text;
    if (made_ && madeFrom_[0] == bell::star_n_all && madeFrom_[1] == GamePole::star_level_max &&
        madeFrom_[2] == Star_save::star_bay_n) {
        if (shown != madeText_) {
            shown = madeText_;
        }
        return;
    }
    std::string t = std::to_string(bell::star_n_all) + "/" + std::to_string(GamePole::star_level_max);
    if (Star_save::star_bay_n > 0) {
        t += "(" + std::to_string(Star_save::star_bay_n) + ")";
    }
    made_ = true;
    madeFrom_[0] = bell::star_n_all;
    madeFrom_[1] = GamePole::star_level_max;
    madeFrom_[2] = Star_save::star_bay_n;
    madeText_ = t;
    shown = std::move(t);
}
