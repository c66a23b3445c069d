/*
 * Puts the ball's star total, the target and the catcher's credits into one label.
 */
#include "level/inf_star.h"

#include <string>

#include "level/GamePole.h"
#include "level/Star_save.h"
#include "level/bell.h"

void inf_star::onUpdate()
{
    text_.show(object().drawable().text.text, {bell::star_n_all, GamePole::star_level_max, Star_save::star_bay_n}, [] {
        std::string t = std::to_string(bell::star_n_all) + "/" + std::to_string(GamePole::star_level_max);
        // At 0 credits the brackets go: 4 stars of 10 reads "4/10".
        if (Star_save::star_bay_n > 0) {
            t += "(" + std::to_string(Star_save::star_bay_n) + ")";
        }
        return t;
    });
}
