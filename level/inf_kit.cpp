/*
 * Joins the ball's three save counters into one label, leaving out the parts that are zero.
 */
#include "level/inf_kit.h"

#include "level/bell.h"

void inf_kit::onUpdate()
{
    text_.show(object().drawable().text.text, {bell::kit_bay_3, bell::kit_n, bell::kit_bay_n}, [this] {
        s1 = bell::kit_bay_3 > 0 ? std::to_string(bell::kit_bay_3) : std::string();
        // The sign needs a number on both sides: 0 carried and 2 collected gives "2".
        s2 = bell::kit_n > 0 && !s1.empty() ? "+" : "";
        s3 = bell::kit_n > 0 ? std::to_string(bell::kit_n) : std::string();
        if (s1.empty() && s3.empty()) {
            s3 = "0";
        }
        s4 = bell::kit_bay_n > 0 ? "(" + std::to_string(bell::kit_bay_n) + ")" : std::string();
        return s1 + s2 + s3 + s4;
    });
}
