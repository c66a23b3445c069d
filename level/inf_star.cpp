#include "level/inf_star.h"

#include <string>

#include "level/GamePole.h"
#include "level/Star_save.h"
#include "level/bell.h"

void inf_star::onUpdate()
{
    std::string t = std::to_string(bell::star_n_all) + "/" + std::to_string(GamePole::star_level_max);
    if (Star_save::star_bay_n > 0) {
        t += "(" + std::to_string(Star_save::star_bay_n) + ")";
    }
    object().drawable().text.text = t;
}
